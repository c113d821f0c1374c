/*
 * Builds map JSON by joining strings. Each adder turns its definition into a finished fragment at
 * once, stores it in the list of its section and returns the builder, so calls can be chained.
 * Json joins the lists in a fixed section order and Read passes that text to MapReader. Json
 * changes nothing, so it can be called again after more has been added.
 */
#include "support/map_builder.h"

#include "model/map_reader.h"

namespace x12::test {

namespace {

// Escapes only quotes and backslashes, so the text must not contain control characters if the
// result is to be valid JSON.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// An absent value becomes the literal null, which keeps it distinct from an empty string.
std::string Text(const std::optional<std::string>& text) { return text ? Quote(*text) : "null"; }

// {3, 4} first gives "[3,4," and then "[3,4]". The size check protects the opening bracket, so an
// empty list gives "[]".
std::string Array(const std::vector<int32_t>& values) {
    std::string out = "[";
    for (int32_t value : values) out += std::to_string(value) + ",";
    if (out.size() > 1) out.pop_back();
    return out + "]";
}

std::string Entry(int32_t key, const std::string& body) {
    return Quote(std::to_string(key)) + ":{" + body + "}";
}

// Writes nothing for an empty section. Otherwise close overwrites the comma after the last entry,
// and a new comma follows for the next section; Json removes the final one.
void Members(std::string& out, const char* key, const std::vector<std::string>& entries, char open,
             char close) {
    if (entries.empty()) return;
    out += Quote(key) + ":" + open;
    for (const auto& entry : entries) out += entry + ",";
    out.back() = close;
    out += ",";
}

}  // namespace

MapBuilder& MapBuilder::Code(int32_t id, std::string codes) {
    _codes.push_back(Entry(id, "\"C\":" + Quote(codes) + ",\"P\":null"));
    return *this;
}

MapBuilder& MapBuilder::Element(int32_t id, std::string tag, int32_t min, int32_t max,
                                std::string type) {
    _elements.push_back(Entry(id, "\"Tag\":" + Quote(tag) + ",\"Min\":" + std::to_string(min) +
                                      ",\"Max\":" + std::to_string(max) + ",\"T\":" + Quote(type)));
    return *this;
}

MapBuilder& MapBuilder::Composite(int32_t id, std::string tag, std::vector<int32_t> s) {
    _composites.push_back(Entry(id, "\"Tag\":" + Quote(tag) + ",\"S\":" + Array(s)));
    return *this;
}

MapBuilder& MapBuilder::Segment(SegmentSpec segment) {
    std::string rules = "[";
    for (const auto& rule : segment.Rules) rules += Quote(rule) + ",";
    if (rules.size() > 1) rules.pop_back();
    rules += "]";
    _segments.push_back(Entry(
        segment.Id, "\"Tag\":" + Quote(segment.Tag) + ",\"FC\":" + std::to_string(segment.FC) +
                        ",\"SC\":" + std::to_string(segment.SC) + ",\"Rules\":" + rules +
                        ",\"SeqC\":" + Text(segment.SeqC) + ",\"S\":" + Array(segment.S)));
    return *this;
}

MapBuilder& MapBuilder::Group(GroupSpec group) {
    _groups.push_back(Entry(group.Id, "\"Tag\":" + Quote(group.Tag) + ",\"S\":" + Array(group.S)));
    return *this;
}

// Keyed by O, where the definitions are keyed by Id, so several terms can refer to one Id without
// repeating a JSON key.
MapBuilder& MapBuilder::Term(TermSpec term) {
    _terms.push_back(
        Entry(term.O, "\"Id\":" + std::to_string(term.Id) + ",\"L\":" + std::to_string(term.L) +
                          ",\"T\":" + std::to_string(term.T) + ",\"O\":" + std::to_string(term.O) +
                          ",\"P\":" + std::to_string(term.P) +
                          ",\"U\":" + Quote(std::string(1, term.U)) + ",\"R\":" + Quote(term.R) +
                          ",\"D\":" + Text(term.D) + ",\"PId\":" + std::to_string(term.PId)));
    return *this;
}

MapBuilder& MapBuilder::Message(std::string key, std::vector<int32_t> s) {
    _messages.push_back(Quote(key) + ":{\"Format\":\"X12\",\"S\":" + Array(s) + "}");
    return *this;
}

// Rules form an array and not an object, so one kind can be added more than once. Rule(2, {{3,
// 4}}) gives {"Id":2,"SubRules":[{"Elements":[3,4]}]}.
MapBuilder& MapBuilder::Rule(int32_t kind, std::vector<std::vector<int32_t>> subRules) {
    std::string parts = "[";
    for (const auto& part : subRules) parts += "{\"Elements\":" + Array(part) + "},";
    if (parts.size() > 1) parts.pop_back();
    _rules.push_back("{\"Id\":" + std::to_string(kind) + ",\"SubRules\":" + parts + "]}");
    return *this;
}

MapBuilder& MapBuilder::OrdinalIndex(int32_t next) {
    _ordinalIndex = next;
    return *this;
}

// The key is quoted but json goes in verbatim and unchecked, so the caller decides whether the
// whole text stays valid. A key that a section already writes would appear twice.
MapBuilder& MapBuilder::Raw(std::string key, std::string json) {
    _raw.push_back(Quote(key) + ":" + json);
    return *this;
}

std::string MapBuilder::Json() const {
    std::string out = "{";
    Members(out, "Codes", _codes, '{', '}');
    Members(out, "Elements", _elements, '{', '}');
    Members(out, "Composites", _composites, '{', '}');
    Members(out, "Segments", _segments, '{', '}');
    Members(out, "Groups", _groups, '{', '}');
    Members(out, "Messages", _messages, '{', '}');
    Members(out, "Terms", _terms, '{', '}');
    Members(out, "Rules", _rules, '[', ']');
    for (const auto& raw : _raw) out += raw + ",";
    if (_ordinalIndex) out += "\"OrdinalIndex\":" + std::to_string(*_ordinalIndex) + ",";
    // Drops the comma left by the last member; a builder with nothing added gives "{}".
    if (out.size() > 1) out.pop_back();
    return out + "}";
}

std::unique_ptr<FSet> MapBuilder::Read() const { return MapReader::Read(Json()); }

}  // namespace x12::test
