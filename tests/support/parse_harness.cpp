#include "support/parse_harness.h"

#include <boost/json/basic_parser_impl.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/json_event_handler.h"
#include "reader/x12_reader.h"

namespace x12::test {

// Looks up by message alone and ignores the other arguments. An unknown message and one stored as
// nullopt both give nullopt, and either way the call counts as a fetch.
std::optional<std::string> MemoryMaps::GetFormat(std::string_view, std::string_view,
                                                 std::string_view, std::string_view message,
                                                 std::string_view) const {
    ++_fetches;
    auto it = _maps.find(message);
    return it == _maps.end() ? std::nullopt : it->second;
}

ParseRun ParseX12(std::string_view x12, std::shared_ptr<const IModelClient> maps, bool blockReads) {
    X12Reader reader(x12.data(), x12.size(), std::move(maps), OperationMode::Json, std::nullopt);
    // The tests read the matched segments, which only validation needs otherwise.
    reader.Payload().KeepData(true);
    if (!blockReads) reader.StopBlockReads();
    while (reader.Read()) {
    }
    reader.Flush();
    ParseRun run;
    run.Json = std::string(reader.GetJson());
    run.Errors = reader.Payload().Errors;
    run.Data = reader.Payload().Data;
    return run;
}

// The ISA segment has fixed widths, so isaVersion must have five characters and repetition one.
// The GE and IEA counts stay 1 whatever segments holds.
std::string Interchange(const std::vector<std::string>& segments, const std::string& gsVersion,
                        const std::string& isaVersion, const std::string& repetition) {
    std::string text =
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *"
        "261221*1200*" +
        repetition + "*" + isaVersion + "*000000001*0*P*:~";
    text += "GS*PO*SENDER*RECEIVER*20261221*1200*1*X*" + gsVersion + "~";
    for (const std::string& segment : segments) text += segment + "~";
    return text + "GE*1*1~IEA*1*000000001~";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) throw std::invalid_argument("no " + from);
    return text.replace(at, from.size(), to);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::shared_ptr<MemoryMaps> FixtureMaps() {
    auto maps = std::make_shared<MemoryMaps>();
    maps->Add("850", ReadFile(X12B_TEST_DATA "/maps/850_004010.json"));
    maps->Add("837", ReadFile(X12B_TEST_DATA "/maps/837_005010X222A1.json"));
    return maps;
}

namespace {

using NullHandler = x12::JsonEventHandler;

}  // namespace

bool IsWellFormedJson(std::string_view text) {
    boost::json::parse_options options;
    // Boost.JSON allows a depth of 32 by default, which would reject deeply nested but valid text.
    options.max_depth = 1000;
    boost::json::basic_parser<NullHandler> parser(options);
    boost::json::error_code ec;
    // The parser stops after the first complete value and returns how much it consumed. The loop
    // below then accepts only whitespace, so "{} " passes and "{} {}" does not.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (ec || !parser.done()) return false;
    for (char c : text.substr(used)) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

}  // namespace x12::test
