#include "base/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/input_text.h"
#include "base/regular_file.h"
#include "base/x12_exception.h"

namespace x12 {

namespace {

constexpr UChar32 Replacement = 0xFFFD;

void AppendCodePoint(std::string& out, UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<size_t>(length));
}

// Calls visit for every code point of the UTF-8 text; an invalid sequence gives U+FFFD.
template <class Visit>
void ForEachCodePoint(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        visit(c < 0 ? Replacement : c);
    }
}

// Messages may carry text from the input: control characters and line breaks are escaped so
// that one message always stays on one line, and invalid UTF-8 is replaced.
std::string OneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    ForEachCodePoint(message, [&](UChar32 c) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            AppendCodePoint(out, c);
        }
    });
    return out;
}

// The current UTC time in ISO 8601 form with seven fractional digits.
std::string LogTime() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    const auto now = std::chrono::floor<Ticks>(std::chrono::system_clock::now());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long long>((now - seconds).count()));
    return text;
}

std::string PlainLine(std::string_view text) {
    std::string line = "[";
    line += LogTime();
    line += "] ";
    line += text;
    line += '\n';
    return line;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw X12Exception("Could not write the log: " + ErrnoText());
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

}  // namespace

LogWriter::LogWriter(const std::string& path) {
    std::string problem;
    struct stat status {};
    _fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, status, problem);
    if (_fd < 0) throw X12Exception("Could not open the log file '" + path + "': " + problem);
    try {
        if (status.st_size == 0) WriteAll(_fd, "\xEF\xBB\xBF");
    } catch (...) {
        ::close(_fd);
        throw;
    }
}

LogWriter::~LogWriter() { ::close(_fd); }

void LogWriter::WriteLine(std::string_view line) { WriteAll(_fd, line); }

LogState& Logging() {
    static LogState state;
    return state;
}

void Log(int32_t level, std::string_view message) noexcept {
    LogState& state = Logging();
    if (level < state.level.load(std::memory_order_relaxed)) return;
    try {
        std::lock_guard lock(state.lock);
        if (state.writer) {
            // Appended piece by piece: g++ 12 in Release sees a false overlap in chained "+".
            std::string text = "[";
            text += std::to_string(level);
            text += "] ";
            text += OneLine(message);
            state.writer->WriteLine(PlainLine(text));
        }
    } catch (...) {
        // Logging never fails its caller.
    }
}

void Trace(std::string_view message) noexcept {
    if (Logging().level.load(std::memory_order_relaxed) > 1) return;
    try {
        WriteStreamLine(stderr, OneLine(message));
    } catch (...) {
        // Tracing never fails its caller.
    }
}

void WriteStreamLine(std::FILE* stream, std::string_view text) noexcept {
    try {
        std::string line(text);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stream);
        std::fflush(stream);
    } catch (...) {
        // A closed or full standard stream is no failure of the caller.
    }
}

void OpenLog(std::string_view path, int32_t level) {
    std::string decoded;
    InputText::Repair(path, decoded);
    if (decoded.find('\0') != std::string::npos) {
        throw X12Exception("The log file path contains a null character.");
    }
    const std::filesystem::path directory = std::filesystem::path(decoded).parent_path();
    if (!directory.empty()) std::filesystem::create_directories(directory);

    // Opened before the lock is taken, so that no other thread ever waits on this open.
    std::shared_ptr<LogWriter> writer;
    std::exception_ptr failure;
    try {
        writer = std::make_shared<LogWriter>(decoded);
    } catch (...) {
        failure = std::current_exception();
    }
    LogState& state = Logging();
    std::lock_guard lock(state.lock);
    // A file that could not be opened still closes the one that was open.
    state.writer.reset();
    if (failure) {
        state.path.reset();
        std::rethrow_exception(failure);
    }
    state.writer = std::move(writer);
    state.path = decoded;
    state.level.store(level, std::memory_order_relaxed);
    state.writer->WriteLine(PlainLine("logger initialized"));
}

void CloseLog(bool closingLine) noexcept {
    LogState& state = Logging();
    try {
        std::lock_guard lock(state.lock);
        if (closingLine && state.writer) {
            try {
                state.writer->WriteLine(PlainLine("logger shutdown"));
            } catch (...) {
                // The file is closed all the same.
            }
        }
        state.writer.reset();
        state.path.reset();
        state.level.store(LogState::LevelOff, std::memory_order_relaxed);
    } catch (...) {
        // Only the lock can fail here, and then nothing was changed.
    }
}

}  // namespace x12
