#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace x12 {

// Appends one line at the given level to the log file, when one is open and the level passes.
void Log(int32_t level, std::string_view message) noexcept;
// Echoes the bare message to standard error when the log level is 1 or lower.
void Trace(std::string_view message) noexcept;

// Opens the log file at the UTF-8 path and sets the level, closing any open one first (without
// a closing line), then writes the opening line. Failures are raised; when the directory cannot
// be created nothing has changed.
void OpenLog(std::string_view path, int32_t level);
// Closes the log file, with the closing line when asked, and turns logging off.
void CloseLog(bool closingLine) noexcept;

// Writes text and a line feed to a standard stream in one write and flushes it, so that lines
// come whole and after what the host wrote there before.
void WriteStreamLine(std::FILE* stream, std::string_view text) noexcept;

// The open log file: appends whole lines, each one written through at once.
class LogWriter {
  public:
    // Opens for appending, creating the file when absent; an empty file gets the byte-order mark.
    explicit LogWriter(const std::string& path);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    void WriteLine(std::string_view line);

  private:
    int _fd;
};

// The open log file, its path and level. Its lock is the log's own, so that logging never waits
// on the library-wide lock and a caller holding that lock may log; the level is read without it.
struct LogState {
    static constexpr int32_t LevelOff = std::numeric_limits<int32_t>::max();
    std::mutex lock;
    std::shared_ptr<LogWriter> writer;
    std::optional<std::string> path;
    std::atomic<int32_t> level{LevelOff};
};

LogState& Logging();

}  // namespace x12
