#include "support/export_calls.h"

#include "x12bridge.h"

namespace x12::test {

std::string Build(const std::string& json, const std::string& suffix, int32_t& code) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(json.data());
    const auto length = static_cast<int32_t>(json.size());
    int32_t size = 0;
    code = build(bytes, length, suffix.c_str(), nullptr, 0, &size);
    if (code != X12B_BUFFER_TOO_SMALL) return {};
    std::string text(static_cast<size_t>(size), '\0');
    code =
        build(bytes, length, suffix.c_str(), reinterpret_cast<uint8_t*>(text.data()), size, &size);
    return text;
}

std::vector<std::string> SegmentTags(const std::string& x12) {
    const size_t isa = x12.find("ISA");
    if (isa == std::string::npos || x12.size() < isa + 106) return {};
    const char element = x12[isa + 3];
    const char terminator = x12[isa + 105];
    std::vector<std::string> tags;
    size_t at = isa;
    while (at < x12.size()) {
        while (at < x12.size() && (x12[at] == '\r' || x12[at] == '\n')) ++at;
        if (at >= x12.size()) break;
        size_t end = x12.find(terminator, at);
        if (end == std::string::npos) end = x12.size();
        const std::string segment = x12.substr(at, end - at);
        tags.push_back(segment.substr(0, segment.find(element)));
        at = end + 1;
    }
    return tags;
}

}  // namespace x12::test
