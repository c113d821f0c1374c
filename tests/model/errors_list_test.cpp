#include "model/errors_list.h"

#include <gtest/gtest.h>

#include <string>

#include "base/result_code.h"
#include "model/error_set.h"
#include "model/exceptions.h"

using namespace x12;

TEST(ErrorsList, HoldsEveryCodeOnce) {
    EXPECT_EQ(ErrorsList::Contexts().size(), 122u);
    EXPECT_EQ(ErrorsList::AckCodes().size(), 100u);
    EXPECT_EQ(ErrorsList::Contexts().count(209), 0u);
    EXPECT_EQ(ErrorsList::AckCodes().count(0), 0u);
    EXPECT_EQ(ErrorsList::AckCodes().count(501), 0u);
    // Every code with an acknowledgment code has a message too.
    for (const auto& [code, ack] : ErrorsList::AckCodes()) {
        EXPECT_NE(ErrorsList::Find(code), nullptr) << code;
    }
}

TEST(ErrorsList, TextsThatAreEasyToGetWrong) {
    struct Case {
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {0, "All good, rejoice!"},
        {611, "The input buffer is either null or its size is nill"},
        {627, "The output buffer is either null or its size is nill"},
        {616,
         "Mode must be any of: 1 - Parse, 2 - Parse and Validate, 3 - Parse and Validate and "
         "Acknowledge"},
        {502, "No connection to Quillmere API"},
        {36, "Parent has no children"},
        {40, "Parent and child IDs don't match"},
        {46, "ConditionalAny data element missing"},
        {306,
         "Group control number violates syntax (a duplicate group control number may have "
         "occurred)"},
        {424, "Invalid Interchange Content (e.g., Invalid GS segment)"},
        {423, "Improper (Premature) End-of-File (Transmission)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorsList::GetMessage(c.code), c.message) << c.code;
    EXPECT_EQ(ErrorsList::GetMessage(20), ErrorsList::GetMessage(47));
}

TEST(ErrorsList, SupportAddressStandsInItsMessages) {
    const std::string address = X12B_SUPPORT_ADDRESS;
    EXPECT_EQ(ErrorsList::GetMessage(501), "Unexpected error! Contact " + address +
                                               " and include a sample project/file to reproduce "
                                               "the issue");
    EXPECT_EQ(ErrorsList::GetMessage(503),
              "The model map configuration is invalid. Check the paths and the model file names "
              "are correct. Contact " +
                  address + " for assistance");
    for (int32_t code : {617, 618, 619, 624}) {
        EXPECT_NE(ErrorsList::GetMessage(code).find(" " + address + " "), std::string::npos)
            << code;
    }
}

TEST(ErrorsList, AcknowledgmentCodes) {
    struct Case {
        int32_t code;
        const char* ack;
    };
    const Case cases[] = {
        {401, "001"}, {427, "027"}, {428, "022"}, {429, "022"}, {430, "024"},
        {431, "024"}, {36, "6"},    {11, "1"},    {21, "12"},   {23, "I10"},
        {207, "7"},   {208, "23"},  {213, "18"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorsList::GetAckCode(c.code), c.ack) << c.code;
    EXPECT_THROW(ErrorsList::GetAckCode(0), X12Exception);
    EXPECT_THROW(ErrorsList::GetMessage(200), X12Exception);
    EXPECT_EQ(ErrorsList::Find(200), nullptr);
}

TEST(ErrorsList, LevelsAndAcknowledgmentRangesFollowTheirRules) {
    auto inRange = [](int32_t code, int32_t low, int32_t high) {
        return code >= low && code <= high;
    };
    for (const auto& [code, context] : ErrorsList::Contexts()) {
        int32_t level = 2;
        if (code <= 1 || inRange(code, 501, 637)) level = 0;
        if (code == 51) level = 3;
        if (code == 12 || code == 20 || code == 23 || code == 25 || inRange(code, 44, 50)) {
            level = 4;
        }
        EXPECT_EQ(context.Level, level) << code;

        const bool hasAck = inRange(code, 11, 51) || inRange(code, 101, 110) ||
                            inRange(code, 201, 208) || inRange(code, 210, 213) ||
                            inRange(code, 301, 306) || inRange(code, 401, 431);
        EXPECT_EQ(ErrorsList::AckCodes().count(code), hasAck ? 1u : 0u) << code;
        if (inRange(code, 401, 427)) {
            const std::string expected = std::to_string(code - 400);
            EXPECT_EQ(ErrorsList::GetAckCode(code),
                      std::string(3 - expected.size(), '0') + expected);
        }
        EXPECT_FALSE(context.Message.empty()) << code;
    }
}

TEST(ErrorSet, TagPadding) {
    struct Case {
        std::optional<std::string> tag;
        const char* padded;
    };
    const Case cases[] = {
        {std::nullopt, "  "},      {"", "  "},   {"N", "N "},
        {"\xC3\x89", "\xC3\x89 "}, {"N1", "N1"}, {"ISA", "ISA"},
    };
    for (const Case& c : cases) {
        const ErrorSet error(7, c.tag, 102, std::nullopt);
        EXPECT_EQ(error.Tag, c.padded);
        EXPECT_EQ(error.Index, 7);
        EXPECT_EQ(error.Message, "Segment not expected at this position");
        EXPECT_FALSE(error.LoopId.has_value());
    }
}

TEST(ErrorSet, ConstructorsWithoutTagRefuseSegmentCodes) {
    const char* refusal = "Can't be error code for segment or element";
    for (int32_t code : {10, 102, 199}) {
        try {
            ErrorSet error(1, code);
            FAIL() << code;
        } catch (const X12Exception& e) {
            EXPECT_STREQ(e.what(), refusal);
        }
        try {
            ErrorSet error(1, code, "text");
            FAIL() << code;
        } catch (const X12Exception& e) {
            EXPECT_STREQ(e.what(), refusal);
        }
    }
    // 200 passes the range test and then has no table entry.
    EXPECT_THROW(ErrorSet(1, 200), X12Exception);
    EXPECT_EQ(ErrorSet(1, ResultCode::TransactionSetNotSupported).Message,
              "Transaction set not supported");
}

TEST(ErrorSet, ExplicitMessageWinsOverTheTable) {
    const ErrorSet error(3, 503, "Map file not found");
    EXPECT_EQ(error.Message, "Map file not found");
    EXPECT_EQ(error.Code, ResultCode::ModelMapConfigurationInvalid);
    EXPECT_FALSE(error.Tag.has_value());

    const ErrorSet full(4, "N", "2000A", 15, 2, "I12", 1, 3, "ABC");
    EXPECT_EQ(full.Tag, "N ");
    EXPECT_EQ(full.LoopId, "2000A");
    EXPECT_EQ(full.ElementIndex, 2);
    EXPECT_EQ(full.ETag, "I12");
    EXPECT_EQ(full.RepetitionIndex, 1);
    EXPECT_EQ(full.CompositeIndex, 3);
    EXPECT_EQ(full.Data, "ABC");
    EXPECT_EQ(full.Message, "The length of data element is longer than the maximum");
}
