#include <gtest/gtest.h>

#include "x12bridge.h"

TEST(Exports, GetResultWithoutPendingResult) {
    uint8_t buffer[4];
    EXPECT_EQ(get_result(nullptr, 4), X12B_NULL_INPUT);
    EXPECT_EQ(get_result(buffer, 0), X12B_NULL_INPUT);
    EXPECT_EQ(get_result(buffer, 4), X12B_NO_RESULT);
}
