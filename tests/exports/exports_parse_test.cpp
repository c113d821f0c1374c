#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exports/library_state.h"
#include "exports/parse_result.h"
#include "x12bridge.h"

using namespace x12;

namespace {

class NoMaps : public IModelClient {
  public:
    std::optional<std::string> GetFormat(std::string_view, std::string_view, std::string_view,
                                         std::string_view, std::string_view) const override {
        return std::nullopt;
    }
};

// Registers a model client for the test and drops it afterwards.
class ParseExport : public ::testing::Test {
  protected:
    void SetUp() override { State().modelsMap.store(std::make_shared<NoMaps>()); }
    void TearDown() override { State().modelsMap.store(nullptr); }

    static int32_t Parse(const std::string& input, int32_t mode, const std::string* config,
                         int32_t capacity = 0, int32_t* total = nullptr) {
        int32_t totalSize = -1;
        int32_t jsonSize = -1;
        const int32_t code = parse(
            reinterpret_cast<const uint8_t*>(input.data()), static_cast<int32_t>(input.size()),
            mode, config ? reinterpret_cast<const uint8_t*>(config->data()) : nullptr,
            config ? static_cast<int32_t>(config->size()) : 0, nullptr, capacity, &totalSize,
            &jsonSize);
        if (total != nullptr) *total = totalSize;
        return code;
    }
};

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*"
    "000000001*0*P*:~";

}  // namespace

TEST_F(ParseExport, ArgumentChecksInOrder) {
    const auto* in = reinterpret_cast<const uint8_t*>(kIsa.data());
    const int32_t length = static_cast<int32_t>(kIsa.size());
    int32_t total = 0;
    int32_t json = 0;
    struct Case {
        const uint8_t* input;
        int32_t length;
        int32_t mode;
        int32_t capacity;
        int32_t* total;
        int32_t* json;
        bool registered;
        int32_t code;
    };
    const Case cases[] = {
        {nullptr, length, 1, -1, nullptr, nullptr, false, X12B_NULL_INPUT},
        {in, 0, 1, -1, nullptr, nullptr, false, X12B_NULL_INPUT},
        {in, -5, 1, 0, &total, &json, true, X12B_NULL_INPUT},
        {in, length, 0, -1, nullptr, nullptr, false, X12B_NEGATIVE_CAPACITY},
        {in, length, 0, 0, nullptr, nullptr, false, X12B_NO_MAP_CONFIG},
        {in, length, 4, 0, nullptr, nullptr, false, X12B_NO_MAP_CONFIG},
        {in, length, 0, 0, nullptr, nullptr, true, X12B_BAD_MODE},
        {in, length, 4, 0, nullptr, nullptr, true, X12B_BAD_MODE},
        {in, length, -1, 0, &total, &json, true, X12B_BAD_MODE},
        {in, length, 1, 0, nullptr, &json, true, X12B_NULL_OUTPUT},
        {in, length, 1, 0, &total, nullptr, true, X12B_NULL_OUTPUT},
    };
    for (const Case& c : cases) {
        State().modelsMap.store(c.registered ? std::make_shared<NoMaps>() : nullptr);
        EXPECT_EQ(
            parse(c.input, c.length, c.mode, nullptr, 0, nullptr, c.capacity, c.total, c.json),
            c.code)
            << c.code << " mode " << c.mode;
    }
}

TEST_F(ParseExport, ConfigurationAndHeaderFailures) {
    const std::string nullText = "null";
    const std::string notJson = "{validate:}";
    const std::string wrongKind = "{\"validate\":{\"snip_level\":\"2\"}}";
    const std::string split = "{\"split\":{\"segment_id\":5}}";
    int32_t total = -1;
    EXPECT_EQ(Parse(kIsa, 1, &nullText, 0, &total), X12B_CONFIG_NULL);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(Parse(kIsa, 1, &notJson), X12B_UNEXPECTED_ERROR);
    EXPECT_EQ(Parse(kIsa, 1, &wrongKind), X12B_UNEXPECTED_ERROR);
    EXPECT_EQ(Parse(kIsa, 1, &split), X12B_UNEXPECTED_ERROR);
    EXPECT_EQ(Parse("GS*PO*A~", 1, nullptr), X12B_UNEXPECTED_ERROR);
    EXPECT_EQ(Parse("ISA*00~", 1, nullptr), X12B_UNEXPECTED_ERROR);
    // A configuration pointer with length 0 is no configuration.
    int32_t jsonSize = 0;
    EXPECT_NE(
        parse(reinterpret_cast<const uint8_t*>("GS~"), 3, 1,
              reinterpret_cast<const uint8_t*>(nullText.data()), 0, nullptr, 0, &total, &jsonSize),
        X12B_CONFIG_NULL);
}

TEST_F(ParseExport, FirstParseErrorIsTheAnswer) {
    int32_t total = -1;
    EXPECT_EQ(Parse(kIsa + "ZZ*1~", 1, nullptr, 0, &total), X12B_UNEXPECTED_SEGMENT);
    EXPECT_EQ(total, 0);
}

TEST(CopyResult, SizingProtocol) {
    const std::string json = "[{\"a\":1}]";
    const std::string validation = "{\"errors\":[]}";
    const int32_t whole = static_cast<int32_t>(json.size() + validation.size());
    uint8_t buffer[64];
    struct Case {
        bool withValidation;
        bool buffer;
        int32_t capacity;
        int32_t code;
    };
    const Case cases[] = {
        {false, false, 0, X12B_BUFFER_TOO_SMALL},
        {false, true, static_cast<int32_t>(json.size()) - 1, X12B_BUFFER_TOO_SMALL},
        {false, false, static_cast<int32_t>(json.size()), X12B_NULL_OUTPUT},
        {false, true, static_cast<int32_t>(json.size()), X12B_OK},
        {true, false, 0, X12B_BUFFER_TOO_SMALL},
        {true, true, whole - 1, X12B_BUFFER_TOO_SMALL},
        {true, false, whole, X12B_NULL_OUTPUT},
        {true, true, whole, X12B_OK},
        {true, true, 64, X12B_OK},
    };
    for (const Case& c : cases) {
        int32_t total = 0;
        int32_t jsonSize = 0;
        std::fill(std::begin(buffer), std::end(buffer), 0);
        const std::string second = c.withValidation ? validation : std::string();
        EXPECT_EQ(CopyResult(JsonOutput(json), second, c.withValidation,
                             c.buffer ? buffer : nullptr, c.capacity, &total, &jsonSize),
                  c.code);
        EXPECT_EQ(total, static_cast<int32_t>(json.size() + second.size()));
        EXPECT_EQ(jsonSize, c.withValidation ? static_cast<int32_t>(json.size()) : 0);
        if (c.code == X12B_OK) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(total)),
                      json + second);
        }
    }
}

TEST(CopyResult, TotalBeyondThirtyTwoBitsFails) {
    // Views over one real byte claim sizes that add up past the 32-bit limit; nothing is read.
    const char byte = 'x';
    const std::string_view half(&byte, static_cast<size_t>(INT32_MAX / 2 + 1));
    int32_t total = 0;
    int32_t jsonSize = 0;
    EXPECT_THROW(CopyResult(JsonOutput(half), half, true, nullptr, 0, &total, &jsonSize),
                 std::exception);
    EXPECT_EQ(total, 0);
}

TEST(FromMode, Flags) {
    EXPECT_EQ(FromMode(1), OperationMode::Json);
    EXPECT_EQ(static_cast<int32_t>(FromMode(2)), 3);
    EXPECT_EQ(static_cast<int32_t>(FromMode(3)), 7);
    for (int32_t mode : {0, 4, -1, 100}) EXPECT_EQ(FromMode(mode), OperationMode::Default);
}
