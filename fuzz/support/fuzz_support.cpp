#include "fuzz_support.h"

#include <sanitizer/asan_interface.h>

#include <boost/json/basic_parser_impl.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "base/json_event_handler.h"
#include "exports/library_state.h"

namespace x12::fuzz {

// The cut is at the first marker. A marker with nothing after it still sets hasConfig, so an empty
// configuration differs from none. Both views point into data, which must outlive the case.
FuzzCase SplitCase(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    FuzzCase result{all, {}, false};
    auto at = all.find(kConfigMarker);
    if (at != std::string_view::npos) {
        result.x12 = all.substr(0, at);
        result.config = all.substr(at + kConfigMarker.size());
        result.hasConfig = true;
    }
    return result;
}

uint8_t* Room(size_t capacity) {
    static std::vector<uint8_t> buffer;
    ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
    if (buffer.size() < capacity) buffer.resize(capacity);
    ASAN_POISON_MEMORY_REGION(buffer.data() + capacity, buffer.size() - capacity);
    return buffer.data();
}

const uint8_t* Bytes(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

int32_t Length(std::string_view text) {
    // A larger size would not fit the signed 32-bit lengths of the interface, so it stops here
    // instead of being cut by the cast.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        Fail("input larger than the interface takes");
    return static_cast<int32_t>(text.size());
}

void MemoryModelClient::Serve(std::string key, const std::string* bytes) {
    // Only the pointer is kept, so bytes changed later by their owner are what the next GetFormat
    // returns. Serving a key again replaces its pointer.
    _maps[std::move(key)] = bytes;
}

std::optional<std::string> MemoryModelClient::GetFormat(std::string_view, std::string_view,
                                                        std::string_view version,
                                                        std::string_view message,
                                                        std::string_view) const {
    // Only message and version select a map: "850" and "004010" give "850:004010". Format, agency
    // and model are ignored.
    std::string key(message);
    key.append(":").append(version);
    auto found = _maps.find(key);
    if (found == _maps.end()) return std::nullopt;
    return *found->second;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as they are in the file, since they can be part of the X12 text.
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("missing fixture " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::map<std::string, std::string>& FuzzMaps() {
    static const std::map<std::string, std::string> maps{
        {"850:004010", ReadFile(X12B_TEST_DATA "/maps/850_004010.json")},
        {"837:005010X222A1", ReadFile(X12B_FUZZ_MAPS "/837_005010X222A1.json")}};
    return maps;
}

void Install(std::shared_ptr<const IModelClient> client) { State().modelsMap.store(client); }

void InstallFuzzMaps() {
    auto client = std::make_shared<MemoryModelClient>();
    for (const auto& [key, bytes] : FuzzMaps()) client->Serve(key, &bytes);
    Install(client);
}

void DropPendingWork() {
    LibraryState& state = State();
    std::lock_guard lock(state.lock);
    state.x12Reader.reset();
    state.splitFlushFailed = false;
    state.x12Writer.reset();
    state.result.reset();
}

void Fail(const std::string& what) {
    // An abort cannot be swallowed by a catch block on the way out, so the fuzzer sees each fault
    // as a crash.
    std::fprintf(stderr, "FUZZ FAULT: %s\n", what.c_str());
    std::abort();
}

ParseResult ParseChecked(const FuzzCase& c, int32_t mode, bool sizing) {
    const uint8_t* config = c.hasConfig ? Bytes(c.config) : nullptr;
    int32_t configLength = c.hasConfig ? Length(c.config) : 0;
    int32_t total = -1;
    int32_t json = -1;
    // Either a sizing call first, as hosts do, or straight away a call with ample room.
    size_t capacity = sizing ? 0 : 64 * c.x12.size() + 65536;
    uint8_t* output = sizing ? nullptr : Room(capacity);
    int32_t code = parse(Bytes(c.x12), Length(c.x12), mode, config, configLength, output,
                         static_cast<int32_t>(capacity), &total, &json);
    Expect(x12::answers::Parse, code, "parse");
    if (code != X12B_OK && code != X12B_BUFFER_TOO_SMALL) return {code, {}, {}};
    if (total < 1 || json < 0 || json > total) Fail("parse reported inconsistent sizes");
    if ((mode == 1) != (json == 0)) Fail("parse reported a JSON size that does not fit the mode");
    if (code == X12B_OK && static_cast<size_t>(total) > capacity)
        Fail("parse answered 0 without room for its result");

    // Exactly the reported room, in a buffer of its own, so that one byte too many is caught.
    std::vector<uint8_t> exact;
    if (code == X12B_BUFFER_TOO_SMALL) {
        if (static_cast<size_t>(total) <= capacity) Fail("parse answered 1 with room enough");
        exact.assign(static_cast<size_t>(total), 0);
        output = exact.data();
        int32_t total2 = -1;
        int32_t json2 = -1;
        code = parse(Bytes(c.x12), Length(c.x12), mode, config, configLength, output, total,
                     &total2, &json2);
        if (code != X12B_OK) Fail("second parse answered " + std::to_string(code));
        if (total2 != total || json2 != json) Fail("second parse reported other sizes");
    }

    std::string_view text(reinterpret_cast<const char*>(output), static_cast<size_t>(total));
    size_t jsonEnd = mode == 1 ? text.size() : static_cast<size_t>(json);
    ExpectJson(text.substr(0, jsonEnd), "parsed-data JSON");
    if (mode != 1) ExpectJson(text.substr(jsonEnd), "validation-result JSON");
    return {code, std::string(text.substr(0, jsonEnd)), std::string(text.substr(jsonEnd))};
}

void ExpectJson(std::string_view text, const char* what) {
    boost::json::parse_options options;
    options.max_depth = 4096;
    // Checked without building the document.
    boost::json::basic_parser<JsonEventHandler> parser(options);
    boost::system::error_code ec;
    const size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used != text.size()) ec = boost::json::error::extra_data;
    if (ec) Fail(std::string(what) + " is not JSON: " + ec.message());
}

}  // namespace x12::fuzz
