#include <gtest/gtest.h>

#include "model/control_map.h"
#include "model/exceptions.h"
#include "model/fset.h"

namespace x12 {
namespace {

TEST(ControlMap, TextHasTheStatedLengthAndContent) {
    EXPECT_EQ(ControlMap::Text().size(), 7510u);
    auto set = FSet::CreateInstance("X12");
    EXPECT_EQ(set->Terms->size(), 38u);
    EXPECT_EQ(set->Segments->size(), 5u);
    EXPECT_EQ(set->Elements->size(), 27u);
    EXPECT_EQ(set->Codes->size(), 18u);
    EXPECT_TRUE(set->Composites->empty());
    EXPECT_TRUE(set->Groups->empty());
    EXPECT_TRUE(set->Messages->empty());
    EXPECT_FALSE(set->Rules.has_value());
    EXPECT_EQ(set->OrdinalIndex, 44);
    EXPECT_EQ(set->Format, "X12");
}

TEST(ControlMap, TermsShareElementDefinitions) {
    auto set = FSet::CreateInstance("X12");
    struct Case {
        int32_t Ordinal;
        const char* Tag;
    };
    for (Case c : {Case{6, "I05"}, Case{8, "I05"}, Case{14, "I12"}, Case{20, "I12"},
                   Case{42, "I12"}, Case{32, "28"}, Case{38, "28"}}) {
        EXPECT_EQ(*set->GetElement(set->GetTerm(c.Ordinal).Id).Tag, c.Tag) << c.Ordinal;
    }
    const Term& isa = set->GetTerm(1);
    EXPECT_EQ(isa.U, u'M');
    EXPECT_EQ(isa.P, -1);
    EXPECT_FALSE(isa.D.has_value());
    EXPECT_EQ(set->GetTerm(19).U, u'O');
    EXPECT_EQ(*set->GetTerm(17).D, "ComponentElementSeparator_16");
    std::string_view notes = set->GetCodeSet(-1311635216);
    EXPECT_EQ(notes.size(), 1u + 32 * 4);
    EXPECT_TRUE(notes.starts_with(",000,001,") && notes.ends_with(",031,"));
    std::string_view types = set->GetCodeSet(993089498);
    EXPECT_EQ(types.size(), 1u + 262 * 3);
    EXPECT_TRUE(types.starts_with(",AA,AB,") && types.ends_with(",WR,WT,"));
}

TEST(ControlMap, CreateInstanceNeedsExactlyX12) {
    for (const char* format : {"x12", "", "EDIFACT"}) {
        try {
            FSet::CreateInstance(format);
            FAIL() << format;
        } catch (const X12Exception& e) {
            EXPECT_EQ(e.what(), "Can't load controls for format " + std::string(format) + ".");
        }
    }
}

// The control map is read once per process: what one call merges into its copy must not reach
// the next call's.
TEST(ControlMap, EachInstanceIsAnIndependentCopy) {
    auto first = FSet::CreateInstance("X12");
    first->Terms->try_emplace(1000, Term{});
    first->Terms->find(1)->second.D = "changed";
    first->Codes->find(-1311635216)->second.C = ",X,";
    first->Messages->Set("850", Message{});
    auto second = FSet::CreateInstance("X12");
    EXPECT_EQ(second->Terms->size(), 38u);
    EXPECT_FALSE(second->GetTerm(1).D.has_value());
    EXPECT_EQ(second->GetCodeSet(-1311635216).size(), 1u + 32 * 4);
    EXPECT_TRUE(second->Messages->empty());
}

TEST(ControlMap, ControlTablesFindEnvelopeTagsExactly) {
    auto set = FSet::CreateInstance("X12");
    struct Case {
        const char* Tag;
        bool Found;
        int32_t Ordinal;
    };
    for (Case c : {Case{"ISA", true, 1}, Case{"TA1", true, 19}, Case{"GS", true, 26},
                   Case{"GE", true, 36}, Case{"IEA", true, 40}, Case{"ST", false, -1},
                   Case{"SE", false, -1}, Case{"isa", false, -1}}) {
        int32_t ordinal = 0;
        EXPECT_EQ(set->TryGetFromControls(c.Tag, ordinal), c.Found) << c.Tag;
        EXPECT_EQ(ordinal, c.Ordinal) << c.Tag;
    }
    EXPECT_THROW(set->SetX12Headers(), X12Exception);
}

}  // namespace
}  // namespace x12
