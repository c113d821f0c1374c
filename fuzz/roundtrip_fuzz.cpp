// parse, build from its JSON, and parse that X12 again: for input that validates without a
// finding the second parse must give the same JSON. (Input with findings may be reshaped on the
// way in, as a repeat of a loop that may occur once is written outside its loop.)
#include <boost/json/parse.hpp>
#include <string>

#include "support/fuzz_support.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallFuzzMaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCase c = SplitCase(data, size);
    c.hasConfig = false;
    ParseResult first = ParseChecked(c, 2, false);
    if (first.code != X12B_OK) return 0;
    const boost::json::value validation = boost::json::parse(first.validation);
    const boost::json::value* findings = validation.as_object().if_contains("errors_count");
    if (findings == nullptr || !findings->is_int64() || findings->as_int64() != 0) return 0;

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
