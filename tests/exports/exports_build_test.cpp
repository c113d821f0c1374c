#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x12bridge.h"

namespace {

// One interchange in the parsed-data layout, with the given terminator and ISA11.
std::string Interchange(const std::string& terminator = "~", const std::string& isa11 = "^",
                        const std::string& control = "000000001") {
    return R"({"SegmentDelimiter":")" + terminator +
           R"(","DataElementDelimiter":"*","ISA":{"AuthorizationInformationQualifier_01":"00",)"
           R"("AuthorizationInformation_02":"          ","SecurityInformationQualifier_03":"00",)"
           R"("SecurityInformation_04":"          ","InterchangeIDQualifier_05":"ZZ",)"
           R"("InterchangeSenderID_06":"SENDER         ","InterchangeIDQualifier_07":"ZZ",)"
           R"("InterchangeReceiverID_08":"RECEIVER       ","InterchangeDate_09":"210101",)"
           R"("InterchangeTime_10":"1200","InterchangeControlStandardsIdentifier_11":")" +
           isa11 +
           R"(","InterchangeControlVersionNumber_12":"00501",)"
           R"("InterchangeControlNumber_13":")" +
           control +
           R"(","AcknowledgmentRequested_14":"0","UsageIndicator_15":"P",)"
           R"("ComponentElementSeparator_16":":"},"Groups":[{"GS":{"CodeIdentifyingFunctionalGroup_01":"HC",)"
           R"("GroupControlNumber_06":"1","VersionIdentifierCode_08":"005010X222A1"},)"
           R"("Transactions":[{"ST_TransactionSetHeader":{"TransactionSetIdentifierCode_01":"837",)"
           R"("TransactionSetControlNumber_02":"0001"},"Loop_1000A":{"NM1_SubmitterName":)"
           R"({"EntityIdentifierCode_01":"41","NameLastorOrganizationName_03":"ACME"}},)"
           R"("SE_TransactionSetTrailer":{"NumberofIncludedSegments_01":"3",)"
           R"("TransactionSetControlNumber_02":"0001"},"Model":"005010X222A1"}],)"
           R"("GE":{"NumberofTransactionSetsIncluded_01":"1","GroupControlNumber_02":"1"}}],)"
           R"("IEA":{"NumberofIncludedFunctionalGroups_01":"1","InterchangeControlNumber_02":")" +
           control + R"("}})";
}

std::vector<std::string> Segments(const std::string& terminator = "~",
                                  const std::string& control = "000000001") {
    return {
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*"
        "00501*" +
            control + "*0*P*:" + terminator,
        "GS*HC*****1**005010X222A1" + terminator,
        "ST*837*0001" + terminator,
        "NM1*41**ACME" + terminator,
        "SE*3*0001" + terminator,
        "GE*1*1" + terminator,
        "IEA*1*" + control + terminator};
}

std::string Joined(const std::vector<std::string>& segments, const std::string& suffix = "") {
    std::string text;
    for (const std::string& s : segments) text += s + suffix;
    return text;
}

const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

// Runs build with a buffer of the reported size; the code of the first failing call otherwise.
int32_t BuildText(const std::string& json, const char* suffix, std::string& text) {
    int32_t size = -1;
    int32_t code = build(Bytes(json), Length(json), suffix, nullptr, 0, &size);
    if (code != X12B_BUFFER_TOO_SMALL) return code;
    text.assign(static_cast<size_t>(size), '\0');
    return build(Bytes(json), Length(json), suffix, reinterpret_cast<uint8_t*>(text.data()), size,
                 &size);
}

// Runs a whole merge; the segments handed out, then the code that ended it.
std::vector<std::string> MergeSegments(const std::string& json, int32_t& code) {
    std::vector<std::string> segments;
    code = start_merge(Bytes(json), Length(json));
    while (code == X12B_OK) {
        int32_t length = -1;
        code = merge(&length);
        if (code != X12B_OK || length == 0) break;
        std::string segment(static_cast<size_t>(length), '\0');
        code = get_result(reinterpret_cast<uint8_t*>(segment.data()), length);
        segments.push_back(segment);
    }
    return segments;
}

}  // namespace

TEST(WriterExports, BuildArgumentChecks) {
    std::string json = "[" + Interchange() + "]";
    uint8_t out[8];
    int32_t size = 0;
    EXPECT_EQ(build(nullptr, 10, nullptr, out, 8, &size), X12B_NULL_INPUT);
    EXPECT_EQ(build(Bytes(json), 0, nullptr, out, 8, &size), X12B_NULL_INPUT);
    EXPECT_EQ(build(Bytes(json), Length(json), nullptr, out, -1, &size), X12B_NEGATIVE_CAPACITY);
    EXPECT_EQ(build(Bytes(json), Length(json), nullptr, out, 8, nullptr), X12B_NULL_OUTPUT);
}

TEST(WriterExports, BuildSizingProtocol) {
    std::string json = "[" + Interchange() + "]";
    std::string expected = Joined(Segments());
    int32_t size = -1;
    EXPECT_EQ(build(Bytes(json), Length(json), nullptr, nullptr, 0, &size), X12B_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, Length(expected));
    std::vector<uint8_t> out(expected.size() + 1, 0xAB);
    EXPECT_EQ(build(Bytes(json), Length(json), nullptr, out.data(), size - 1, &size),
              X12B_BUFFER_TOO_SMALL);
    EXPECT_EQ(build(Bytes(json), Length(json), nullptr, nullptr, size, &size), X12B_NULL_OUTPUT);
    EXPECT_EQ(build(Bytes(json), Length(json), nullptr, out.data(), size, &size), X12B_OK);
    EXPECT_EQ(std::string(out.begin(), out.end() - 1), expected);
    EXPECT_EQ(out.back(), 0xAB) << "no terminating zero";
}

TEST(WriterExports, BuildInterchanges) {
    const struct {
        const char* name;
        std::string json;
        const char* suffix;
        std::string x12;
    } cases[] = {
        {"array, no suffix", "[" + Interchange() + "]", nullptr, Joined(Segments())},
        {"single object", Interchange(), nullptr, Joined(Segments())},
        {"suffix after every segment", "[" + Interchange() + "]", "\r\n",
         Joined(Segments(), "\r\n")},
        {"byte-order mark", "\xEF\xBB\xBF[" + Interchange() + "]", "", Joined(Segments())},
        {"line feed terminator", "[" + Interchange("\\n") + "]", "\r\n",
         Joined(Segments("\n"), "\r\n")},
        {"pretty-printed", "[\n  " + Interchange() + "\n]\n", nullptr, Joined(Segments())},
        // The separators of the first interchange serve the whole input.
        {"two interchanges", "[" + Interchange() + "," + Interchange("!", "^", "000000002") + "]",
         nullptr, Joined(Segments()) + Joined(Segments("~", "000000002"))},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(BuildText(c.json, c.suffix, text), X12B_OK) << c.name;
        EXPECT_EQ(text, c.x12) << c.name;
        int32_t code = -1;
        std::vector<std::string> segments = MergeSegments(c.json, code);
        EXPECT_EQ(code, X12B_OK) << c.name;
        EXPECT_EQ(Joined(segments, c.suffix ? c.suffix : ""), c.x12) << c.name;
    }
}

TEST(WriterExports, VersionWithoutRepetitionSeparator) {
    // An ISA11 of "U" becomes the repetition separator but appears only as ISA11 itself.
    std::string text;
    ASSERT_EQ(BuildText(Interchange("~", "U"), nullptr, text), X12B_OK);
    std::vector<std::string> segments = Segments();
    segments[0].replace(segments[0].find("*^*"), 3, "*U*");
    EXPECT_EQ(text, Joined(segments));
}

TEST(WriterExports, BuildFailureCodes) {
    std::string valid = Interchange();
    std::string injected = valid;
    injected.replace(injected.find("ACME"), 4, "AC~ME");
    const struct {
        const char* name;
        std::string json;
        int32_t code;
    } cases[] = {
        {"head without SegmentDelimiter", R"({"DataElementDelimiter":"*","ISA":{}})",
         X12B_INVALID_JSON},
        {"not JSON", "ISA*00*", X12B_INVALID_JSON},
        {"invalid after the head", valid.substr(0, valid.size() - 3), X12B_INVALID_JSON},
        {"trailing text", valid + " IEA", X12B_INVALID_JSON},
        {"value holding the terminator", injected, X12B_INVALID_JSON},
        {"no segment at all",
         R"({"SegmentDelimiter":"~","DataElementDelimiter":"*","Model":["1","2","3","4","5","6",)"
         R"("7","8","9","10","^","12","13","14","15",":"]})",
         X12B_NO_RESULT},
    };
    for (const auto& c : cases) {
        int32_t size = -1;
        EXPECT_EQ(build(Bytes(c.json), Length(c.json), nullptr, nullptr, 0, &size), c.code)
            << c.name;
    }
}

TEST(WriterExports, MergeCallSequence) {
    std::string json = "[" + Interchange() + "]";
    int32_t length = -1;
    ASSERT_EQ(start_merge(Bytes(json), Length(json)), X12B_OK);
    ASSERT_EQ(merge(&length), X12B_OK);
    const std::string first = Segments()[0];
    ASSERT_EQ(length, Length(first));
    std::string segment(first.size(), '\0');
    auto* buffer = reinterpret_cast<uint8_t*>(segment.data());
    EXPECT_EQ(get_result(buffer, length - 1), X12B_RESULT_SIZE_MISMATCH);
    EXPECT_EQ(get_result(buffer, length), X12B_OK);
    EXPECT_EQ(segment, first);
    EXPECT_EQ(get_result(buffer, length), X12B_NO_RESULT);
    for (size_t i = 1; i < Segments().size(); ++i) {
        ASSERT_EQ(merge(&length), X12B_OK);
        segment.assign(static_cast<size_t>(length), '\0');
        ASSERT_EQ(get_result(reinterpret_cast<uint8_t*>(segment.data()), length), X12B_OK);
        EXPECT_EQ(segment, Segments()[i]);
    }
    EXPECT_EQ(merge(&length), X12B_OK);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(merge(&length), X12B_NO_MERGE);
}

TEST(WriterExports, MergeArgumentsAndFailures) {
    int32_t length = -1;
    std::string json = Interchange();
    EXPECT_EQ(start_merge(nullptr, 5), X12B_NULL_INPUT);
    EXPECT_EQ(start_merge(Bytes(json), 0), X12B_NULL_INPUT);

    // A failed start keeps the merge in progress.
    ASSERT_EQ(start_merge(Bytes(json), Length(json)), X12B_OK);
    std::string bad = R"({"ISA":{}})";
    EXPECT_EQ(start_merge(Bytes(bad), Length(bad)), X12B_INVALID_JSON);
    EXPECT_EQ(merge(nullptr), X12B_NULL_OUTPUT);
    ASSERT_EQ(merge(&length), X12B_OK);
    EXPECT_EQ(length, Length(Segments()[0]));

    // JSON that turns invalid after its head fails at the segment that meets the fault, and
    // again on every later call.
    std::string cut = json.substr(0, json.find(",\"Groups\"")) + ",\"Groups\":[{\"GS\":{\"A\":1}}";
    ASSERT_EQ(start_merge(Bytes(cut), Length(cut)), X12B_OK);
    ASSERT_EQ(merge(&length), X12B_OK);
    EXPECT_EQ(merge(&length), X12B_INVALID_JSON);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(merge(&length), X12B_INVALID_JSON);
}

TEST(WriterExports, MergeOfABlankSegmentAnswers624) {
    // A tag of one blank with a line feed as terminator trims to nothing.
    std::string json = Interchange("\\n");
    json.insert(json.find(",\"Groups\""), R"(," _Blank":{},"XX":{})");
    int32_t length = -1;
    ASSERT_EQ(start_merge(Bytes(json), Length(json)), X12B_OK);
    ASSERT_EQ(merge(&length), X12B_OK);
    EXPECT_EQ(merge(&length), X12B_NO_RESULT);
    uint8_t buffer[64];
    EXPECT_EQ(get_result(buffer, Length(Segments()[0])), X12B_NO_RESULT) << "result dropped";
    ASSERT_EQ(merge(&length), X12B_OK);
    EXPECT_EQ(length, 3);
    ASSERT_EQ(get_result(buffer, length), X12B_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "XX\n");
}
