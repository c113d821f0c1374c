#include <gtest/gtest.h>

#include <string>

#include "model/id_map.h"

namespace x12 {
namespace {

TEST(IdMap, KeepsInsertionOrderAndStableReferences) {
    IdMap<std::string> map;
    auto [first, added] = map.try_emplace(-5, "a");
    ASSERT_TRUE(added);
    const std::string* held = &first->second;
    for (int32_t key = 0; key < 10000; ++key) map.emplace(key * 7919, std::to_string(key));
    EXPECT_EQ(held, &map.find(-5)->second);
    EXPECT_EQ(map.size(), 10001u);
    EXPECT_EQ(map.begin()->first, -5);
    EXPECT_EQ(std::next(map.begin())->first, 0);
    EXPECT_EQ(map.find(9999 * 7919)->second, "9999");
    EXPECT_FALSE(map.contains(3));
    EXPECT_FALSE(map.try_emplace(-5, "b").second);
    EXPECT_EQ(map.find(-5)->second, "a");
    map[-5] = "c";
    EXPECT_EQ(*held, "c");
}

TEST(IdMap, PatternedKeysStayFindable) {
    // Keys that differ only in their high bits, and the extremes of the range.
    IdMap<int32_t> map;
    std::vector<int32_t> keys{INT32_MIN, INT32_MAX, 0, -1};
    for (int32_t high = 1; high < 4096; ++high) keys.push_back(high << 19);
    for (int32_t key : keys) map.emplace(key, key);
    for (int32_t key : keys) ASSERT_EQ(map.find(key)->second, key) << key;
    EXPECT_EQ(map.size(), keys.size());
    EXPECT_EQ(map.find(12345), map.end());
}

}  // namespace
}  // namespace x12
