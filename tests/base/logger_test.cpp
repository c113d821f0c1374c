#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/logger.h"
#include "exports/library_state.h"
#include "support/scratch_dir.h"
#include "x12bridge.h"

namespace x12 {
namespace {

using x12test::ScratchDir;

const std::string Bom = "\xEF\xBB\xBF";
const std::string Time = R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}Z\])";

int32_t InitLogger(const std::string& path, int32_t level) {
    return init_logger(reinterpret_cast<const uint8_t*>(path.data()),
                       static_cast<int32_t>(path.size()), level);
}

// set_map fails on text that is not JSON and logs the reader's message.
void FailSetMap() {
    const std::string bad = "nope";
    ASSERT_EQ(set_map(reinterpret_cast<const uint8_t*>(bad.data()), 4), X12B_UNEXPECTED_ERROR);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SourcesLog : public testing::Test {
  protected:
    void TearDown() override { clear_cache(); }
    ScratchDir _dir;
};

TEST_F(SourcesLog, FileFormat) {
    const std::string path = _dir.Path("x12.log");
    ASSERT_EQ(InitLogger(path, 4), X12B_OK);
    FailSetMap();
    EXPECT_EQ(shutdown_logger(), X12B_OK);
    const std::string text = ScratchDir::Read(path);
    EXPECT_TRUE(
        std::regex_match(text, std::regex(Bom + Time + " logger initialized\n" + Time +
                                          R"( \[4\] Invalid map configuration JSON[^\n]+\n)" +
                                          Time + " logger shutdown\n")))
        << text;
}

TEST_F(SourcesLog, LevelDecidesWhatIsWrittenAndEchoed) {
    struct Case {
        int32_t level;
        bool inFile;
        bool onStderr;
    };
    const Case cases[] = {{-3, true, true}, {1, true, true},   {2, true, false},
                          {4, true, false}, {5, false, false}, {2147483647, false, false}};
    for (const Case& c : cases) {
        const std::string path = _dir.Path("level" + std::to_string(c.level) + ".log");
        ASSERT_EQ(InitLogger(path, c.level), X12B_OK);
        testing::internal::CaptureStderr();
        FailSetMap();
        Log(3, "below four");
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(shutdown_logger(), X12B_OK);

        const std::vector<std::string> lines = Lines(ScratchDir::Read(path));
        const bool lowWritten = c.level <= 3;
        ASSERT_EQ(lines.size(), 2u + (c.inFile ? 1 : 0) + (lowWritten ? 1 : 0)) << c.level;
        EXPECT_NE(lines.front().find("logger initialized"), std::string::npos);
        EXPECT_NE(lines.back().find("logger shutdown"), std::string::npos);
        if (c.inFile) {
            EXPECT_NE(lines[1].find("] [4] Invalid map configuration JSON"), std::string::npos);
        }
        if (c.onStderr) {
            EXPECT_EQ(err.rfind("Invalid map configuration JSON", 0), 0u) << err;
            EXPECT_EQ(err.back(), '\n');
        } else {
            EXPECT_EQ(err, "") << c.level;
        }
    }
}

TEST_F(SourcesLog, NothingIsLoggedWhileOff) {
    testing::internal::CaptureStderr();
    FailSetMap();
    Trace("not echoed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(shutdown_logger(), X12B_OK);
    EXPECT_EQ(shutdown_logger(), X12B_OK);

    const std::string path = _dir.Path("x12.log");
    ASSERT_EQ(InitLogger(path, 1), X12B_OK);
    ASSERT_EQ(shutdown_logger(), X12B_OK);
    testing::internal::CaptureStderr();
    FailSetMap();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Lines(ScratchDir::Read(path)).size(), 2u);
}

TEST_F(SourcesLog, ByteOrderMarkOnlyInAnEmptyFile) {
    const std::string fresh = _dir.Path("fresh.log");
    const std::string empty = _dir.Write("empty.log", "");
    const std::string used = _dir.Write("used.log", "earlier\n");
    for (const std::string& path : {fresh, empty, used}) {
        ASSERT_EQ(InitLogger(path, 4), X12B_OK);
        ASSERT_EQ(InitLogger(path, 4), X12B_OK);
        ASSERT_EQ(shutdown_logger(), X12B_OK);
    }
    for (const std::string& path : {fresh, empty}) {
        const std::string text = ScratchDir::Read(path);
        EXPECT_EQ(text.rfind(Bom, 0), 0u);
        EXPECT_EQ(text.find(Bom, 1), std::string::npos);
        // The second open closed the first file without a closing line.
        EXPECT_TRUE(std::regex_match(
            text, std::regex(Bom + Time + " logger initialized\n" + Time + " logger initialized\n" +
                             Time + " logger shutdown\n")))
            << text;
    }
    const std::string text = ScratchDir::Read(used);
    EXPECT_EQ(text.rfind("earlier\n[", 0), 0u);
    EXPECT_EQ(text.find(Bom), std::string::npos);
}

TEST_F(SourcesLog, SwitchingFilesAndCreatingDirectories) {
    const std::string first = _dir.Path("first.log");
    const std::string second = _dir.Path("new/nested/second.log");
    ASSERT_EQ(InitLogger(first, 4), X12B_OK);
    ASSERT_EQ(InitLogger(second, 4), X12B_OK);
    FailSetMap();
    ASSERT_EQ(shutdown_logger(), X12B_OK);
    EXPECT_EQ(Lines(ScratchDir::Read(first)).size(), 1u);
    const std::vector<std::string> lines = Lines(ScratchDir::Read(second));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("logger initialized"), std::string::npos);

    // Invalid UTF-8 in the path becomes the replacement character.
    ASSERT_EQ(InitLogger(_dir.Path("bad\xFF.log"), 4), X12B_OK);
    EXPECT_TRUE(std::filesystem::exists(_dir.Path("bad\xEF\xBF\xBD.log")));
}

TEST_F(SourcesLog, OpenFailures) {
    const uint8_t byte = 'x';
    EXPECT_EQ(init_logger(nullptr, 4, 4), X12B_NULL_INPUT);
    EXPECT_EQ(init_logger(&byte, 0, 4), X12B_NULL_INPUT);

    const std::string open = _dir.Path("open.log");
    const std::string file = _dir.Write("plain", "x");
    std::filesystem::create_directory(_dir.Path("folder"));

    // A directory that cannot be created changes nothing.
    ASSERT_EQ(InitLogger(open, 1), X12B_OK);
    EXPECT_EQ(InitLogger(file + "/sub/x12.log", 4), X12B_LOGGER_FAILED);
    EXPECT_EQ(InitLogger(_dir.Path("bad") + std::string(1, '\0') + "x.log", 4), X12B_LOGGER_FAILED);
    testing::internal::CaptureStderr();
    FailSetMap();
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Lines(ScratchDir::Read(open)).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(_dir.Path("bad")));

    // A file that cannot be opened leaves no log open but keeps the level.
    EXPECT_EQ(InitLogger(_dir.Path("folder"), 4), X12B_LOGGER_FAILED);
    EXPECT_FALSE(Logging().writer);
    EXPECT_EQ(Logging().level.load(), 1);
    testing::internal::CaptureStderr();
    FailSetMap();
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(shutdown_logger(), X12B_OK);
    EXPECT_EQ(Lines(ScratchDir::Read(open)).size(), 2u);
}

// Only a regular file takes the log: a FIFO, whether someone reads it or not, and a device
// answer at once, with nothing written to them and no log left open.
TEST_F(SourcesLog, OnlyARegularFileTakesTheLog) {
    const std::string fifo = _dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(InitLogger(_dir.Path("open.log"), 4), X12B_OK);
    EXPECT_EQ(InitLogger(fifo, 4), X12B_LOGGER_FAILED);
    EXPECT_FALSE(Logging().writer);

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(InitLogger(fifo, 4), X12B_LOGGER_FAILED);
    char bytes[8];
    EXPECT_EQ(::read(reader, bytes, sizeof bytes), 0);
    ::close(reader);

    EXPECT_EQ(InitLogger("/dev/null", 4), X12B_LOGGER_FAILED);
    EXPECT_FALSE(Logging().writer);
}

TEST_F(SourcesLog, MessagesStayOnOneLine) {
    const std::string path = _dir.Path("x12.log");
    ASSERT_EQ(InitLogger(path, 1), X12B_OK);
    testing::internal::CaptureStderr();
    Log(4,
        "a\r\n[2020-01-01T00:00:00.0000000Z] [4] forged\tb\x01\x7F\xC2\x85\xE2\x80\xA8 \xFF end");
    Trace("x\ny");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "x\\ny\n");
    ASSERT_EQ(shutdown_logger(), X12B_OK);
    const std::vector<std::string> lines = Lines(ScratchDir::Read(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(Time + R"( \[4\] .*)")));
    EXPECT_EQ(lines[1].substr(lines[1].find("] [4] ") + 6),
              "a\\r\\n[2020-01-01T00:00:00.0000000Z] [4] forged\\tb\\u0001\\u007F\\u0085\\u2028 "
              "\xEF\xBF\xBD end");
}

TEST_F(SourcesLog, LinesFromSeveralThreadsStayWhole) {
    const std::string path = _dir.Path("x12.log");
    ASSERT_EQ(InitLogger(path, 4), X12B_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Log(4, "thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(shutdown_logger(), X12B_OK);
    const std::vector<std::string> lines = Lines(ScratchDir::Read(path));
    ASSERT_EQ(lines.size(), 802u);
    const std::regex line(Time + R"( \[4\] thread \d line \d+)");
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], line)) << lines[i];
}

}  // namespace
}  // namespace x12
