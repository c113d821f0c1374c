// parse, build from its JSON, and parse that X12 again: the second parse must give the same JSON.
// Whatever parse cannot carry into JSON is dropped by the first pass already, so nothing may be
// lost or changed on the way back.
#include <string>

#include "support/fuzz_support.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallFixtureMaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCase c = SplitCase(data, size);
    c.hasConfig = false;
    ParseResult first = ParseChecked(c, 1, false);
    if (first.code != X12B_OK) return 0;

    std::string x12(first.json.size() + 64, '\0');
    int32_t length = -1;
    int32_t code = build(Bytes(first.json), Length(first.json), nullptr,
                         reinterpret_cast<uint8_t*>(x12.data()), Length(x12), &length);
    Expect(x12::answers::Build, code, "build");
    if (code != X12B_OK) return 0;
    x12.resize(static_cast<size_t>(length));

    ParseResult second = ParseChecked({x12, {}, false}, 1, false);
    if (second.code != X12B_OK)
        Fail("the X12 built from parsed JSON parses with " + std::to_string(second.code));
    if (second.json != first.json) Fail("parse, build and parse again changed the JSON");
    return 0;
}
