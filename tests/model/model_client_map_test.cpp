#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <typeinfo>

#include "model/exceptions.h"
#include "model/model_client_api.h"
#include "model/model_client_map.h"
#include "model/template_resolver.h"
#include "support/http_stub.h"
#include "support/scratch_dir.h"

namespace x12 {
namespace {

using x12test::ScratchDir;

TemplateResolver ReadConfig(const std::string& json) {
    std::optional<TemplateResolver> resolver = TemplateResolver::Read(json);
    EXPECT_TRUE(resolver.has_value()) << json;
    return resolver ? std::move(*resolver) : TemplateResolver();
}

// The entry that a transaction set and version would be looked up under, or null.
const std::optional<TemplateMap>* Entry(const TemplateResolver& resolver, const std::string& key) {
    return resolver.Maps ? resolver.Maps->Find(key) : nullptr;
}

TEST(SourcesConfig, ReadsEntriesWithPropertyNamesInAnyCase) {
    const TemplateResolver resolver = ReadConfig(
        R"({"DEFAULT":"key","Maps":{"850:004010":{"TYPE":1,"Name":"850.json","lOcAtIoN":"/data/maps"}}})");
    EXPECT_EQ(resolver.Default, "key");
    const auto* entry = Entry(resolver, "850:004010");
    ASSERT_TRUE(entry != nullptr && entry->has_value());
    EXPECT_EQ((*entry)->Type, 1);
    EXPECT_EQ((*entry)->Name, "850.json");
    EXPECT_EQ((*entry)->Location, "/data/maps");
}

TEST(SourcesConfig, MissingAndUnknownPropertiesKeepDefaults) {
    const TemplateResolver empty = ReadConfig(" {} \n");
    EXPECT_FALSE(empty.Default.has_value());
    EXPECT_FALSE(empty.Maps.has_value());

    const TemplateResolver resolver = ReadConfig(
        R"({"x":{"y":[1,{"maps":null}],"default":"no"},"maps":{"a:1":{"extra":[{"type":"s"}]}},"z":true})");
    EXPECT_FALSE(resolver.Default.has_value());
    const auto* entry = Entry(resolver, "a:1");
    ASSERT_TRUE(entry != nullptr && entry->has_value());
    EXPECT_EQ((*entry)->Type, 0);
    EXPECT_FALSE((*entry)->Name.has_value());
    EXPECT_FALSE((*entry)->Location.has_value());
}

TEST(SourcesConfig, LaterValuesWinAndKeysAreLowerCased) {
    struct Case {
        const char* json;
        const char* key;
        int32_t type;
    };
    const Case cases[] = {
        {R"({"maps":{"850:1":{"type":1},"850:1":{"type":2}}})", "850:1", 2},
        {R"({"maps":{"850:005010X222A1":{"type":1},"850:005010x222a1":{"type":3}}})",
         "850:005010x222a1", 3},
        {R"({"maps":{"850:005010x222a1":{"type":3},"850:005010X222A1":{"type":1}}})",
         "850:005010x222a1", 1},
        {R"({"maps":{"ÄB:1":{"type":4}}})", "äb:1", 4},
        {R"({"maps":{"x:1":{"type":1}},"MAPS":{"y:1":{"type":5}}})", "y:1", 5},
    };
    for (const Case& c : cases) {
        const TemplateResolver resolver = ReadConfig(c.json);
        const auto* entry = Entry(resolver, c.key);
        ASSERT_TRUE(entry != nullptr && entry->has_value()) << c.json;
        EXPECT_EQ((*entry)->Type, c.type) << c.json;
        EXPECT_EQ(resolver.Maps->size(), 1u) << c.json;
    }

    const TemplateResolver twice =
        ReadConfig(R"({"default":"a","default":"b","maps":{},"maps":null})");
    EXPECT_EQ(twice.Default, "b");
    EXPECT_FALSE(twice.Maps.has_value());
}

TEST(SourcesConfig, NullDocumentAndNullEntry) {
    EXPECT_FALSE(TemplateResolver::Read("null").has_value());
    EXPECT_FALSE(TemplateResolver::Read(" null\r\n").has_value());

    const TemplateResolver resolver = ReadConfig(R"({"default":null,"maps":{"850:004010":null}})");
    EXPECT_FALSE(resolver.Default.has_value());
    const auto* entry = Entry(resolver, "850:004010");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->has_value());
    EXPECT_FALSE(resolver.GetFormat("X12", "004010", "850", "").has_value());
}

TEST(SourcesConfig, UnreadableConfigurations) {
    const std::string tooDeep = R"({"x":)" + std::string(64, '[') + std::string(64, ']') + "}";
    const std::string deepest = R"({"x":)" + std::string(63, '[') + std::string(63, ']') + "}";
    EXPECT_NO_THROW(TemplateResolver::Read(deepest));

    const std::string cases[] = {
        R"({"maps":{"a:1":{"type":"1"}}})",
        R"({"maps":{"a:1":{"type":1.0}}})",
        R"({"maps":{"a:1":{"type":1e2}}})",
        R"({"maps":{"a:1":{"type":null}}})",
        R"({"maps":{"a:1":{"type":true}}})",
        R"({"maps":{"a:1":{"type":2147483648}}})",
        R"({"maps":{"a:1":{"type":-2147483649}}})",
        R"({"maps":{"a:1":{"type":18446744073709551616}}})",
        R"({"maps":{"a:1":{"name":1}}})",
        R"({"maps":{"a:1":{"location":[]}}})",
        R"({"maps":{"a:1":"850.json"}})",
        R"({"maps":{"a:1":[]}})",
        R"({"maps":[]})",
        R"({"maps":"x"})",
        R"({"default":5})",
        R"({"default":{}})",
        "[]",
        "\"text\"",
        "1",
        "true",
        "nope",
        "",
        " ",
        "{",
        R"({"default":"a",})",
        "{} {}",
        "{}x",
        "{/*note*/}",
        "\xEF\xBB\xBF{}",
        "{\"default\":\"\xFF\"}",
        tooDeep,
    };
    for (const std::string& json : cases) {
        EXPECT_THROW(TemplateResolver::Read(json), JsonException) << json;
    }
}

TEST(SourcesConfig, WrongKindNamesTheProperty) {
    try {
        TemplateResolver::Read(R"({"maps":{"850:004010":{"type":"1"}}})");
        FAIL() << "no failure";
    } catch (const JsonException& e) {
        EXPECT_NE(std::string(e.what()).find("\"type\""), std::string::npos) << e.what();
    }
}

class SourcesMapFile : public testing::Test {
  protected:
    void TearDown() override { ModelClientApi::SetMaxMapBytes(X12B_MAX_MAP_BYTES); }
    void SetUp() override {
        _map = _dir.Write("850.json", "{\"Messages\":{}}");
        _dir.Write("empty.json", "");
        std::filesystem::create_directory(_dir.Path("folder"));
    }

    ScratchDir _dir;
    std::string _map;
};

TEST_F(SourcesMapFile, BrokenEntriesRaiseTheirMessagesInOrder) {
    const std::string dir = _dir.Path();
    struct Case {
        int32_t type;
        std::optional<std::string> name;
        std::optional<std::string> location;
        std::string message;
    };
    const Case cases[] = {
        {1, std::nullopt, std::nullopt, "Model file name  is missing."},
        {1, "", dir, "Model file name  is missing."},
        {1, "850.json", std::nullopt, "Model file location  is missing."},
        {1, "850.json", "", "Model file location  is missing."},
        {1, "none.json", dir, "Could not find a part of the path '" + dir + "/none.json'."},
        {1, "none.json", dir + "/", "Could not find a part of the path '" + dir + "/none.json'."},
        {2, "none.json", dir, "Could not find a part of the path '" + dir + "/none.json'."},
        // A null character names no file, so 850.json is not read; the message ends at it.
        {1, std::string("850.json\0x", 10), dir,
         "Could not find a part of the path '" + dir + "/850.json"},
        {2, "850.json", dir, "Map type 2 is not supported."},
        {0, "850.json", dir, "Map type 0 is not supported."},
        {-7, "folder", dir, "Map type -7 is not supported."},
    };
    for (const Case& c : cases) {
        const TemplateMap entry{c.type, c.name, c.location};
        try {
            entry.GetFormat();
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const ModelException& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(SourcesMapFile, ReadsTheJoinedOrAbsolutePath) {
    const std::string expected = "{\"Messages\":{}}";
    EXPECT_EQ((TemplateMap{1, "850.json", _dir.Path()}.GetFormat()), expected);
    EXPECT_EQ((TemplateMap{1, "850.json", _dir.Path() + "/"}.GetFormat()), expected);
    EXPECT_EQ((TemplateMap{1, _map, "/does/not/exist"}.GetFormat()), expected);
    EXPECT_EQ((TemplateMap{1, "empty.json", _dir.Path()}.GetFormat()), "");
}

// Only a regular file is read, and only up to the map limit; anything else is a general
// failure naming the path, raised at once instead of blocking or reading without end.
TEST_F(SourcesMapFile, OnlyRegularFilesWithinTheLimitAreRead) {
    ModelClientApi::SetMaxMapBytes(64);
    const std::string dir = _dir.Path();
    ASSERT_EQ(::mkfifo(_dir.Path("fifo").c_str(), 0600), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = _dir.Path("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    _dir.Write("limit.json", std::string(64, ' '));
    _dir.Write("over.json", std::string(65, ' '));

    struct Case {
        std::string location;
        std::string name;
        std::optional<std::string> failure;  // a part of the message, or none for a read
    };
    const Case cases[] = {
        {dir, "folder", "'" + dir + "/folder': Is a directory"},
        {dir, "fifo", "'" + dir + "/fifo': Not a regular file"},
        {dir, "socket", "Not a regular file"},
        {"/dev", "zero", "'/dev/zero': Not a regular file"},
        {"/dev", "urandom", "Not a regular file"},
        {dir, "over.json", "larger than 64 bytes"},
        {dir, "limit.json", std::nullopt},
    };
    for (const Case& c : cases) {
        const TemplateMap entry{1, c.name, c.location};
        try {
            const std::string bytes = entry.GetFormat();
            EXPECT_FALSE(c.failure) << c.name << " was read";
            EXPECT_EQ(bytes.size(), 64u) << c.name;
        } catch (const ModelException& e) {
            ADD_FAILURE() << c.name << " reported as a configuration failure: " << e.what();
        } catch (const X12Exception& e) {
            ASSERT_TRUE(c.failure) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(*c.failure), std::string::npos) << e.what();
        }
    }
    ::close(socket);
}

TEST_F(SourcesMapFile, LooksUpByTransactionSetAndVersionIgnoringCase) {
    const ModelClientMap client(
        ReadConfig(R"({"maps":{"850:005010X222A1":{"type":1,"name":"850.json","location":")" +
                   _dir.Path() + R"("}}})"));
    EXPECT_EQ(client.GetFormat("X12", "X", "005010x222a1", "850", ""), "{\"Messages\":{}}");
    EXPECT_EQ(client.GetFormat("X12", "X", "005010X222A1", "850", ""), "{\"Messages\":{}}");
    EXPECT_FALSE(client.GetFormat("X12", "X", "004010", "850", "").has_value());
    EXPECT_FALSE(client.GetFormat("X12", "X", "005010X222A1", "810", "").has_value());
}

// With a subscription key, the online service is asked only when no file serves.
TEST_F(SourcesMapFile, OnlineServiceOnlyWhenNoFileServes) {
    x12test::HttpStub stub([](const std::string&) { return x12test::StubResponse{200, "online"}; });
    ModelClientApi::SetEndpoint(stub.BaseUrl());
    const std::string dir = _dir.Path();
    const std::string maps =
        R"("maps":{"850:1":{"type":1,"name":"850.json","location":")" + dir +
        R"("},"810:1":{"type":1,"name":"empty.json","location":")" + dir +
        R"("},"820:1":null,"830:1":{"type":1,"name":"none.json","location":")" + dir + R"("}})";
    struct Case {
        std::string defaultKey;
        const char* message;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {R"("key")", "850", "{\"Messages\":{}}"},
        {R"("key")", "810", "online"},
        {R"("key")", "820", "online"},
        {R"("key")", "840", "online"},
        {R"("  ")", "840", "online"},
        {R"("")", "810", ""},
        {R"("")", "840", std::nullopt},
        {"null", "820", std::nullopt},
    };
    size_t requests = 0;
    for (const Case& c : cases) {
        const ModelClientMap client(ReadConfig("{\"default\":" + c.defaultKey + "," + maps + "}"));
        EXPECT_EQ(client.GetFormat("X12", "X", "1", c.message, ""), c.result)
            << c.defaultKey << " " << c.message;
        if (c.result == "online") ++requests;
        EXPECT_EQ(stub.Targets().size(), requests) << c.defaultKey << " " << c.message;
    }

    // A broken entry is not overridden by the online service.
    const ModelClientMap client(ReadConfig("{\"default\":\"key\"," + maps + "}"));
    EXPECT_THROW(client.GetFormat("X12", "X", "1", "830", ""), ModelException);
    EXPECT_EQ(stub.Targets().size(), requests);

    const ModelClientMap withoutMaps(ReadConfig(R"({"default":"key"})"));
    EXPECT_EQ(withoutMaps.GetFormat("X12", "X", "1", "850", ""), "online");
}

}  // namespace
}  // namespace x12
