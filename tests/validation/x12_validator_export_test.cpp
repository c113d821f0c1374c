#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/split_support.h"

namespace x12::testing {
namespace {

// The fixture purchase order repeats REF after PER inside its header group of one occurrence.
constexpr std::string_view kPurchaseOrderResult =
    R"j({"errors":[{"index":8,"element_index":0,"composite_index":0,"repetition_index":0,)j"
    R"j("code":104,"message":"Loop occurs over maximum times"}],"errors_count":1,"data_count":67})j";

std::string Parse(const std::string& input, int32_t mode, int32_t& jsonSize) {
    std::vector<uint8_t> buffer(1 << 20);
    int32_t total = 0;
    const int32_t code = parse(Bytes(input), Size(input), mode, nullptr, 0, buffer.data(),
                               static_cast<int32_t>(buffer.size()), &total, &jsonSize);
    EXPECT_EQ(code, X12B_OK);
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(total));
}

TEST(ValidationExports, ParseAndSplitPutTheResultAfterTheJson) {
    SplitState state;
    const std::string input = FixtureX12("850_purchase_order.x12");
    int32_t jsonSize = -1;
    const std::string json = Parse(input, 1, jsonSize);
    EXPECT_EQ(jsonSize, 0);
    EXPECT_EQ(Parse(input, 2, jsonSize), json + std::string(kPurchaseOrderResult));
    EXPECT_EQ(jsonSize, Size(json));

    ASSERT_EQ(StartSplit(input, 2, R"({"split":{"segment_id":"ST"}})"), X12B_OK);
    const SplitRun run = RunSplit();
    ASSERT_EQ(run.Code, X12B_OK);
    EXPECT_EQ(run.Final.substr(static_cast<size_t>(run.FinalJsonSize)), kPurchaseOrderResult);
}

}  // namespace
}  // namespace x12::testing
