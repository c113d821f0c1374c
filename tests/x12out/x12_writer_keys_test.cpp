#include <gtest/gtest.h>

#include <string>

#include "model/exceptions.h"
#include "x12out/x12_writer.h"

using namespace x12;

namespace {

// Element separator, terminator, component and repetition separators.
const Separators Standard{U'*', U'~', U':', U'^'};

// The segment under test followed by a long one, so that its keys and values lie well inside
// the input, where the writer reads them in whole blocks, as in parse's output.
std::string Padded(const std::string& members) {
    return R"({"AB":{)" + members + R"(},"ZZ":{"E_1":")" + std::string(40, 'z') + R"("}})";
}

const std::string PaddingSegment = "ZZ*" + std::string(40, 'z') + "~";

// Both ways through the writer must agree; answers the first segment, or the failure.
std::string Written(const std::string& json) {
    try {
        X12Writer whole(json, Standard);
        std::string built = whole.WriteToEnd("");
        X12Writer bySegment(json, Standard);
        std::string merged;
        while (bySegment.Write()) merged += bySegment.SegmentText();
        EXPECT_EQ(built, merged) << json;
        if (built.size() < PaddingSegment.size() || !built.ends_with(PaddingSegment)) return built;
        return built.substr(0, built.size() - PaddingSegment.size());
    } catch (const JsonException& e) {
        return std::string("failed: ") + e.what();
    }
}

}  // namespace

TEST(WriterKeys, PositionsOfKeysInsideTheInput) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("E_1":"a","E_2":"b")", "AB*a*b~"},
        {R"("E_01":"a","E_03":"b")", "AB*a**b~"},
        {R"("E_9":"a","E_10":"b","E_12":"c")", "AB*********a*b**c~"},
        {R"("E_1":"a","E_100":"b")", "AB*a" + std::string(99, '*') + "b~"},
        {R"("E_ 2":"a","E_+3":"b")", "AB**a*b~"},
        {R"("ElementNameLonger_2":"a")", "AB**a~"},
        // Merge stops its slices at every '}', so this key reaches the writer in two parts.
        {R"("E}_1":"a","E_2":"b")", "AB*a*b~"},
        {R"("AnElementNameOfThirtyTwoBytes_1":"a")", "AB*a~"},
        {R"("ElementName_Two_1":"a")", "failed: Invalid element ElementName_Two_1"},
        {R"("ABCDEFGHIJKLMNO_X_1":"a")", "failed: Invalid element ABCDEFGHIJKLMNO_X_1"},
        {R"("ABCDEFGHIJKLMNOP_X_1":"a")", "failed: Invalid element ABCDEFGHIJKLMNOP_X_1"},
        {R"("A_B_1":"a")", "failed: Invalid element A_B_1"},
        {R"("_12":"a")", "failed: Invalid element _12"},
        {R"("E12":"a")", "failed: Invalid element E12"},
        {R"("E_":"a")", "failed: Invalid element E_"},
    };
    for (const auto& [members, expected] : cases) {
        EXPECT_EQ(Written(Padded(members)), expected) << members;
    }
    // Names around the block sizes the search reads them in, without a '_' or with one at
    // the edges of those blocks.
    for (size_t length : {15, 16, 17, 30, 31, 32, 33, 48, 49}) {
        const std::string name(length, 'N');
        EXPECT_EQ(Written(Padded(R"(")" + name + R"(_2":"a")")), "AB**a~") << length;
        for (size_t at : {size_t{1}, size_t{14}, size_t{15}, size_t{16}, length - 1}) {
            if (at >= length) continue;
            std::string key = name + "_2";
            key[at] = '_';
            EXPECT_EQ(Written(Padded(R"(")" + key + R"(":"a")")), "failed: Invalid element " + key)
                << key;
        }
    }
}

TEST(WriterKeys, SeparatorsInValuesInsideTheInput) {
    const std::string refused =
        "failed: Invalid JSON - the value of E_1 holds a separator, which "
        "X12 cannot escape";
    const std::pair<std::string, std::string> cases[] = {
        {R"("E_1":"*")", refused},
        {R"("E_1":"abcdefghijklmno~")", refused},
        {R"("E_1":"abcdefghijklmnop*")", refused},
        {R"("E_1":"abcdefghijklmnop")", "AB*abcdefghijklmnop~"},
        {R"("E_1":{"C_1":"a","C_2":"b:c"})",
         "failed: Invalid JSON - the value of C_2 holds a "
         "separator, which X12 cannot escape"},
        {R"("E_1":["a","b^c"])", refused},
        {R"("E_1":"a:b^c","E_2":{"C_1":"d^e"},"E_3":["f:g"])", "AB*a:b^c*d^e*f:g~"},
    };
    for (const auto& [members, expected] : cases) {
        EXPECT_EQ(Written(Padded(members)), expected) << members;
    }
}

// Segments in parse's form take the writer's inline paths, other shapes its full reading; a
// two-byte element separator sends everything through the full reading, which must give the
// same text once its separator is swapped back. The text after CD's terminator shows that the
// inline paths end with their segment.
TEST(WriterKeys, InlineAndFullReadingAgree) {
    const std::string shapes[] = {
        R"("E_1":"a","E_2":"b","E_5":"c")",
        R"("E_3":"a","E_1":"b")",
        R"("E_1":{"C_1":"a","C_2":"b"},"E_2":"c")",
        R"("E_1":{"C_3":"a","C_5":"b"},"E_3":{"C_1":"c"})",
        R"("E_1":{},"E_2":{"C_2":"a"})",
        R"("E_1":{"C_1":{"X_1":"a","X_3":"b"},"C_2":"c","C_4":"d"},"E_2":"e")",
        R"("E_1":{"C_1":"a","C_2":{}},"E_2":"b")",
        R"("E_1":{"C_1":["a","b"],"C_2":"c"},"E_2":"d")",
        R"("E_1":{"C_1":[{"X_2":"a"}],"C_3":"b"},"E_2":"c")",
        R"("E_1":[{"C_1":"a","C_2":"b"},{"C_2":"c"}],"E_2":{"C_1":"d"})",
        R"("E_1":["a",["b","c"],{"C_1":"d"}],"E_2":"e")",
        R"("E_1":5,"E_2":null,"E_3":{"C_1":true,"C_2":"a"})",
        R"("E_ 2":"a","E\u005f3":"b","E_4":{"C\u005f2":"c","C_+3":"d"})",
        R"("LongerElementNameOfThirtySix_1":{"LongerComponentNameOfThirty_2":"a"})",
    };
    Separators wide = Standard;
    wide.DataElement = U'\u00A7';
    auto build = [](const std::string& json, const Separators& separators) {
        std::string text = X12Writer(json, separators).WriteToEnd("");
        for (size_t at; (at = text.find("\xC2\xA7")) != std::string::npos;)
            text.replace(at, 2, "*");
        return text;
    };
    for (const std::string& members : shapes) {
        const std::string json =
            R"({"AB":{)" + members +
            R"(},"EF":{"E_1":{"C_3":"i"}},"CD":[{"E_1":"f"},["g",{"C_1":"h"}]],"ZZ":{"E_1":")" +
            std::string(40, 'z') + R"("}})";
        const std::string text = build(json, Standard);
        EXPECT_EQ(build(json, wide), text) << members;
        EXPECT_NE(text.find("~EF*::i~CD*f~^g:h" + PaddingSegment), std::string::npos) << text;
    }
}
