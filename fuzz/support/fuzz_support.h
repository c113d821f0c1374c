#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "answer_codes.h"
#include "model/model_client.h"

namespace x12::fuzz {

// Separates the X12 bytes of a fuzz input from an optional parse configuration after them.
inline constexpr std::string_view kConfigMarker = "\n%%config%%\n";

struct FuzzCase {
    std::string_view x12;
    std::string_view config;
    bool hasConfig = false;
};

FuzzCase SplitCase(const uint8_t* data, size_t size);

// Output room for one call. One buffer serves every call, poisoned past the capacity (a multiple
// of 8, so exactly there), so that a write beyond it is still caught and no call pays for fresh
// pages; valid until the next call.
uint8_t* Room(size_t capacity);

const uint8_t* Bytes(std::string_view text);
int32_t Length(std::string_view text);

// Serves map bytes from memory by transaction set and version, as "850:004010". The targets
// install it in place of a registered map configuration: set_map has its own target, and maps
// served from memory keep every run off the disk.
class MemoryModelClient final : public IModelClient {
  public:
    // The map of the key; the bytes must outlive the client.
    void Serve(std::string key, const std::string* bytes);
    std::optional<std::string> GetFormat(std::string_view format, std::string_view agency,
                                         std::string_view version, std::string_view message,
                                         std::string_view model) const override;

  private:
    std::map<std::string, const std::string*, std::less<>> _maps;
};

// The 850 map of the tests and the compact 837 map made for fuzzing, read once.
const std::map<std::string, std::string>& FuzzMaps();
// Makes the given client the library's current model client.
void Install(std::shared_ptr<const IModelClient> client);
// Installs a client that serves every one of them.
void InstallFuzzMaps();
// Drops the split or merge in progress and the pending result, so that each input starts from
// the same state and leaves nothing allocated: libFuzzer runs an input again under the leak
// checker whenever it frees less than it allocates.
void DropPendingWork();
// Drops it when an input is done, however the target returns.
struct DropPendingWorkAtEnd {
    ~DropPendingWorkAtEnd() { DropPendingWork(); }
};
std::string ReadFile(const std::string& path);

[[noreturn]] void Fail(const std::string& what);

template <std::size_t N>
void Expect(const int32_t (&codes)[N], int32_t code, const char* call) {
    if (!answers::Allows(codes, code))
        Fail(std::string(call) + " answered " + std::to_string(code));
}

struct ParseResult {
    int32_t code;
    std::string json;        // the parsed-data JSON part of a successful call
    std::string validation;  // and its validation-result JSON, in modes 2 and 3
};

// parse as hosts call it, checking every answer and that the JSON parts are well formed. With
// sizing, a call without room comes first and then one with exactly the reported room.
ParseResult ParseChecked(const FuzzCase& c, int32_t mode, bool sizing);

// Fails unless the text is one well-formed JSON value.
void ExpectJson(std::string_view text, const char* what);

}  // namespace x12::fuzz
