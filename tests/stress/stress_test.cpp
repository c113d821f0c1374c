// Several threads parse and build at once while another keeps replacing and dropping the map
// configuration and opening and closing the log. Every answer must be one the export may give,
// every result must equal the single-threaded one, and ThreadSanitizer must stay quiet.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "answer_codes.h"
#include "corpus.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;
constexpr int kRounds = 150;
// Workers start no new round after this, whatever is left of their kRounds, so a slow run still
// ends.
constexpr auto kTimeLimit = std::chrono::seconds(60);

struct Answer {
    int32_t code = -1;
    std::string bytes;
    bool operator==(const Answer&) const = default;
};

const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}
int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two calls, size first and then the bytes. Beside the chaos thread the map configuration may be
// dropped between them, so the second code can differ from the first and is the one returned.
Answer Parse(const std::string& x12, int32_t mode) {
    int32_t total = 0;
    int32_t json = 0;
    Answer answer;
    answer.code = parse(Bytes(x12), Length(x12), mode, nullptr, 0, nullptr, 0, &total, &json);
    if (answer.code != X12B_BUFFER_TOO_SMALL) return answer;
    answer.bytes.resize(static_cast<size_t>(total));
    answer.code = parse(Bytes(x12), Length(x12), mode, nullptr, 0,
                        reinterpret_cast<uint8_t*>(answer.bytes.data()), total, &total, &json);
    answer.bytes.resize(static_cast<size_t>(total));
    return answer;
}

Answer Build(const std::string& json) {
    int32_t size = 0;
    Answer answer;
    answer.code = build(Bytes(json), Length(json), "\n", nullptr, 0, &size);
    if (answer.code != X12B_BUFFER_TOO_SMALL) return answer;
    answer.bytes.resize(static_cast<size_t>(size));
    answer.code = build(Bytes(json), Length(json), "\n",
                        reinterpret_cast<uint8_t*>(answer.bytes.data()), size, &size);
    answer.bytes.resize(static_cast<size_t>(size));
    return answer;
}

// Equal, but for digits that differ in place: the acknowledgment of mode 3 carries the time of
// day, which may pass a minute between the reference run and a concurrent one.
bool SameButClock(const Answer& a, const Answer& b) {
    // Lengths must agree and only a digit may stand for another digit: 1259 against 1300 passes,
    // 1259 against 12X9 does not. The rule applies to digits anywhere in the text, not only in the
    // time.
    if (a.code != b.code || a.bytes.size() != b.bytes.size()) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < a.bytes.size(); ++i)
        if (a.bytes[i] != b.bytes[i] && !(digit(a.bytes[i]) && digit(b.bytes[i]))) return false;
    return true;
}

class Stress : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path data(X12B_TEST_DATA);
        _mapConfig = ReadFile(data / "config" / "map_config.json");
        const std::string_view placeholder = "@MAPS_DIR@";
        for (size_t at; (at = _mapConfig.find(placeholder)) != std::string::npos;)
            _mapConfig.replace(at, placeholder.size(), (data / "maps").string());
        for (const auto& entry : fs::directory_iterator(data / "x12"))
            _inputs.push_back(ReadFile(entry.path()));
        ASSERT_FALSE(_inputs.empty());
        // An unrecognised segment and a missing header: the parse-error and failure paths log.
        std::string broken = _inputs.front();
        broken.insert(broken.find("~") + 1, "ZZZ*1~");
        _inputs.push_back(broken);
        _inputs.push_back("not an interchange");
        fs::path corpus(X12B_CORPUS_DIR);
        if (x12test::CorpusPresent())
            for (const auto& entry : fs::directory_iterator(corpus))
                if (entry.is_regular_file() && entry.file_size() < 8192 &&
                    entry.path().extension() != ".tsv")
                    _inputs.push_back(ReadFile(entry.path()));
        _logPath =
            (fs::temp_directory_path() / ("x12b-stress-" + std::to_string(getpid()) + ".log"))
                .string();
    }
    void TearDown() override {
        clear_cache();
        std::remove(_logPath.c_str());
    }

    std::string _mapConfig;
    std::vector<std::string> _inputs;
    std::string _logPath;
};

TEST_F(Stress, ParseAndBuildBesideStateChanges) {
    // The maps must be in place before the reference answers are taken, or parse would answer
    // X12B_NO_MAP_CONFIG.
    ASSERT_EQ(set_map(Bytes(_mapConfig), Length(_mapConfig)), X12B_OK);

    // Single-threaded answers, the reference for every concurrent call.
    std::vector<Answer> parsed;
    // Three fixed inputs for build: broken JSON, an empty array and an object with a single
    // member. The mode 1 results of parse are added below.
    std::vector<std::string> jsons = {"{", "[]", R"({"SegmentDelimiter":"~"})"};
    for (const auto& input : _inputs)
        for (int32_t mode = 1; mode <= 3; ++mode) {
            // Three answers per input, in mode order, so the index is input * 3 + mode - 1. The
            // workers undo this: index 7 is input 2 in mode 2.
            parsed.push_back(Parse(input, mode));
            ASSERT_TRUE(x12::answers::Allows(x12::answers::Parse, parsed.back().code))
                << parsed.back().code;
            if (mode == 1 && parsed.back().code == X12B_OK) jsons.push_back(parsed.back().bytes);
        }
    std::vector<Answer> built;
    for (const auto& json : jsons) built.push_back(Build(json));

    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    auto deadline = Clock::now() + kTimeLimit;
    // Called from all the threads: the atomic counter counts each fault, but only the first ten
    // are reported.
    auto fault = [&](const std::string& what) {
        if (faults++ < 10) ADD_FAILURE() << what;
    };

    // Each round registers the maps again, and every third one, from round 0 on, drops them until
    // the next round. The third argument of init_logger runs through 2, 3 and 4.
    std::thread chaos([&] {
        std::string path = _logPath;
        for (int round = 0; !stop; ++round) {
            auto mapAnswer = set_map(Bytes(_mapConfig), Length(_mapConfig));
            if (mapAnswer != X12B_OK) fault("set_map answered " + std::to_string(mapAnswer));
            if (round % 3 == 0) {
                int32_t cleared = clear_cache();
                if (!x12::answers::Allows(x12::answers::ClearCache, cleared))
                    fault("clear_cache answered " + std::to_string(cleared));
            }
            int32_t opened = init_logger(Bytes(path), Length(path), 2 + round % 3);
            if (!x12::answers::Allows(x12::answers::InitLogger, opened))
                fault("init_logger answered " + std::to_string(opened));
            std::this_thread::yield();
            int32_t closed = shutdown_logger();
            if (!x12::answers::Allows(x12::answers::ShutdownLogger, closed))
                fault("shutdown_logger answered " + std::to_string(closed));
        }
    });

    // The workers share parsed, jsons and built without a lock; nothing writes to them once the
    // threads run.
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker)
        workers.emplace_back([&, worker] {
            for (int round = 0; round < kRounds && Clock::now() < deadline; ++round) {
                // The workers walk the same list one step apart: in round 5, worker 0 takes index
                // 5 and worker 3 index 8, wrapped at the end of the list.
                size_t which = static_cast<size_t>(worker + round) % parsed.size();
                int32_t mode = static_cast<int32_t>(which % 3 + 1);
                Answer answer = Parse(_inputs[which / 3], mode);
                bool same =
                    mode == 3 ? SameButClock(answer, parsed[which]) : answer == parsed[which];
                // Between a clear_cache and the next set_map no map configuration is registered.
                if (!same && answer.code != X12B_NO_MAP_CONFIG)
                    fault("parse of input " + std::to_string(which / 3) + " in mode " +
                          std::to_string(mode) + " answered " + std::to_string(answer.code) +
                          ", alone " + std::to_string(parsed[which].code));
                size_t json = static_cast<size_t>(worker + round) % jsons.size();
                // Build gets no exception for missing maps, so its answer must not depend on the
                // map configuration.
                if (Build(jsons[json]) != built[json])
                    fault("build of JSON " + std::to_string(json) + " differs from alone");
            }
        });
    // The order matters: the chaos thread loops until stop is set, so it keeps going until the
    // workers are done and is joined last. A std::thread destroyed while still joinable ends the
    // program.
    for (auto& worker : workers) worker.join();
    stop = true;
    chaos.join();
    EXPECT_EQ(faults.load(), 0);
}

}  // namespace
