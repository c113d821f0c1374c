#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/logger.h"
#include "exports/export_guard.h"
#include "exports/library_state.h"
#include "model/exceptions.h"
#include "model/model_client_api.h"
#include "support/http_stub.h"
#include "support/scratch_dir.h"
#include "x12bridge.h"

namespace x12 {
namespace {

using x12test::HttpStub;
using x12test::StubResponse;

constexpr const char* Key = "Sec-Key-77q";

enum class Outcome { Body, None, InvalidData, HttpRequest, General };

struct Result {
    Outcome outcome;
    std::string text;  // the body, or the failure's message
};

Result Fetch(const ModelClientApi& client, const std::string& version = "004010") {
    try {
        std::optional<std::string> body = client.GetFormat("X12", "X", version, "850", "");
        return body ? Result{Outcome::Body, *body} : Result{Outcome::None, ""};
    } catch (const InvalidDataException& e) {
        return {Outcome::InvalidData, e.what()};
    } catch (const HttpRequestException& e) {
        return {Outcome::HttpRequest, e.what()};
    } catch (const std::exception& e) {
        return {Outcome::General, e.what()};
    }
}

class SourcesOnline : public testing::Test {
  protected:
    void TearDown() override {
        ModelClientApi::SetTimeout(std::chrono::seconds(60));
        ModelClientApi::SetMaxMapBytes(X12B_MAX_MAP_BYTES);
        shutdown_logger();
    }
};

TEST_F(SourcesOnline, StatusesGiveTheirResultsAndNeverShowTheKey) {
    x12test::ScratchDir dir;
    const std::string logPath = dir.Path("x12.log");
    ASSERT_EQ(init_logger(reinterpret_cast<const uint8_t*>(logPath.data()),
                          static_cast<int32_t>(logPath.size()), 1),
              X12B_OK);

    struct Case {
        std::string path;
        StubResponse response;
        Outcome outcome;
        std::string text;
        std::string stdoutText;
    };
    const std::string notFound =
        "Format not found in Quillmere for format=X12 agency=X version=004010 message=850";
    const Case cases[] = {
        {"/200", {200, "{\"Messages\":{}}"}, Outcome::Body, "{\"Messages\":{}}", ""},
        {"/204", {204, ""}, Outcome::Body, "", ""},
        {"/400", {400, "no"}, Outcome::InvalidData, notFound, "BadRequest\n"},
        {"/401", {401, ""}, Outcome::HttpRequest, "Invalid API key", "Unauthorized\n"},
        {"/403",
         {403, ""},
         Outcome::HttpRequest,
         "Can't connect to Quillmere API. HTTP code 403",
         "Forbidden\n"},
        {"/404",
         {404, ""},
         Outcome::HttpRequest,
         "Can't connect to Quillmere API. HTTP code 404",
         "NotFound\n"},
        {"/499",
         {499, ""},
         Outcome::HttpRequest,
         "Can't connect to Quillmere API. HTTP code 499",
         "499\n"},
        {"/500", {500, "down"}, Outcome::None, "", "InternalServerError\n"},
        {"/503", {503, ""}, Outcome::None, "", "ServiceUnavailable\n"},
        {"/moved", {302, "", "/200"}, Outcome::Body, "{\"Messages\":{}}", ""},
        {"/scheme", {302, "", "ftp://127.0.0.1/"}, Outcome::HttpRequest, "", ""},
    };
    for (const Case& c : cases) {
        HttpStub stub([&](const std::string& target) {
            for (const Case& other : cases) {
                if (target.rfind(other.path + "/", 0) == 0) return other.response;
            }
            return StubResponse{200, "{\"Messages\":{}}"};
        });
        ModelClientApi::SetEndpoint(stub.BaseUrl() + c.path.substr(1) + "/");
        const ModelClientApi client(Key);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Result result = Fetch(client);
        if (result.outcome != Outcome::Body && result.outcome != Outcome::None) {
            LogFailure(result.text);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(result.outcome, c.outcome) << c.path << ": " << result.text;
        if (!c.text.empty() || c.outcome == Outcome::Body) {
            EXPECT_EQ(result.text, c.text) << c.path;
        }
        EXPECT_EQ(out, c.stdoutText) << c.path;
        EXPECT_EQ(result.text.find(Key), std::string::npos) << c.path;
        EXPECT_EQ(err.find(Key), std::string::npos) << c.path;
        ASSERT_FALSE(stub.Targets().empty()) << c.path;
        EXPECT_NE(stub.Targets().front().find(std::string("subscription-key=") + Key),
                  std::string::npos);
    }
    const std::string log = x12test::ScratchDir::Read(logPath);
    EXPECT_NE(log.find("Invalid API key"), std::string::npos);
    EXPECT_EQ(log.find(Key), std::string::npos);
}

TEST_F(SourcesOnline, RequestCarriesTheKeysInOrderWithEveryValueEncoded) {
    HttpStub stub([](const std::string&) { return StubResponse{200, "{}"}; });
    ModelClientApi::SetEndpoint(stub.BaseUrl());
    const ModelClientApi client("k&y=1 /é");
    EXPECT_EQ(Fetch(client, "00 50&message=999=é~-._").outcome, Outcome::Body);
    ASSERT_EQ(stub.Targets().size(), 1u);
    EXPECT_EQ(stub.Targets()[0],
              "/aot/v1/format?format=X12&agency=X&version=00%2050%26message%3D999%3D%C3%A9~-._"
              "&message=850&subscription-key=k%26y%3D1%20%2F%C3%A9");
}

TEST_F(SourcesOnline, TransportFailureAndTimeOutAreDifferentKinds) {
    ModelClientApi::SetEndpoint("http://127.0.0.1:" + std::to_string(x12test::RefusedPort()) + "/");
    const ModelClientApi refused(Key);
    testing::internal::CaptureStdout();
    const Result failed = Fetch(refused);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(failed.outcome, Outcome::HttpRequest) << failed.text;
    EXPECT_FALSE(failed.text.empty());
    EXPECT_EQ(failed.text.find(Key), std::string::npos);

    HttpStub stub([](const std::string&) { return StubResponse{200, "{}", "", true}; });
    ModelClientApi::SetEndpoint(stub.BaseUrl());
    ModelClientApi::SetTimeout(std::chrono::milliseconds(200));
    const ModelClientApi stalled(Key);
    const Result timedOut = Fetch(stalled);
    EXPECT_EQ(timedOut.outcome, Outcome::General) << timedOut.text;
    EXPECT_EQ(timedOut.text.find(Key), std::string::npos);
}

// A map over the limit is a general failure (not a transport one) whether the answer declares
// its length or never ends; a declared length is refused before the body, which here is too
// short for its declaration and would otherwise end as a broken transfer.
TEST_F(SourcesOnline, DownloadsAreCutOffAtTheMapLimit) {
    ModelClientApi::SetMaxMapBytes(4096);
    ModelClientApi::SetTimeout(std::chrono::seconds(20));
    const std::string tooLarge =
        "The map from the online format service is larger than 4096 bytes.";
    StubResponse endless{200, std::string(1000, 'x')};
    endless.endless = true;
    StubResponse declared{200, "{}"};
    declared.declaredLength = "10737418240";
    StubResponse declaredEndless = endless;
    declaredEndless.declaredLength = "10737418240";
    struct Case {
        const char* name;
        StubResponse response;
        Outcome outcome;
        std::string text;
    };
    const Case cases[] = {
        {"endless body", endless, Outcome::General, tooLarge},
        {"declared length", declared, Outcome::General, tooLarge},
        {"declared length, endless body", declaredEndless, Outcome::General, tooLarge},
        {"one byte over", {200, std::string(4097, 'x')}, Outcome::General, tooLarge},
        {"at the limit", {200, std::string(4096, 'x')}, Outcome::Body, std::string(4096, 'x')},
    };
    for (const Case& c : cases) {
        HttpStub stub([&](const std::string&) { return c.response; });
        ModelClientApi::SetEndpoint(stub.BaseUrl());
        const ModelClientApi client(Key);
        const Result result = Fetch(client);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.text;
        EXPECT_EQ(result.text, c.text) << c.name;
    }
}

// A download keeps the model client and HTTP client it took while another thread replaces and
// drops them.
TEST_F(SourcesOnline, RunningDownloadSurvivesSetMapAndClearCache) {
    HttpStub stub([](const std::string& target) {
        const bool first = target.find("key-one") != std::string::npos;
        return StubResponse{200, first ? "first" : "second", "", first};
    });
    ModelClientApi::SetEndpoint(stub.BaseUrl());
    const std::string one = R"({"default":"key-one"})";
    const std::string two = R"({"default":"key-two"})";
    ASSERT_EQ(
        set_map(reinterpret_cast<const uint8_t*>(one.data()), static_cast<int32_t>(one.size())),
        X12B_OK);

    std::shared_ptr<const IModelClient> taken = State().modelsMap.load();
    ASSERT_TRUE(taken);
    std::optional<std::string> downloaded;
    std::thread download([&] { downloaded = taken->GetFormat("X12", "X", "004010", "850", ""); });
    ASSERT_TRUE(stub.WaitForRequests(1, std::chrono::seconds(10)));

    EXPECT_EQ(
        set_map(reinterpret_cast<const uint8_t*>(two.data()), static_cast<int32_t>(two.size())),
        X12B_OK);
    EXPECT_EQ(clear_cache(), X12B_OK);
    EXPECT_FALSE(State().modelsMap.load());
    taken.reset();
    stub.Release();
    download.join();
    EXPECT_EQ(downloaded, "first");

    ASSERT_EQ(
        set_map(reinterpret_cast<const uint8_t*>(two.data()), static_cast<int32_t>(two.size())),
        X12B_OK);
    EXPECT_EQ(State().modelsMap.load()->GetFormat("X12", "X", "004010", "850", ""), "second");
    EXPECT_EQ(clear_cache(), X12B_OK);
}

}  // namespace
}  // namespace x12
