#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "reader/x12_reader.h"
#include "support/parse_harness.h"

using namespace x12;

namespace {

struct Validated {
    std::vector<ErrorSet> ParseErrors;
    std::vector<ErrorSet> Findings;
};

Validated ValidateAt(int32_t snipLevel, const std::string& text,
                     std::shared_ptr<const IModelClient> maps) {
    ReadOptions options;
    options.ValidateOptions.emplace();
    options.ValidateOptions->SnipLevel = snipLevel;
    X12Reader reader(text.data(), text.size(), std::move(maps),
                     OperationMode::Json | OperationMode::Validate, options);
    while (reader.Read()) {
    }
    Validated result{reader.Payload().Errors, {}};

    if (!result.ParseErrors.empty()) return result;
    reader.Flush();
    result.Findings = reader.GetErrors()->Errors();
    return result;
}

std::shared_ptr<test::MemoryMaps> Serve(const std::string& message, const std::string& json) {
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add(message, json);
    return maps;
}

// The 850 fixture map with syntax rules on its header REF and on REF's composite.
std::string OrderMapWithRules(const std::string& refRules, const std::string& compositeRules) {
    std::string json = test::ReadFile(X12B_TEST_DATA "/maps/850_004010.json");
    const std::string ref = R"("Tag":"REF","FC":0,"SC":0,"Rules":null,"SeqC":null,"S":[59,)";
    const std::string composite = R"("Tag":"C040","Rules":null,)";
    json.replace(json.find(ref), ref.size(),
                 R"("Tag":"REF","FC":0,"SC":0,"Rules":)" + refRules + R"(,"SeqC":null,"S":[59,)");
    json.replace(json.find(composite), composite.size(),
                 R"("Tag":"C040","Rules":)" + compositeRules + ",");
    return json;
}

}  // namespace

TEST(ChecksThroughTheReader, SyntaxRulesRunAtLevelFour) {
    const std::string order = test::ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    const auto maps = Serve("850", OrderMapWithRules(R"(["P0203"])", R"(["E0103"])"));

    const Validated level4 = ValidateAt(4, order, maps);
    ASSERT_TRUE(level4.ParseErrors.empty());
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> found;
    for (const ErrorSet& e : level4.Findings) {
        if (e.Code == ResultCode::PairedElementMissing ||
            e.Code == ResultCode::SyntaxExclusionViolated) {
            found.emplace_back(e.Code, e.Index, e.ElementIndex, e.CompositeIndex);
            EXPECT_EQ(e.Tag, "REF");
        }
    }
    // REF*DP*038**PO>4711>VR>ACME-01 and REF*IA*77123 both lack REF03; the first REF's
    // composite has both C04001 and C04003.
    EXPECT_EQ(found, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{
                         {44, 6, 3, 1}, {47, 6, 4, 3}, {44, 8, 3, 1}}));

    for (const ErrorSet& e : ValidateAt(3, order, maps).Findings) {
        EXPECT_NE(e.Code, ResultCode::PairedElementMissing);
        EXPECT_NE(e.Code, ResultCode::SyntaxExclusionViolated);
    }
}

TEST(ChecksThroughTheReader, MalformedSyntaxRuleEndsTheReading) {
    const std::string order = test::ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    const auto maps = Serve("850", OrderMapWithRules(R"(["P0"])", "null"));
    const Validated level4 = ValidateAt(4, order, maps);
    ASSERT_EQ(level4.ParseErrors.size(), 1u);
    EXPECT_EQ(level4.ParseErrors[0].Code, ResultCode::UnexpectedError);
    EXPECT_EQ(level4.ParseErrors[0].Message, "Invalid validation rule P0");
    EXPECT_EQ(level4.ParseErrors[0].Index, 6);
    EXPECT_TRUE(ValidateAt(3, order, maps).ParseErrors.empty());
}

TEST(ChecksThroughTheReader, ClaimTotalBalancesAgainstItsServiceLines) {
    std::string claim = test::ReadFile(X12B_TEST_DATA "/x12/837_professional_claim.x12");
    // The fixture's rule, moved to the subscriber's claim and service lines that the sample has.
    std::string map = test::ReadFile(X12B_TEST_DATA "/maps/837_005010X222A1.json");
    const std::string rule = R"({"Elements":[238,2]},{"Elements":[631,2]})";
    ASSERT_NE(map.find(rule), std::string::npos);
    map.replace(map.find(rule), rule.size(), R"({"Elements":[890,2]},{"Elements":[1283,2]})");
    const auto maps = Serve("837", map);
    const auto balancing = [](const Validated& v) {
        std::vector<ErrorSet> found;
        for (const ErrorSet& e : v.Findings) {
            if (e.Code == ResultCode::BalancingFailed) found.push_back(e);
        }
        return found;
    };
    EXPECT_TRUE(balancing(ValidateAt(3, claim, maps)).empty());

    const std::string total = "CLM*26463774*100*";
    claim.replace(claim.find(total), total.size(), "CLM*26463774*100.50*");
    EXPECT_TRUE(balancing(ValidateAt(2, claim, maps)).empty());
    const std::vector<ErrorSet> found = balancing(ValidateAt(3, claim, maps));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Index, 29);
    EXPECT_EQ(found[0].Tag, "CLM");
    EXPECT_EQ(found[0].LoopId, "2300");
    EXPECT_EQ(found[0].ElementIndex, 2);
    EXPECT_EQ(found[0].ETag, "782");
    EXPECT_EQ(found[0].Data, "100.50");
}
