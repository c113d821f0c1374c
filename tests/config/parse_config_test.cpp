#include <gtest/gtest.h>

#include <string>

#include "config/parse_config.h"
#include "model/exceptions.h"

using namespace x12;

namespace {

ValidateOptions OptionsOf(const std::string& json) {
    const std::optional<ParseConfig> config = ParseConfig::Read(json);
    EXPECT_TRUE(config && config->Validate) << json;
    return *config->Validate->ToReadOptions().ValidateOptions;
}

}  // namespace

TEST(ParseConfig, NullAndEmptyDocuments) {
    EXPECT_FALSE(ParseConfig::Read("null").has_value());
    EXPECT_FALSE(ParseConfig::Read(" null \n").has_value());
    const std::optional<ParseConfig> empty = ParseConfig::Read("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->Split || empty->Validate || empty->Ack);
}

TEST(ParseConfig, ReadingFailures) {
    const char* cases[] = {
        "",
        "nul",
        "[]",
        "\"text\"",
        "12",
        "true",
        "{} {}",
        "null x",
        "{\"validate\":{\"max_errors\":\"5\"}}",
        "{\"validate\":{\"skip_seq_count\":null}}",
        "{\"validate\":{\"snip_level\":null}}",
        "{\"validate\":{\"snip_level\":1.0}}",
        "{\"validate\":{\"snip_level\":1e2}}",
        "{\"validate\":{\"snip_level\":2147483648}}",
        "{\"validate\":{\"snip_level\":18446744073709551615}}",
        "{\"validate\":{\"skip_hl_seq\":1}}",
        "{\"validate\":{\"regex\":5}}",
        "{\"validate\":{\"regex\":[\"a\"]}}",
        "{\"validate\":{\"date_format\":{}}}",
        "{\"validate\":true}",
        "{\"split\":\"ST\"}",
        "{\"ack\":[]}",
        "{\"ack\":{\"gen997\":\"true\"}}",
        "{\"validate\":{},}",
        "{/* note */}",
        "{\"validate\":{\"regex\":\"(\"}}",
    };
    // A pattern longer than a few kilobytes is refused, one of that length is not.
    const auto withPattern = [](size_t length) {
        return "{\"validate\":{\"regex\":\"" + std::string(length, 'a') + "\"}}";
    };
    EXPECT_NO_THROW(
        ParseConfig::Read(withPattern(RegexSyntax::kMaxPatternBytes))->Validate->ToReadOptions());
    try {
        ParseConfig::Read(withPattern(RegexSyntax::kMaxPatternBytes + 1))
            ->Validate->ToReadOptions();
        ADD_FAILURE() << "a long pattern was taken";
    } catch (const X12Exception& e) {
        EXPECT_NE(std::string(e.what()).find("longer than 4096 bytes"), std::string::npos);
    }
    for (const char* json : cases) {
        EXPECT_THROW(
            {
                std::optional<ParseConfig> config = ParseConfig::Read(json);
                if (config && config->Validate) config->Validate->ToReadOptions();
            },
            X12Exception)
            << json;
    }
}

TEST(ParseConfig, DepthLimit) {
    auto nested = [](int levels) {
        std::string json = "{\"x\":";
        for (int i = 1; i < levels; ++i) json += "[";
        json += "0";
        for (int i = 1; i < levels; ++i) json += "]";
        return json + "}";
    };
    EXPECT_NO_THROW(ParseConfig::Read(nested(64)));
    EXPECT_THROW(ParseConfig::Read(nested(65)), X12Exception);
}

TEST(ParseConfig, ValidateSection) {
    struct Case {
        const char* json;
        int32_t snipLevel;
        int32_t maxErrors;
    };
    const Case cases[] = {
        {"{\"validate\":{}}", 2, 100},
        {"{\"validate\":{\"snip_level\":5,\"max_errors\":0}}", 2, 100},
        {"{\"validate\":{\"snip_level\":1,\"max_errors\":1}}", 1, 1},
        {"{\"validate\":{\"snip_level\":4,\"max_errors\":-3}}", 4, 100},
        {"{\"validate\":{\"snip_level\":0}}", 2, 100},
        {"{\"validate\":{\"snip_level\":-0}}", 2, 100},
        {"{\"validate\":{\"snip_level\":3,\"snip_level\":1}}", 1, 100},
        {"{\"VALIDATE\":{\"SNIP_LEVEL\":3,\"Max_Errors\":7}}", 3, 7},
        {"{\"validate\":{\"sniplevel\":3,\"maxErrors\":7}}", 2, 100},
        {"{\"validate\":{\"snip_level\":3},\"validate\":{}}", 2, 100},
    };
    for (const Case& c : cases) {
        const ValidateOptions options = OptionsOf(c.json);
        EXPECT_EQ(options.SnipLevel, c.snipLevel) << c.json;
        EXPECT_EQ(options.MaxErrors, c.maxErrors) << c.json;
    }
}

TEST(ParseConfig, SwitchesFormatsAndPattern) {
    ValidateOptions options = OptionsOf(
        "{\"validate\":{\"SKIP_HL_SEQ\":true,\"skip_seq_count\":true,\"date_format\":\"yyMMdd\","
        "\"time_format\":\"\",\"regex\":\"^[A-Z]+$\",\"unknown\":{\"deep\":[1,{\"a\":null}]}}}");
    EXPECT_TRUE(options.SkipHlSeq);
    EXPECT_TRUE(options.SkipSeqCount);
    EXPECT_EQ(options.DateFormat, "yyMMdd");
    EXPECT_FALSE(options.TimeFormat.has_value());
    ASSERT_NE(options.Regex, nullptr);
    EXPECT_TRUE(options.Regex->IsValid("ABC"));
    EXPECT_FALSE(options.Regex->IsValid("AbC"));
    EXPECT_EQ(options.DecimalMark, U'.');
    EXPECT_FALSE(options.AckOptions.Gen997);

    options = OptionsOf("{\"validate\":{\"regex\":\"\",\"skiphlseq\":true,\"regex\":null}}");
    EXPECT_EQ(options.Regex, nullptr);
    EXPECT_FALSE(options.SkipHlSeq);
    options = OptionsOf("{\"validate\":{\"sk\xC4\xB1p_hl_seq\":true}}");
    EXPECT_FALSE(options.SkipHlSeq);
}

TEST(ParseConfig, SplitAndAckSections) {
    std::optional<ParseConfig> config = ParseConfig::Read("{\"split\":{\"segment_id\":\"CLM\"}}");
    ASSERT_TRUE(config && config->Split);
    EXPECT_EQ(config->Split->SegmentId, "CLM");
    EXPECT_EQ(config->Split->SegmentDepth, 0);
    EXPECT_FALSE(config->Split->LoopId.has_value());

    config = ParseConfig::Read(
        "{\"split\":{\"Segment_Id\":\"HL\",\"segment_depth\":2,\"loop_id\":\"2000A\"},"
        "\"split\":null,\"ack\":{\"gen997\":true,\"AK901_P\":true,\"gen_for_valid\":false,"
        "\"supress_ta1\":true}}");
    ASSERT_TRUE(config.has_value());
    EXPECT_FALSE(config->Split.has_value());
    ASSERT_TRUE(config->Ack.has_value());
    const AckOptions ack = config->Ack->ToAckOptions();
    EXPECT_TRUE(ack.Gen997);
    EXPECT_TRUE(ack.Ak901P);
    EXPECT_FALSE(ack.GenForValid);
    EXPECT_TRUE(ack.SupressTa1);
    EXPECT_FALSE(config->Validate.has_value());
}

TEST(RegexSyntax, RefusesAnEmptyPatternAndSearchesAnywhere) {
    EXPECT_THROW(RegexSyntax(""), ArgumentNullException);
    const RegexSyntax digits("[0-9]");
    EXPECT_TRUE(digits.IsValid("AB1"));
    EXPECT_FALSE(digits.IsValid("ABC"));
    EXPECT_TRUE(RegexSyntax("^\\p{L}+$").IsValid("\xC3\x89t\xC3\xA9"));
}

TEST(RegexSyntax, AllSearchesTogetherAreBounded) {
    // Backtracking that would take far longer than a second on this value.
    const RegexSyntax slow("^(a+)+$", std::chrono::milliseconds(50));
    EXPECT_TRUE(slow.IsValid("aaaa"));
    const std::string value = std::string(40, 'a') + "b";
    try {
        slow.IsValid(value);
        ADD_FAILURE() << "the search was not stopped";
    } catch (const X12Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Pattern matching of validate.regex took more than 50 ms in this call; "
                     "validation stops. Use a simpler pattern.");
    }
}
