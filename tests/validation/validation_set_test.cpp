#include "validation/validation_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "model/fset.h"
#include "model/map_reader.h"
#include "support/tree_map.h"
#include "support/validation_harness.h"
#include "validation/validation_set_aot_context.h"

namespace x12::test {
namespace {

TEST(ValidationResultJson, EmptyResult) {
    ValidationSet result;
    result.DataCount = 7;
    EXPECT_EQ(ValidationSetAotContext::Serialize(result),
              R"({"errors":[],"errors_count":0,"data_count":7})");
}

TEST(ValidationResultJson, MembersSortingAndEscapes) {
    ValidationSet result;
    result.AddError(ErrorSet(9, "AB", "L1", 11, 2, "E", 1, 1, "x"));
    result.AddError(ErrorSet(3, ResultCode::InterchangeContentInvalid));
    ErrorSet silent;
    silent.Index = 9;
    silent.Code = -5;
    result.AddError(silent);  // no message: the member is left out, zeros are written
    ErrorSet empty(2, 422);
    empty.Message = "";
    result.AddError(empty);
    result.DataCount = 12;
    result.Ack = "ISA*+&<>'`~\n\\";
    EXPECT_EQ(
        ValidationSetAotContext::Serialize(result),
        R"j({"errors":[)j"
        R"j({"index":2,"element_index":0,"composite_index":0,"repetition_index":0,"code":422,"message":""},)j"
        R"j({"index":3,"element_index":0,"composite_index":0,"repetition_index":0,"code":424,"message":"Invalid Interchange Content (e.g., Invalid GS segment)"},)j"
        R"j({"index":9,"element_index":0,"composite_index":0,"repetition_index":0,"code":-5},)j"
        R"j({"index":9,"element_index":2,"composite_index":1,"repetition_index":1,"code":11,"message":"Mandatory data element is missing"}],)j"
        R"j("errors_count":4,"data_count":12,)j"
        R"j("ack":"ISA*\u002B\u0026\u003C\u003E\u0027\u0060~\n\\"})j");
}

TEST(ValidationResultSort, ByIndexThenElementIndexAgainAfterAdding) {
    ValidationSet result;
    auto add = [&](int32_t index, int32_t element) {
        result.AddError(
            ErrorSet(index, "AB", std::nullopt, 11, element, std::nullopt, 0, 0, std::nullopt));
    };
    add(5, 3);
    add(5, 1);
    add(2, 4);
    auto order = [&] {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (const ErrorSet& error : result.Errors())
            pairs.push_back({error.Index, error.ElementIndex});
        return pairs;
    };
    EXPECT_EQ(order(), (std::vector<std::pair<int32_t, int32_t>>{{2, 4}, {5, 1}, {5, 3}}));
    add(5, 0);
    add(1, 9);
    EXPECT_EQ(result.ErrorsCount(), 5);
    EXPECT_EQ(order(),
              (std::vector<std::pair<int32_t, int32_t>>{{1, 9}, {2, 4}, {5, 0}, {5, 1}, {5, 3}}));
}

// The two finding forms take the tag, loop identifier and element reference from the map.
TEST(ValidationResultAddError, TagsFromTheMap) {
    TreeMap map;
    const int32_t top = map.Segment(0, "N", "N", "1", {{"Name"}});
    const int32_t loop = map.Loop(0, "2000", "Loop2000");
    const int32_t inner =
        map.Segment(loop, "HL", "HL", "1", {{"Id"}, {.Name = "Pair", .Components = {{"P1"}}}});
    const std::unique_ptr<FSet> set = MapReader::Read(map.Json());
    const int32_t name = top + 1;
    const int32_t pair = inner + 2;
    ValidationSet result;
    result.AddError(top, 0, ResultCode::MandatorySegmentMissing, *set);
    result.AddError(loop, 1, ResultCode::LoopOverMaximum, *set);
    result.AddError(inner, 2, ResultCode::SegmentOverMaximumUse, *set);
    result.AddError(top, 3, name, 0, 0, 0, ResultCode::MandatoryElementMissing, std::nullopt, *set);
    result.AddError(inner, 4, pair, 1, 0, 2, ResultCode::ElementRepetitionsExceeded, "a^b", *set);
    result.AddError(inner, 5, pair + 1, 1, 0, 1, ResultCode::ElementTooShort, "", *set);
    std::vector<std::string> lines;
    for (const ErrorSet& error : result.Errors()) lines.push_back(Describe(error));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "103@1 e0 c0 r0 tag=N ",
                         "104@2 e0 c0 r0 tag=2000 loop=2000",
                         "105@3 e0 c0 r0 tag=HL loop=2000",
                         "11@4 e1 c1 r0 tag=N  etag=Name",
                         "21@5 e2 c1 r2 tag=HL etag=Pair loop=2000 data=a^b",
                         "14@6 e2 c1 r1 tag=HL etag=P1 loop=2000 data=",
                     }));
}

TEST(ValidationResultContexts, RefusedGroupsAndTransactionSets) {
    Segment definition;
    definition.S = Ordinals(8, 0);
    Separators separators;
    separators.DataElement = U'*';
    const std::string gs = "GS*PO*S*R*20261221*1200*1*X*004010";
    const std::string st = "ST*850*0001";
    ValidationSet result;
    EXPECT_FALSE(result.AddGroup(0, gs, definition, separators));
    EXPECT_FALSE(result.AddMessage(1, st, definition, separators, "850"));
    result.AddEnvelope(2, "ISA", definition, separators);
    EXPECT_TRUE(result.AddGroup(3, gs, definition, separators));
    EXPECT_FALSE(result.AddGroup(4, gs, definition, separators));
    EXPECT_TRUE(result.AddMessage(5, st, definition, separators, "850"));
    EXPECT_FALSE(result.AddMessage(6, st, definition, separators, "850"));
    std::vector<std::string> lines;
    for (const ErrorSet& error : result.Errors()) lines.push_back(Describe(error));
    EXPECT_EQ(lines, (std::vector<std::string>{"424@1 e0 c0 r0", "213@2 e0 c0 r0", "424@5 e0 c0 r0",
                                               "202@7 e0 c0 r0"}));
    // The first group and its transaction set stay open and in the tree.
    ASSERT_EQ(result.Envelopes().size(), 1u);
    ASSERT_EQ(result.Envelopes().front().Groups.size(), 1u);
    EXPECT_EQ(result.Group()->Header.Index, 3);
    EXPECT_EQ(result.Message()->Header.Index, 5);
    EXPECT_EQ(result.Group()->Messages.size(), 1u);
}

}  // namespace
}  // namespace x12::test
