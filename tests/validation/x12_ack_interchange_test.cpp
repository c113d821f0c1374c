#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "support/ack_support.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"

using namespace x12;
using x12::test::Replace;

namespace {

// Whole acknowledgments of faulty interchanges, at the fixed moment 2026-12-21 09:05. The
// interchanges ask for a TA1 and are read with the fixture 850 map unless a case says otherwise.

std::string Isa(const std::string& control, const std::string& sender = "SENDER         ") {
    return "ISA*00*          *00*          *ZZ*" + sender +
           "*ZZ*RECEIVER       *261221*1200*^*00501*" + control + "*1*P*:~";
}

std::string Gs(const std::string& control) {
    return "GS*PO*SENDER*RECEIVER*20261221*1200*" + control + "*X*004010~";
}

// One transaction set around the body segments, which are given with their terminators.
std::string Set(const std::string& control, const std::string& body) {
    const size_t segments = static_cast<size_t>(std::count(body.begin(), body.end(), '~')) + 2;
    return "ST*850*" + control + "~" + body + "SE*" + std::to_string(segments) + "*" + control +
           "~";
}

const std::string kOrder = "BEG*00*SA*PO1**20261221~PO1*1*1*EA*9.95~";

std::string Interchange(const std::string& sets, int32_t count = 1,
                        const std::string& control = "000000001") {
    return Isa(control) + Gs("1") + sets + "GE*" + std::to_string(count) + "*1~IEA*1*" + control +
           "~";
}

// The acknowledgment's envelope, where sender and receiver change places.
const std::string kAckIsa =
    "ISA*00*          *00*          *ZZ*RECEIVER       *ZZ*SENDER         *261221*0905*^*00501*";
std::string AckIsa(const std::string& control) { return kAckIsa + control + "*0*P*:~"; }
std::string AckGs(const std::string& control) {
    return "GS*FA*RECEIVER*SENDER*20261221*0905*" + control + "*X*005010X231A1~";
}
const std::string kAckSt = "ST*999*0001*005010X231A1~";

// HL loops whose identifier is longer than element 447 allows, at most two of them.
std::string HlMap() {
    test::TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"143"}, {"329"}});
    const int32_t loop = map.Loop(0, "2000A", "Loop2000A", "2");
    map.Segment(loop, "HL", "HL", "1", {{"628"}, {"734"}, {"735"}, {"736"}});
    map.Segment(0, "SE", "SE", "1", {{"96"}, {"329"}});
    return map.Json();
}

// The acknowledgment of an interchange with one group: the TA1's code and note, then the
// segments from the first AK2 (or AK9) through SE.
std::string OneGroup(const std::string& ta1, const std::string& body) {
    return AckIsa("000000001") + "TA1*000000001*261221*1200*" + ta1 + "~" + AckGs("1") + kAckSt +
           "AK1*PO*1*004010~" + body + "GE*1*1~IEA*1*000000001~";
}

struct Case {
    const char* name;
    std::string received;
    std::string ack;
    // Findings that no check of the received text makes.
    std::vector<ErrorSet> injected{};
    std::optional<ValidateOptions> options{};
    std::optional<std::string> map{};
};

ValidateOptions MaxErrors(int32_t count) {
    ValidateOptions options;
    options.MaxErrors = count;
    return options;
}

}  // namespace

TEST(AckInterchanges, WholeAcknowledgmentsOfFaultyInterchanges) {
    const std::string valid = Set("0001", kOrder);
    const std::vector<Case> cases = {
        {"two groups",
         Isa("000000001") + Gs("7") + valid + "GE*1*7~" + Gs("8") + valid +
             "GE*1*8~IEA*2*000000001~",
         AckIsa("000000001") + "TA1*000000001*261221*1200*A*000~" + AckGs("1") + kAckSt +
             "AK1*PO*7*004010~AK9*A*1*1*1~SE*4*0001~GE*1*1~" + AckGs("2") + kAckSt +
             "AK1*PO*8*004010~AK9*A*1*1*1~SE*4*0001~GE*1*2~IEA*2*000000001~"},
        {"two interchanges", Interchange(valid) + Interchange(valid, 1, "000000002"),
         AckIsa("000000001") + "TA1*000000001*261221*1200*A*000~" + AckGs("1") + kAckSt +
             "AK1*PO*1*004010~AK9*A*1*1*1~SE*4*0001~GE*1*1~IEA*1*000000001~" + AckIsa("000000002") +
             "TA1*000000002*261221*1200*A*000~" + AckGs("2") + kAckSt +
             "AK1*PO*1*004010~AK9*A*1*1*1~SE*4*0001~GE*1*2~IEA*1*000000002~"},
        // The copied ISA06 is padded to its fifteen characters.
        {"a short ISA06", Isa("000000001", "SENDER") + Gs("1") + valid + "GE*1*1~IEA*1*000000001~",
         OneGroup("E*006", "AK9*A*1*1*1~SE*4*0001~")},
        // IK301 names the loop's first segment; its identifier does not fit IK303.
        {"a loop over its maximum",
         Interchange(Set("0001", "HL*1**20*1~HL*2*1*22*0~HL*3*1*22*0~")),
         OneGroup("A*000", "AK2*850*0001~IK3*HL*4**4~IK5*R*5~AK9*R*1*1*0~SE*7*0001~"),
         {},
         std::nullopt,
         HlMap()},
        // In an element that does not repeat the repetition separator is part of a value too
        // long; the copy is left out: it holds the separator.
        {"a repetition separator in an element that does not repeat",
         Interchange(Set("0001", "BEG*00^01*SA*PO1**20261221~PO1*1*1*EA*9.95~")),
         OneGroup("A*000",
                  "AK2*850*0001~IK3*BEG*2**8~IK4*1*353*5~IK5*R*5~AK9*R*1*1*0~"
                  "SE*8*0001~")},
        {"a separator inside a bad value",
         Interchange(Set("0001", "BEG*00*SA*PO1**20261:21~PO1*1*1*EA*9.95~")),
         OneGroup("A*000", "AK2*850*0001~IK3*BEG*2**8~IK4*5*373*8~IK5*R*5~AK9*R*1*1*0~SE*8*0001~")},
        // The character in units 99 and 100 is left out whole.
        {"a multi-byte character at the IK404 limit",
         Interchange(Set("0001", kOrder + "PID*F****" + std::string(98, 'x') + "\xF0\x9F\x98\x80" +
                                     std::string(20, 'y') + "~")),
         OneGroup("A*000", "AK2*850*0001~IK3*PID*4*PID*8~IK4*5*352*5*" + std::string(98, 'x') +
                               "~IK5*R*5~AK9*R*1*1*0~SE*8*0001~")},
        // A composite names its component, the first one too.
        {"components of a composite",
         Interchange(Set("0001", kOrder + "PID*F****BLUE~MEA*PD*WT*1.25*L:X~")),
         OneGroup("A*000",
                  "AK2*850*0001~IK3*MEA*5*PID*8~IK4*4:1*355*4*L~IK4*4:2*1018*6*X~"
                  "IK5*R*5~AK9*R*1*1*0~SE*9*0001~")},
        {"a rejected and an accepted set in one group",
         Interchange(Set("0001", "PO1*1*1*EA*9.95~") + Set("0002", kOrder), 2),
         OneGroup("A*000", "AK2*850*0001~IK3*BEG*2**3~IK5*R*5~AK9*P*2*2*1~SE*7*0001~")},
        // The first set takes the list to its cap; the others are acknowledged, not accepted.
        {"MaxErrors 1 over three sets",
         Interchange(Set("0001", "BEG*00*SA*PO1**2026~PO1*1*1*EA*9.95~") + Set("0002", kOrder) +
                         Set("0003", kOrder),
                     3),
         OneGroup("A*000",
                  "AK2*850*0001~IK3*BEG*2**8~IK4*5*373*8*2026~IK4*5*373*4*2026~IK5*R*5~"
                  "AK2*850*0002~IK5*R~AK2*850*0003~IK5*R~AK9*R*3*3*0~SE*13*0001~"),
         {},
         MaxErrors(1)},
        // The interchange checks go on past the cap.
        {"MaxErrors 1 with a short ISA06",
         Isa("000000001", "SENDER") + Gs("1") +
             Set("0001", "BEG*00*SA*PO1**2026~PO1*1*1*EA*9.95~") + Set("0002", kOrder) +
             "GE*2*1~IEA*1*000000001~",
         OneGroup("E*006",
                  "AK2*850*0001~IK3*BEG*2**8~IK4*5*373*8*2026~IK4*5*373*4*2026~IK5*R*5~"
                  "AK2*850*0002~IK5*R~AK9*R*2*2*0~SE*11*0001~"),
         {},
         MaxErrors(1)},
        {"code 36",
         Interchange(Set("0001", "HL*1**20*1~")),
         OneGroup("A*000", "AK2*850*0001~IK3*HL*2**8~IK4*4*736*6*1~IK5*R*5~AK9*R*1*1*0~SE*8*0001~"),
         {},
         std::nullopt,
         HlMap()},
        {"207 and 208",
         Interchange(valid + valid, 2),
         OneGroup("A*000", "AK2*850*0001~IK5*R*7~AK2*850*0001~IK5*R*23~AK9*R*2*2*0~SE*8*0001~"),
         {ErrorSet(3, ResultCode::TransactionSetControlNumberInvalid)}},
        // The IEA's findings reach the TA1; the first one gives its note.
        {"401 and 421", Replace(Interchange(valid), "IEA*1*000000001", "IEA*2*000000009"),
         OneGroup("E*001", "AK9*A*1*1*1~SE*4*0001~")},
        {"421", Replace(Interchange(valid), "IEA*1*", "IEA*2*"),
         OneGroup("E*021", "AK9*A*1*1*1~SE*4*0001~")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ValidationRun run(
            c.received,
            c.map ? test::OneMap(*c.map) : std::shared_ptr<const IModelClient>(test::FixtureMaps()),
            c.options);
        for (const ErrorSet& finding : c.injected) run.Set().AddError(finding);
        const std::string ack = test::FixedAck(run);
        EXPECT_EQ(ack, c.ack);
        // The 997 of the same findings reads back as cleanly.
        test::FixedAck(run, AckOptions{.Gen997 = true});
        // Every acknowledgment ISA has its fixed width.
        EXPECT_EQ(ack.find("~"), 105u);
    }
}
