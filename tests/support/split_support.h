#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exports/library_state.h"
#include "model/model_client.h"
#include "x12bridge.h"

namespace x12::testing {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string FixtureX12(std::string_view name) {
    return ReadFile(std::string(X12B_TEST_DATA) + "/x12/" + std::string(name));
}

// Serves the fixture maps by transaction set and version, as the map configuration would.
class FixtureMaps final : public IModelClient {
  public:
    std::optional<std::string> GetFormat(std::string_view, std::string_view,
                                         std::string_view version, std::string_view message,
                                         std::string_view) const override {
        const std::string path = std::string(X12B_TEST_DATA) + "/maps/" + std::string(message) +
                                 "_" + std::string(version) + ".json";
        if (!std::ifstream(path)) return std::nullopt;
        return ReadFile(path);
    }
};

// Installs the given maps (the fixture maps by default) as the current model client and leaves
// no split, merge or pending result behind.
class SplitState {
  public:
    explicit SplitState(
        std::shared_ptr<const IModelClient> maps = std::make_shared<FixtureMaps>()) {
        Reset();
        State().modelsMap.store(std::move(maps));
    }
    ~SplitState() {
        Reset();
        State().modelsMap.store(nullptr);
    }

  private:
    static void Reset() {
        State().x12Reader.reset();
        State().result.reset();
    }
};

inline const uint8_t* Bytes(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

inline int32_t Size(std::string_view text) { return static_cast<int32_t>(text.size()); }

inline int32_t StartSplit(std::string_view input, int32_t mode, std::string_view config) {
    return start_split(Bytes(input), Size(input), mode, Bytes(config), Size(config));
}

// What one split gave: the units in order, the final output and the answer of the last call.
struct SplitRun {
    std::vector<std::string> Units;
    std::string Final;
    int32_t FinalJsonSize = 0;
    int32_t Code = X12B_OK;
};

inline std::string FetchResult(int32_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    if (get_result(reinterpret_cast<uint8_t*>(bytes.data()), size) != X12B_OK) return "<none>";
    return bytes;
}

// Runs split to its end (or its first failure); the split must have been started.
inline SplitRun RunSplit() {
    SplitRun run;
    for (;;) {
        int32_t total = -1;
        int32_t json = -1;
        uint8_t done = 2;
        run.Code = split(&total, &json, &done);
        if (run.Code != X12B_OK) return run;
        if (done == 1) {
            run.Final = FetchResult(total);
            run.FinalJsonSize = json;
            return run;
        }
        run.Units.push_back(FetchResult(total));
    }
}

// Later calls give the same failure again, with nothing to fetch.
inline void ExpectAnsweredAgain(int32_t code) {
    for (int again = 0; again < 3; ++again) {
        int32_t total = -1;
        int32_t json = -1;
        uint8_t done = 2;
        EXPECT_EQ(split(&total, &json, &done), code);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(total, 0);
    }
    uint8_t byte = 0;
    EXPECT_EQ(get_result(&byte, 1), X12B_NO_RESULT);
}

}  // namespace x12::testing
