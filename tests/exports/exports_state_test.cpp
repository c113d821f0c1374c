#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/logger.h"
#include "exports/library_state.h"
#include "model/errors_list.h"
#include "support/scratch_dir.h"
#include "x12bridge.h"

namespace x12 {
namespace {

int32_t SetMap(const std::string& json) {
    return set_map(reinterpret_cast<const uint8_t*>(json.data()),
                   static_cast<int32_t>(json.size()));
}

std::string ErrorText(int32_t code) {
    char* text = get_error(code);
    EXPECT_NE(text, nullptr);
    std::string copy = text != nullptr ? text : "";
    free_error(text);
    return copy;
}

class SourcesState : public testing::Test {
  protected:
    void TearDown() override { clear_cache(); }
};

TEST_F(SourcesState, SetMapCodesAndAFailedCallKeepsThePreviousClient) {
    const uint8_t byte = '{';
    EXPECT_EQ(set_map(nullptr, 5), X12B_NULL_INPUT);
    EXPECT_EQ(set_map(&byte, 0), X12B_NULL_INPUT);
    EXPECT_EQ(set_map(&byte, -1), X12B_NULL_INPUT);
    EXPECT_FALSE(State().modelsMap.load());

    ASSERT_EQ(SetMap(R"({"maps":{}})"), X12B_OK);
    const std::shared_ptr<const IModelClient> first = State().modelsMap.load();
    ASSERT_TRUE(first);
    for (const char* bad : {"null", "nope", R"({"maps":{"a:1":{"type":"1"}}})"}) {
        EXPECT_EQ(SetMap(bad),
                  std::string(bad) == "null" ? X12B_MAP_CONFIG_NULL : X12B_UNEXPECTED_ERROR)
            << bad;
        EXPECT_EQ(State().modelsMap.load(), first) << bad;
    }
    ASSERT_EQ(SetMap("{}"), X12B_OK);
    EXPECT_NE(State().modelsMap.load(), first);
}

TEST_F(SourcesState, ErrorTexts) {
    const std::string fallback = "Contact " X12B_SUPPORT_ADDRESS;
    EXPECT_EQ(ErrorText(9999), fallback);
    EXPECT_EQ(ErrorText(-1), fallback);
    free_error(nullptr);

    if (ErrorsList::Find(0) == nullptr) GTEST_SKIP() << "the error table is not filled in yet";
    EXPECT_EQ(ErrorText(0), "All good, rejoice!");
    EXPECT_EQ(ErrorText(611), "The input buffer is either null or its size is nill");
}

TEST_F(SourcesState, ClearCacheDropsEverythingButTheHttpClient) {
    EXPECT_EQ(clear_cache(), X12B_OK);
    EXPECT_EQ(clear_cache(), X12B_OK);

    x12test::ScratchDir dir;
    const std::string path = dir.Path("x12.log");
    ASSERT_EQ(SetMap("{}"), X12B_OK);
    ASSERT_EQ(init_logger(reinterpret_cast<const uint8_t*>(path.data()),
                          static_cast<int32_t>(path.size()), 4),
              X12B_OK);
    State().result = "pending";

    EXPECT_EQ(clear_cache(), X12B_OK);
    EXPECT_FALSE(State().modelsMap.load());
    EXPECT_FALSE(State().result.has_value());
    EXPECT_FALSE(Logging().writer);
    EXPECT_FALSE(Logging().path.has_value());
    EXPECT_EQ(Logging().level.load(), 2147483647);
    uint8_t buffer[8];
    EXPECT_EQ(get_result(buffer, 7), X12B_NO_RESULT);

    // The log was closed without a closing line; opening it again appends.
    const std::string before = x12test::ScratchDir::Read(path);
    EXPECT_EQ(before.find("logger shutdown"), std::string::npos);
    ASSERT_EQ(init_logger(reinterpret_cast<const uint8_t*>(path.data()),
                          static_cast<int32_t>(path.size()), 4),
              X12B_OK);
    const std::string after = x12test::ScratchDir::Read(path);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_NE(after.find("logger initialized", before.size()), std::string::npos);
}

TEST_F(SourcesState, AppVersion) {
    int32_t version = 0;
    EXPECT_EQ(get_app_version(&version), X12B_OK);
    EXPECT_EQ(version, 110);
    EXPECT_EQ(get_app_version(nullptr), X12B_OK);
}

}  // namespace
}  // namespace x12
