#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "model/model_client_api.h"
#include "support/http_stub.h"
#include "support/scratch_dir.h"
#include "x12bridge.h"

namespace x12 {
namespace {

using x12test::HttpStub;
using x12test::ScratchDir;
using x12test::StubResponse;

constexpr const char* Key = "Sec-Key-77q";

int32_t Call(int32_t (*function)(const uint8_t*, int32_t), const std::string& text) {
    return function(reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<int32_t>(text.size()));
}

// Parses the 850 sample in mode 1 with no output buffer: 1 means it was read in full.
int32_t ParseSample() {
    const std::string input =
        ScratchDir::Read(std::string(X12B_TEST_DATA) + "/x12/850_purchase_order.x12");
    int32_t total = 0;
    int32_t json = 0;
    return parse(reinterpret_cast<const uint8_t*>(input.data()), static_cast<int32_t>(input.size()),
                 X12B_MODE_PARSE, nullptr, 0, nullptr, 0, &total, &json);
}

class SourcesParse : public testing::Test {
  protected:
    void SetUp() override {
        _dir.Write("empty.json", "");
        std::filesystem::create_directory(_dir.Path("folder"));
        const std::string path = _dir.Path("x12.log");
        ASSERT_EQ(Call([](const uint8_t* p, int32_t n) { return init_logger(p, n, 4); }, path),
                  X12B_OK);
    }
    void TearDown() override {
        ModelClientApi::SetTimeout(std::chrono::seconds(60));
        ModelClientApi::SetMaxMapBytes(X12B_MAX_MAP_BYTES);
        clear_cache();
    }

    std::string Entry(int32_t type, const std::string& name, const std::string& location) const {
        return R"({"type":)" + std::to_string(type) + R"(,"name":")" + name + R"(","location":")" +
               location + R"("})";
    }

    ScratchDir _dir;
};

// Each source failure reaches the host as the code the reader records for its kind.
TEST_F(SourcesParse, SourceFailuresGiveTheirCodes) {
    const std::string maps = std::string(X12B_TEST_DATA) + "/maps";
    const std::string map = ScratchDir::Read(maps + "/850_004010.json");
    HttpStub stub([&](const std::string& target) {
        const std::string status = target.substr(1, target.find('/', 1) - 1);
        if (status == "hold") return StubResponse{200, map, "", true};
        if (status == "endless" || status == "declared") {
            StubResponse response{200, map};
            response.endless = status == "endless";
            if (!response.endless) response.declaredLength = "10737418240";
            return response;
        }
        return StubResponse{std::stoi(status), status == "200" ? map : ""};
    });
    struct Case {
        std::string key;
        std::string entry;
        std::string service;
        int32_t code;
        std::string logged;
    };
    const std::string dir = _dir.Path();
    // Room for the sample's map and not much more.
    ModelClientApi::SetMaxMapBytes(map.size() + 1000);
    _dir.Write("big.json", map + std::string(1001, ' '));
    ASSERT_EQ(::mkfifo(_dir.Path("fifo").c_str(), 0600), 0);
    const std::string tooLarge = "larger than " + std::to_string(map.size() + 1000) + " bytes";
    const Case cases[] = {
        {"", Entry(1, "850_004010.json", maps), "", X12B_BUFFER_TOO_SMALL, ""},
        {"", Entry(1, "none.json", dir), "", X12B_MAP_CONFIG_INVALID,
         "Could not find a part of the path '" + dir + "/none.json'."},
        {Key, Entry(1, "", dir), "200", X12B_MAP_CONFIG_INVALID, "Model file name  is missing."},
        {"", Entry(2, "empty.json", dir), "", X12B_MAP_CONFIG_INVALID,
         "Map type 2 is not supported."},
        {"", Entry(1, "folder", dir), "", X12B_UNEXPECTED_ERROR, "folder"},
        {"", Entry(1, "empty.json", dir), "", X12B_NO_MAP, "Format not found in Quillmere"},
        {"", "null", "", X12B_NO_MAP, "message=850."},
        {Key, Entry(1, "empty.json", dir), "200", X12B_BUFFER_TOO_SMALL, ""},
        {Key, "null", "204", X12B_NO_MAP, "message=850."},
        {Key, "null", "400", X12B_NO_MAP, "message=850"},
        {Key, "null", "401", X12B_NO_CONNECTION, "Invalid API key"},
        {Key, "null", "404", X12B_NO_CONNECTION, "HTTP code 404"},
        {Key, "null", "500", X12B_NO_MAP, "message=850."},
        {Key, "null", "endless", X12B_UNEXPECTED_ERROR, "online format service is " + tooLarge},
        {Key, "null", "declared", X12B_UNEXPECTED_ERROR, "online format service is " + tooLarge},
        {Key, Entry(1, "big.json", dir), "200", X12B_UNEXPECTED_ERROR,
         "file '" + dir + "/big.json' is " + tooLarge},
        {Key, Entry(1, "fifo", dir), "200", X12B_UNEXPECTED_ERROR, "Not a regular file"},
        {"", Entry(1, "zero", "/dev"), "", X12B_UNEXPECTED_ERROR, "'/dev/zero': Not a regular"},
        {Key, "null", "hold", X12B_UNEXPECTED_ERROR, ""},
        {Key, "null", "refused", X12B_NO_CONNECTION, ""},
    };
    for (const Case& c : cases) {
        const std::string endpoint =
            c.service == "refused"
                ? "http://127.0.0.1:" + std::to_string(x12test::RefusedPort()) + "/"
                : stub.BaseUrl() + c.service + "/";
        ModelClientApi::SetEndpoint(endpoint);
        ModelClientApi::SetTimeout(std::chrono::milliseconds(c.service == "hold" ? 200 : 10'000));
        const std::string config =
            R"({"default":")" + c.key + R"(","maps":{"850:004010":)" + c.entry + "}}";
        ASSERT_EQ(Call(set_map, config), X12B_OK) << config;

        const size_t logged = ScratchDir::Read(_dir.Path("x12.log")).size();
        testing::internal::CaptureStdout();
        EXPECT_EQ(ParseSample(), c.code) << c.service << " " << c.entry;
        testing::internal::GetCapturedStdout();
        // What this call logged: one line for a failure, nothing for a success.
        const std::string line = ScratchDir::Read(_dir.Path("x12.log")).substr(logged);
        if (c.code == X12B_BUFFER_TOO_SMALL) {
            EXPECT_EQ(line, "");
        } else {
            EXPECT_NE(line.find(c.logged), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        }
        EXPECT_EQ(line.find(Key), std::string::npos) << line;
    }
}

// Nothing is cached: every parse call downloads again, and a later set_map serves the next call.
TEST_F(SourcesParse, EveryCallFetchesAgain) {
    const std::string map = ScratchDir::Read(std::string(X12B_TEST_DATA) + "/maps/850_004010.json");
    HttpStub stub([&](const std::string&) { return StubResponse{200, map}; });
    ModelClientApi::SetEndpoint(stub.BaseUrl());
    ASSERT_EQ(Call(set_map, R"({"default":"one"})"), X12B_OK);
    EXPECT_EQ(ParseSample(), X12B_BUFFER_TOO_SMALL);
    EXPECT_EQ(ParseSample(), X12B_BUFFER_TOO_SMALL);
    ASSERT_EQ(Call(set_map, R"({"default":"two"})"), X12B_OK);
    EXPECT_EQ(ParseSample(), X12B_BUFFER_TOO_SMALL);
    const std::vector<std::string> targets = stub.Targets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_NE(targets[1].find("subscription-key=one"), std::string::npos);
    EXPECT_NE(targets[2].find("subscription-key=two"), std::string::npos);
    EXPECT_NE(targets[0].find("&version=004010&message=850&"), std::string::npos) << targets[0];

    EXPECT_EQ(clear_cache(), X12B_OK);
    EXPECT_EQ(ParseSample(), X12B_NO_MAP_CONFIG);
}

}  // namespace
}  // namespace x12
