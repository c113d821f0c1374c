#include <gtest/gtest.h>

#include <functional>

#include "model/exceptions.h"
#include "model/segment_helper.h"

namespace x12 {
namespace {

const Separators kSeparators{'+', U'~', U':', std::nullopt};

int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.Index, 7);
        return e.Code;
    }
    return 0;
}

TEST(SegmentHelperGetTag, TakesTheTextBeforeTheFirstSeparator) {
    EXPECT_EQ(SegmentHelper::GetTag("ST+850+0001", &kSeparators, 7), "ST");
    EXPECT_EQ(SegmentHelper::GetTag("SE", &kSeparators, 7), "SE");
    EXPECT_EQ(SegmentHelper::GetTag("+AB", &kSeparators, 7), "+AB");
    EXPECT_EQ(SegmentHelper::GetTag("", &kSeparators, 7), "");
    for (const char* text : {"ABCD", "AB:", "A~", "+ABC"}) {
        EXPECT_EQ(CodeOf([&] { SegmentHelper::GetTag(text, &kSeparators, 7); }), 431) << text;
    }
    const Separators noComponent{'+', U'~', std::nullopt, std::nullopt};
    const Separators noTerminator{'+', std::nullopt, U':', std::nullopt};
    const Separators* incomplete[] = {&noComponent, &noTerminator, nullptr};
    for (const Separators* separators : incomplete) {
        try {
            SegmentHelper::GetTag("ST+850", separators, 0);
            ADD_FAILURE();
        } catch (const X12Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid separators");
        }
    }
}

TEST(SegmentHelperGetMax, ReadsCountsAndRanges) {
    struct Case {
        std::optional<std::string_view> Text;
        int32_t Max;
    };
    for (Case c : {Case{">1", INT32_MAX}, Case{"12", 12}, Case{" 7\t", 7}, Case{"-3", -3},
                   Case{"+4", 4}, Case{"1..99", 99}, Case{"5.", 1}, Case{"abc", 1},
                   Case{std::nullopt, 1}, Case{"2147483648", 1}, Case{"1..2147483648", 1},
                   Case{"-2147483648", INT32_MIN}, Case{" >1", 1}, Case{"", 1}}) {
        EXPECT_EQ(SegmentHelper::GetMax(c.Text), c.Max) << c.Text.value_or("(absent)");
    }
}

TEST(SegmentHelperCodes, SearchAndMatchIgnoringCase) {
    EXPECT_EQ(SegmentHelper::GetSearchCode("85"), ",85,");
    EXPECT_TRUE(SegmentHelper::IsCodeMatch("il", ",85,IL,", ""));
    EXPECT_TRUE(SegmentHelper::IsCodeMatch("PE", ",85,", ",pe,"));
    EXPECT_FALSE(SegmentHelper::IsCodeMatch("8", ",85,", ""));
    EXPECT_FALSE(SegmentHelper::IsCodeMatch("85", "", ""));
    EXPECT_FALSE(SegmentHelper::IsCodeMatch("", ",85,", ""));
    EXPECT_TRUE(SegmentHelper::IsCodeMatch("", ",85,,", ""));
}

TEST(SegmentHelperBuildContext, ReadsIdentityFromStAndGs) {
    auto context = SegmentHelper::BuildContext("ST+837+0001+005010X222A1", std::nullopt,
                                               &kSeparators, 7, std::nullopt);
    EXPECT_EQ(context.Format, "X12");
    EXPECT_EQ(context.Version, "005010X222A1");
    EXPECT_EQ(context.BaseVersion, "005010");
    EXPECT_EQ(context.Release, "X222A1");
    EXPECT_EQ(context.Agency, "HIPAA");
    EXPECT_EQ(context.Message, "837");
    EXPECT_EQ(context.ControlNumber, "0001");
    EXPECT_FALSE(context.Model.has_value());
    EXPECT_EQ(context.GetId(), "837_005010X222A1HIPAAX12");

    auto fromGs = SegmentHelper::BuildContext(
        "ST+850+0001", std::string_view("GS+PO+S+R+20240101+1200+1+X+004010"), &kSeparators, 7,
        std::string("model"));
    EXPECT_EQ(fromGs.Version, "004010");
    EXPECT_EQ(fromGs.BaseVersion, "004010");
    EXPECT_FALSE(fromGs.Release.has_value());
    EXPECT_EQ(fromGs.Agency, "ASC");
    EXPECT_EQ(fromGs.Model, "model");
    EXPECT_EQ(fromGs.GetId(), "850_004010ASCX12");

    auto emptyControl = SegmentHelper::BuildContext("ST+850++004010VICS", std::nullopt,
                                                    &kSeparators, 7, std::nullopt);
    EXPECT_EQ(emptyControl.ControlNumber, "");
    EXPECT_EQ(emptyControl.GetId(), "850_004010VICSVICSX12");
}

TEST(SegmentHelperBuildContext, FailureCodes) {
    const std::string_view gs9 = "GS+PO+S+R+20240101+1200+1+X+004010";
    const std::string_view gs8 = "GS+PO+S+R+20240101+1200+1+X";
    struct Case {
        const char* St;
        std::optional<std::string_view> Gs;
        int32_t Code;
    };
    for (Case c : {Case{"ST+850", gs9, 210}, Case{"ST++0001", gs9, 210}, Case{"ST", gs9, 210},
                   Case{"ST+850+0001+", gs9, 211}, Case{"ST+850+0001", gs8, 211},
                   Case{"ST+850+0001", std::nullopt, 211}}) {
        EXPECT_EQ(
            CodeOf([&] { SegmentHelper::BuildContext(c.St, c.Gs, &kSeparators, 7, std::nullopt); }),
            c.Code)
            << c.St;
    }
    EXPECT_THROW(
        SegmentHelper::BuildContext("ST+850+1+004010", std::nullopt, nullptr, 7, std::nullopt),
        ArgumentNullException);
}

TEST(SegmentHelperGetAgency, FromTheReleasePart) {
    struct Case {
        std::optional<std::string_view> Version;
        const char* Agency;
    };
    for (Case c : {Case{"004010VICS", "VICS"}, Case{"004010UCS", "UCS"},
                   Case{"004010I20", "IAIABC"}, Case{"005010X222A1", "HIPAA"},
                   Case{"005010X306", "HIPAA"}, Case{"005010x222a1", "ASC"}, Case{"004010", "ASC"},
                   Case{"0040101", "ASC"}, Case{"00401", "ASC"}, Case{std::nullopt, "ASC"}}) {
        EXPECT_EQ(SegmentHelper::GetAgency(c.Version), c.Agency) << c.Version.value_or("-");
    }
}

TEST(SegmentHelperSortAllSequence, SeenChildrenComeFirst) {
    const std::vector<int32_t> starts{10, 20, 30};
    const std::vector<int32_t> children{1, 2, 3};
    std::vector<int32_t> scratch;
    struct Case {
        std::vector<int32_t> Seen;
        std::vector<int32_t> Expected;
        bool SameArray;
    };
    const Case cases[] = {
        {{}, {1, 2, 3}, true},    {{10, 30}, {1, 2, 3}, true},  {{30, 10}, {3, 1, 2}, false},
        {{99}, {1, 2, 3}, false}, {{20, 99}, {2, 1, 3}, false},
    };
    for (const Case& c : cases) {
        auto sorted = SegmentHelper::SortAllSequence(starts, children, c.Seen, scratch);
        EXPECT_EQ(std::vector<int32_t>(sorted.begin(), sorted.end()), c.Expected);
        EXPECT_EQ(sorted.data() == children.data(), c.SameArray);
    }
}

TEST(SegmentHelperSortAllSequence, PositionPastTheChildrenFails) {
    std::vector<int32_t> scratch;
    const std::vector<int32_t> starts{10, 20, 30};
    const std::vector<int32_t> children{1, 2};
    const std::vector<int32_t> seen{30, 10};
    EXPECT_THROW(SegmentHelper::SortAllSequence(starts, children, seen, scratch), X12Exception);
}

TEST(SegmentHelperSortAllSequence, LargeGroupsBeyondStackStorage) {
    std::vector<int32_t> starts, children, seen{1000 + 199, 1000};
    for (int32_t i = 0; i < 200; ++i) {
        starts.push_back(1000 + i);
        children.push_back(i);
    }
    std::vector<int32_t> scratch;
    auto sorted = SegmentHelper::SortAllSequence(starts, children, seen, scratch);
    ASSERT_EQ(sorted.size(), 200u);
    EXPECT_EQ(sorted[0], 199);
    EXPECT_EQ(sorted[1], 0);
    EXPECT_EQ(sorted[2], 1);
    EXPECT_EQ(sorted[199], 198);
}

}  // namespace
}  // namespace x12
