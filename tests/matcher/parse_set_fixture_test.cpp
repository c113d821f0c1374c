#include <gtest/gtest.h>

#include "support/parse_harness.h"

namespace x12::test {
namespace {

struct FixtureCase {
    const char* file;
    size_t segments;
    std::vector<std::string> expected;  // pieces the JSON must contain
};

// The two fixture interchanges read with their maps: every segment matched, well-formed JSON,
// and the features each one exercises written where the map puts them.
TEST(MatcherFixture, FixtureInterchangesParseCompletely) {
    const FixtureCase cases[] = {
        {"/x12/850_purchase_order.x12",
         67,
         {R"("AllHeaderInformation":[{"REF":[{"ReferenceIdentificationQualifier_1":"DP")",
          // REF again after PER begins a second instance of the group, which is kept.
          R"(]},{"REF":[{"ReferenceIdentificationQualifier_1":"IA")",
          R"("ReferenceIdentifier_4":{"ReferenceIdentificationQualifier_1":"PO")",
          R"("MSG":[{"FreeFormMessageText_1":"Deliver to dock 4 between 8am \u0026 4pm"})",
          R"("LoopPID":[{"PID":{"ItemDescriptionType_1":"F","Description_5":"RED WIDGET 10-PACK"}},)",
          R"("LoopCTT":{"CTT":{"NumberOfLineItems_1":"11")",
          R"("Model":"PurchaseOrder_004010"}],"GE":{)"}},
        {"/x12/837_professional_claim.x12",
         49,
         {R"("Loop2000A":[{"HL":{"HierarchicalIdNumber_1":"1")",
          R"("Loop2000B":[{"HL":{"HierarchicalIdNumber_1":"2")",
          R"("Loop2000C":[{"HL":{"HierarchicalIdNumber_1":"3")",
          R"("K3":[{"FixedFormatInformation_1":["STATE DATA","ADDITIONAL","LAST"]}])",
          R"("Loop2010BB":{"NM1":{"EntityIdentifierCode_1":"PR")",
          R"("REF":[{"ReferenceIdentificationQualifier_1":"G2")",
          R"("Loop2400":[{"LX":{"AssignedNumber_1":"1"})",
          R"("Model":"HealthCareClaimProfessional_005010X222A1")"}},
    };
    auto maps = FixtureMaps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ParseRun run = ParseX12(ReadFile(std::string(X12B_TEST_DATA) + c.file), maps);
        EXPECT_TRUE(run.Errors.empty())
            << run.Errors.front().Code << " at " << run.Errors.front().Index;
        EXPECT_EQ(run.Data.size(), c.segments);
        EXPECT_TRUE(IsWellFormedJson(run.Json));
        for (const auto& piece : c.expected) {
            EXPECT_NE(run.Json.find(piece), std::string::npos) << piece;
        }
    }
}

}  // namespace
}  // namespace x12::test
