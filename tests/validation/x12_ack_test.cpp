#include "validation/x12_ack.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "support/ack_support.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"

using namespace x12;
using x12::test::Replace;

namespace {

std::shared_ptr<test::MemoryMaps> OrderMaps() {
    test::TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}, {"Version"}});
    map.Segment(0, "BEG", "BEG", "1", {{"Purpose"}, {"Type"}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add("850", map.Json());
    return maps;
}

// ISA (index 1), GS (2), ST (3), BEG (4), SE (5), GE, IEA; ISA14 asks for a TA1.
std::string OneSet() {
    return Replace(test::Interchange({"ST*850*0001", "BEG*00*SA", "SE*3*0001"}), "*0*P*:~",
                   "*1*P*:~");
}

// Two transaction sets in the one group: ST at 3 and 6, SE at 5 and 8.
std::string TwoSets(const std::string& firstTrailer = "SE*3*0001") {
    return Replace(test::Interchange({"ST*850*0001", "BEG*00*SA", firstTrailer, "ST*850*0002",
                                      "BEG*00*SA", "SE*3*0002"}),
                   "GE*1*", "GE*2*");
}

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*RECEIVER       *ZZ*SENDER         *261221*0905*^*00501*"
    "000000001*0*P*:~";
const std::string kGs = "GS*FA*RECEIVER*SENDER*20261221*0905*1*X*005010X231A1~";
const std::string kTail = "GE*1*1~IEA*1*000000001~";

// An element-level finding as the element checks record it.
ErrorSet Finding(int32_t index, const std::string& tag, int32_t code, int32_t element,
                 std::optional<std::string> data, int32_t composite = 1, int32_t repetition = 0,
                 std::optional<std::string> etag = "353") {
    return ErrorSet(index, tag, std::nullopt, code, element, std::move(etag), repetition, composite,
                    std::move(data));
}

// The same finding on a composite element or one of its components.
ErrorSet InComposite(ErrorSet finding) {
    finding.InComposite = true;
    return finding;
}

// The text between the AK1 and the AK9 of the first group.
std::string Ak2Loops(const std::string& ack) {
    const size_t from = ack.find("~", ack.find("AK1*")) + 1;
    return ack.substr(from, ack.find("AK9*") - from);
}

std::string SegmentOf(const std::string& ack, const std::string& tag) {
    const size_t from = ack.find(tag + "*");
    if (from == std::string::npos) return "";
    return ack.substr(from, ack.find('~', from) - from);
}

}  // namespace

TEST(AckWriter, WholeTextOfAValidInterchange) {
    struct Case {
        const char* name;
        AckOptions options;
        std::string expected;
    };
    // TA102 and TA103 are the received ISA09 and ISA10.
    const std::string ta1 = "TA1*000000001*261221*1200*A*000~";
    const std::string gs997 = Replace(kGs, "005010X231A1", "004010");
    const std::string st999 = "ST*999*0001*005010X231A1~AK1*PO*1*004010~";
    const std::vector<Case> cases = {
        {"999", {}, kIsa + ta1 + kGs + st999 + "AK9*A*1*1*1~SE*4*0001~" + kTail},
        {"999 for valid sets",
         {.GenForValid = true},
         kIsa + ta1 + kGs + st999 + "AK2*850*0001~IK5*A~AK9*A*1*1*1~SE*6*0001~" + kTail},
        {"997",
         {.Gen997 = true},
         kIsa + ta1 + gs997 + "ST*997*0001~AK1*PO*1~AK9*A*1*1*1~SE*4*0001~" + kTail},
        {"997 for valid sets",
         {.Gen997 = true, .GenForValid = true},
         kIsa + ta1 + gs997 + "ST*997*0001~AK1*PO*1~AK2*850*0001~AK5*A~AK9*A*1*1*1~SE*6*0001~" +
             kTail},
        {"TA1 suppressed",
         {.SupressTa1 = true},
         kIsa + kGs + st999 + "AK9*A*1*1*1~SE*4*0001~" + kTail},
    };
    test::ValidationRun run(OneSet(), OrderMaps());
    ASSERT_TRUE(run.Set().Errors().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::FixedAck(run, c.options), c.expected);
    }
    // Absent options are all switches off.
    EXPECT_EQ(test::FixedAck(run, std::nullopt), cases[0].expected);
}

TEST(AckWriter, ClockIsReadOncePerAcknowledgment) {
    // A clock that passes midnight between two readings.
    int32_t readings = 0;
    X12Ack ack([&readings] {
        std::tm moment{};
        moment.tm_year = 2026 - 1900;
        moment.tm_mon = 11;
        moment.tm_mday = readings == 0 ? 31 : 1;
        moment.tm_hour = readings == 0 ? 23 : 0;
        moment.tm_min = readings++ == 0 ? 59 : 0;
        return moment;
    });
    test::ValidationRun run(OneSet(), OrderMaps());
    const std::string text = ack.Generate(run.Set(), &run.Separators(), std::nullopt);
    EXPECT_EQ(readings, 1);
    EXPECT_NE(text.find("*261231*2359*^*"), std::string::npos) << text;
    EXPECT_NE(text.find("*20261231*2359*1*X*"), std::string::npos) << text;
}

TEST(AckWriter, Isa11AndIsa12Agree) {
    struct Case {
        const char* isaVersion;
        const char* repetition;
        const char* written;
    };
    const Case cases[] = {
        {"00501", "^", "*^*00501*"},
        {"00401", "U", "*U*00401*"},
        {"00300", "U", "*U*00300*"},
        // No repetition separator under a later version: the received ISA was faulty already.
        {"00501", "U", "*U*00401*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.isaVersion) + c.repetition);
        test::ValidationRun run(test::Interchange({"ST*850*0001", "BEG*00*SA", "SE*3*0001"},
                                                  "004010", c.isaVersion, c.repetition),
                                OrderMaps());
        const std::string ack = test::FixedAck(run);
        EXPECT_EQ(ack.substr(81, 9), c.written) << ack;
    }
}

TEST(AckWriter, Ta1OnlyWhenAskedForExactlyOne) {
    for (const char* requested : {"0", "2", " "}) {
        SCOPED_TRACE(requested);
        test::ValidationRun run(
            Replace(OneSet(), "*1*P*:~", std::string("*") + requested + "*P*:~"), OrderMaps());
        EXPECT_EQ(test::FixedAck(run).find("TA1*"), std::string::npos);
    }
}

TEST(AckWriter, Ta1NoteFromInterchangeFindings) {
    struct Case {
        const char* name;
        std::string text;
        std::string ta1;
    };
    const std::vector<Case> cases = {
        // A received date that is no date cannot be copied: the moment of writing stands in.
        {"rejected: 014 is a reject code, 006 is not",
         Replace(Replace(OneSet(), "SENDER         ", "SENDER"), "261221", "26X221"),
         "TA1*000000001*261221*1200*R*014"},
        {"received time that is no time", Replace(OneSet(), "*1200*", "*12:0*"),
         "TA1*000000001*261221*0905*R*015"},
        {"accepted with errors", Replace(OneSet(), "SENDER         ", "SENDER"),
         "TA1*000000001*261221*1200*E*006"},
        {"the IEA's findings reach the TA1",
         Replace(OneSet(), "IEA*1*000000001", "IEA*1*000000002"),
         "TA1*000000001*261221*1200*E*001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ValidationRun run(c.text, OrderMaps());
        EXPECT_EQ(SegmentOf(test::FixedAck(run), "TA1"), c.ta1);
    }
}

TEST(AckWriter, Ak2LoopLayouts) {
    struct Case {
        const char* name;
        std::vector<ErrorSet> findings;
        std::string loops;
        int32_t segmentCount;
    };
    const std::string data150(150, 'x');
    const ErrorSet countMismatch(5, ResultCode::SegmentCountMismatch);
    const std::vector<Case> cases = {
        // IK302 counts from the ST (index 3), which is 1.
        {"element findings on one segment",
         {Finding(4, "BEG", 28, 1, "X1"), Finding(4, "BEG", 26, 2, std::nullopt)},
         "AK2*850*0001~IK3*BEG*2**8~IK4*1*353*6*X1~IK4*2*353*8~IK5*R*5~",
         9},
        {"element findings on two segments",
         {Finding(3, "ST", 28, 1, "X"), Finding(4, "B", 28, 1, "Y", 1, 0, "")},
         "AK2*850*0001~IK3*ST*1**8~IK4*1*353*6*X~IK3*B *2**8~IK4*1**6*Y~IK5*R*5~",
         10},
        {"segment finding beside element findings",
         {ErrorSet(4, "BEG", ResultCode::SegmentOverMaximumUse, "N9"),
          Finding(4, "BEG", 28, 1, "X")},
         "AK2*850*0001~IK3*BEG*2*N9*5~IK3*BEG*2**8~IK4*1*353*6*X~IK5*R*5~",
         9},
        {"loop identifiers longer than element 447 are left out",
         {ErrorSet(4, "BEG", ResultCode::SegmentOverMaximumUse, "2010AA"),
          ErrorSet(4, "BEG", ResultCode::SegmentOutOfSequence, "2010")},
         "AK2*850*0001~IK3*BEG*2**5~IK3*BEG*2*2010*7~IK5*R*5~",
         8},
        // Element, component, repetition; a composite always names its component.
        {"component and repetition",
         {InComposite(Finding(4, "BEG", 28, 1, "A", 2, 3)),
          InComposite(Finding(4, "BEG", 28, 2, "B", 1, 0)), Finding(4, "BEG", 28, 3, "C", 1, 2),
          Finding(4, "BEG", 28, 4, "D", 1, 1), InComposite(Finding(4, "BEG", 21, 5, "E", 0, 2))},
         "AK2*850*0001~IK3*BEG*2**8~IK4*1:2:3*353*6*A~IK4*2:1*353*6*B~IK4*3::2*353*6*C~"
         "IK4*4*353*6*D~IK4*5::2*353*12*E~IK5*R*5~",
         12},
        {"a composite's name is no element reference number",
         {InComposite(Finding(4, "BEG", 11, 1, std::nullopt, 0, 0, "C040")),
          Finding(4, "BEG", 28, 2, "X", 1, 0, "12345")},
         "AK2*850*0001~IK3*BEG*2**8~IK4*1**1~IK4*2**6*X~IK5*R*5~",
         9},
        {"data cut to 99 characters",
         {Finding(4, "BEG", 28, 1, data150)},
         "AK2*850*0001~IK3*BEG*2**8~IK4*1*353*6*" + data150.substr(0, 99) + "~IK5*R*5~",
         8},
        {"five set codes at most",
         {countMismatch, countMismatch, countMismatch, countMismatch, countMismatch, countMismatch,
          ErrorSet(5, ResultCode::TransactionSetControlNumberMismatch)},
         "AK2*850*0001~IK5*R*4*4*4*4*4~",
         6},
        {"four set codes beside segment errors",
         {ErrorSet(4, "BEG", ResultCode::SegmentOverMaximumUse, std::nullopt), countMismatch,
          countMismatch, countMismatch, countMismatch, countMismatch,
          ErrorSet(5, ResultCode::TransactionSetControlNumberMismatch)},
         "AK2*850*0001~IK3*BEG*2**5~IK5*R*4*4*4*4*5~",
         7},
        {"codes outside the ranges only open the loop",
         {ErrorSet(4, ResultCode::GroupNotSupported)},
         "AK2*850*0001~IK5*A~",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ValidationRun run(OneSet(), OrderMaps());
        for (const ErrorSet& finding : c.findings) run.Set().AddError(finding);
        const std::string ack = test::FixedAck(run);
        EXPECT_EQ(Ak2Loops(ack), c.loops);
        EXPECT_EQ(SegmentOf(ack, "SE"), "SE*" + std::to_string(c.segmentCount) + "*0001");
        // The same values in the 997's segments.
        std::string loops997 = c.loops;
        for (const char* tag : {"IK3*", "IK4*", "IK5*"}) {
            for (size_t at; (at = loops997.find(tag)) != std::string::npos;) {
                loops997.replace(at, 2, "AK");
            }
        }
        EXPECT_EQ(Ak2Loops(test::FixedAck(run, AckOptions{.Gen997 = true})), loops997);
    }
}

TEST(AckWriter, TransactionSetFindingsStayInTheirSet) {
    test::ValidationRun run(TwoSets("SE*3*0009"), OrderMaps());
    const std::string ack = test::FixedAck(run);
    EXPECT_EQ(Ak2Loops(ack), "AK2*850*0001~IK5*R*3~");
    EXPECT_EQ(SegmentOf(ack, "AK9"), "AK9*P*2*2*1");
    EXPECT_EQ(Ak2Loops(test::FixedAck(run, AckOptions{.GenForValid = true})),
              "AK2*850*0001~IK5*R*3~AK2*850*0002~IK5*A~");
}

TEST(AckWriter, Ak203FromTheReceivedVersion) {
    test::ValidationRun run(Replace(OneSet(), "ST*850*0001", "ST*850*0001*004010X1"), OrderMaps());
    EXPECT_EQ(SegmentOf(test::FixedAck(run, AckOptions{.GenForValid = true}), "AK2"),
              "AK2*850*0001*004010X1");
    EXPECT_EQ(
        SegmentOf(test::FixedAck(run, AckOptions{.Gen997 = true, .GenForValid = true}), "AK2"),
        "AK2*850*0001*004010X1");
}

TEST(AckWriter, Ak9FromTheGroupTrailerAndAcceptedSets) {
    struct Case {
        const char* name;
        std::string geCount;
        // Which of the two sets count as having parse errors.
        std::vector<bool> parseErrors;
        bool ak901p;
        std::string ak9;
    };
    const std::vector<Case> cases = {
        {"all accepted", "2", {false, false}, false, "AK9*A*2*2*2"},
        {"count written without its padding", " 02", {false, false}, false, "AK9*A*2*2*2"},
        {"count not a number", "X", {false, false}, false, "AK9*E*2*2*2*5"},
        {"count not a number, all accepted, partial switch",
         "X",
         {false, false},
         true,
         "AK9*E*2*2*2*5"},
        {"wrong count", "3", {false, false}, false, "AK9*E*3*2*2*5"},
        {"one rejected", "2", {true, false}, false, "AK9*P*2*2*1"},
        {"all rejected", "2", {true, true}, false, "AK9*R*2*2*0"},
        {"one rejected with trailer findings", "X", {false, true}, false, "AK9*E*2*2*1*5"},
        {"one rejected with trailer findings, partial switch",
         "X",
         {false, true},
         true,
         "AK9*P*2*2*1*5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ValidationRun run(Replace(TwoSets(), "GE*2*", "GE*" + c.geCount + "*"), OrderMaps());
        auto& messages = run.Set().Envelopes().front().Groups.front().Messages;
        for (size_t i = 0; i < messages.size(); ++i) messages[i].HasParseErrors = c.parseErrors[i];
        EXPECT_EQ(SegmentOf(test::FixedAck(run, AckOptions{.Ak901P = c.ak901p}), "AK9"), c.ak9);
    }
}

TEST(AckWriter, GroupsAndInterchangesWithoutContentAreLeftOut) {
    const std::string isa = OneSet().substr(0, OneSet().find("GS*"));
    const std::string group = "GS*PO*SENDER*RECEIVER*20261221*1200*7*X*004010~";
    const std::string set = "ST*850*0001~BEG*00*SA~SE*3*0001~";
    // An interchange without groups gives nothing at all, not even its TA1.
    test::ValidationRun empty(isa + "IEA*0*000000001~", OrderMaps());
    EXPECT_EQ(test::FixedAck(empty), "");
    // One whose only group is empty is answered without a functional acknowledgment.
    test::ValidationRun emptyGroup(isa + group + "GE*0*7~IEA*1*000000001~", OrderMaps());
    EXPECT_EQ(test::FixedAck(emptyGroup),
              kIsa + "TA1*000000001*261221*1200*A*000~IEA*0*000000001~");

    // An empty group beside a full one, which has a duplicate control number.
    test::ValidationRun mixed(
        isa + group + "GE*0*7~" + group + set + "GE*1*7~" + group + set + "GE*1*7~IEA*3*000000001~",
        OrderMaps());
    ASSERT_FALSE(test::InRange(mixed.Set(), 306, 306).empty());
    const std::string ack = test::FixedAck(mixed);
    EXPECT_EQ(SegmentOf(ack, "IEA"), "IEA*2*000000001");
    EXPECT_EQ(SegmentOf(ack, "AK1"), "AK1*PO*7*004010");
    // Each acknowledged group has its own control number.
    EXPECT_NE(ack.find("GE*1*1~GS*"), std::string::npos);
    EXPECT_NE(ack.find("GE*1*2~IEA*"), std::string::npos);
    // The duplicate group control number is no trailer finding of either group.
    const size_t first = ack.find("AK9*A*1*1*1~");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(ack.find("AK9*A*1*1*1~", first + 1), std::string::npos);
}

TEST(AckWriter, FindingWithoutAcknowledgmentCodeFails) {
    test::ValidationRun run(OneSet(), OrderMaps());
    ErrorSet unknown;
    unknown.Index = 4;
    unknown.Code = 99;
    run.Set().AddError(unknown);
    EXPECT_THROW(test::FixedAck(run), X12Exception);
}

TEST(AckWriter, SeparatorsOfTheReceivedInput) {
    const Separators separators{U'|', U'\n', U'>', std::nullopt};
    ValidationSet empty;
    EXPECT_EQ(X12Ack().Generate(empty, nullptr, std::nullopt), "");

    test::ValidationRun run(OneSet(), OrderMaps());
    EXPECT_THROW(X12Ack().Generate(run.Set(), nullptr, std::nullopt), ArgumentNullException);
    const std::string ack = X12Ack().Generate(run.Set(), &separators, std::nullopt);
    EXPECT_EQ(ack.substr(0, 4), "ISA|");
    EXPECT_NE(ack.find("|P|>\nTA1|"), std::string::npos);
    EXPECT_EQ(ack.substr(ack.size() - 5), "0001\n");
    EXPECT_EQ(ack.find('*'), std::string::npos);
}
