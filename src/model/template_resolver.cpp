#include "model/template_resolver.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <boost/json/basic_parser_impl.hpp>
#include <limits>

#include "base/json_event_handler.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

namespace json = boost::json;

// Lower-cases with the culture-independent simple case mapping; invalid UTF-8 stays as it is.
std::string ToLowerInvariant(std::string_view text) {
    std::string out;
    // Only a first guess at the size, because a mapped character can change its length: U+023A
    // takes two bytes and its lower case U+2C65 takes three.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past one sequence and gives a negative c for ill-formed bytes, so the loop
        // advances either way.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        char lowered[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(lowered, size, u_tolower(c));
        out.append(lowered, static_cast<size_t>(size));
    }
    return out;
}

// Only name is folded, and only A to Z, so property must be given in lower case: "Maps" and "MAPS"
// both match "maps".
bool NameIs(std::string_view name, std::string_view property) {
    if (name.size() != property.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != property[i]) return false;
    }
    return true;
}

// Reads the map configuration token by token with strict kinds: a value of the wrong kind
// stops the reading with a message saying which property it was.
class ConfigHandler : public JsonEventHandler {
  public:
    // Filled while events arrive, so it may be half done if the parser stops with an error.
    TemplateResolver Resolver;
    bool IsNull = false;
    // Set by Refuse alone. It stays empty when the parser itself rejects the text, which is how
    // Read picks between the two messages.
    std::string Problem;

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code& ec) { return Begin(true, ec); }
    bool on_object_end(std::size_t, json::error_code&) { return End(); }
    bool on_array_begin(json::error_code& ec) { return Begin(false, ec); }
    bool on_array_end(std::size_t, json::error_code&) { return End(); }
    bool on_key_part(json::string_view part, std::size_t, json::error_code&) {
        // A long key can arrive in several parts; they gather here until on_key brings the last
        // one.
        _text.append(part.data(), part.size());
        return true;
    }
    bool on_key(json::string_view part, std::size_t, json::error_code&) {
        _text.append(part.data(), part.size());
        Key();
        // Keys and strings share this buffer, so it is emptied even for a skipped key; otherwise
        // the next string would begin with the key's text.
        _text.clear();
        return true;
    }
    bool on_string_part(json::string_view part, std::size_t, json::error_code&) {
        _text.append(part.data(), part.size());
        return true;
    }
    bool on_string(json::string_view part, std::size_t, json::error_code& ec) {
        _text.append(part.data(), part.size());
        // Must run before the clear below, since SetText copies the value out of _text.
        const bool accepted = Scalar(Kind::String, 0, ec);
        _text.clear();
        return accepted;
    }
    // The digits are not needed: the converted number comes with the closing event.
    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(int64_t value, json::string_view, json::error_code& ec) {
        return Scalar(Kind::Integer, value, ec);
    }
    bool on_uint64(uint64_t value, json::string_view, json::error_code& ec) {
        // A larger value would turn negative in the cast. As Other it is refused for a known
        // property and still ignored under an unknown one.
        return value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? Scalar(Kind::Integer, static_cast<int64_t>(value), ec)
                   : Scalar(Kind::Other, 0, ec);
    }
    bool on_double(double, json::string_view, json::error_code& ec) {
        // Anything the parser reads as a double is refused for "type", even when its value is
        // whole, such as 1.0.
        return Scalar(Kind::Other, 0, ec);
    }
    bool on_bool(bool, json::error_code& ec) { return Scalar(Kind::Other, 0, ec); }
    bool on_null(json::error_code& ec) { return Scalar(Kind::Null, 0, ec); }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

  private:
    // Other stands for booleans, doubles and integers beyond int64_t, which no known property
    // accepts.
    enum class Kind { String, Integer, Null, Other };
    // What the next value fills.
    enum class Slot { Document, Unknown, Default, Maps, Entry, Type, Name, Location };
    // The object being read.
    enum class Scope { None, Root, Maps, Entry };

    bool Begin(bool isObject, json::error_code& ec) {
        // The value of an unknown property is passed over whole. _skip counts its open objects and
        // arrays: for {"x": [{}]} it goes 1, 2, 1, 0, and while it is above 0 keys and scalars
        // change nothing.
        if (_skip > 0 || _slot == Slot::Unknown) {
            ++_skip;
            return true;
        }
        // No known property takes an array, so one is refused here before the slot is looked at.
        if (!isObject) return Refuse(ec);
        switch (_slot) {
            case Slot::Document:
                _scope = Scope::Root;
                return true;
            case Slot::Maps:
                // Starts afresh, so when "maps" occurs twice the later object replaces the earlier
                // one instead of merging with it.
                _entries = TemplateMaps();
                _scope = Scope::Maps;
                return true;
            case Slot::Entry:
                // Clears what the previous entry left, so a property missing here gets its default
                // and not its neighbour's value.
                _entry = TemplateMap();
                _scope = Scope::Entry;
                return true;
            default:
                return Refuse(ec);
        }
    }

    // Mirrors Begin: first closes skipped levels, then hands the finished object to its parent.
    // _slot is left stale, which does no harm because the next key sets it before another value
    // comes.
    bool End() {
        if (_skip > 0) {
            --_skip;
            return true;
        }
        switch (_scope) {
            case Scope::Entry:
                // An entry is stored only when its object closes, so the order of its properties
                // does not matter. A repeated key replaces the earlier entry.
                _entries.Set(std::move(_entryKey), std::move(_entry));
                _scope = Scope::Maps;
                break;
            case Scope::Maps:
                Resolver.Maps = std::move(_entries);
                _scope = Scope::Root;
                break;
            default:
                _scope = Scope::None;
                break;
        }
        return true;
    }

    void Key() {
        // Keys inside a skipped value must not touch _slot: it has to remain Unknown until the
        // value ends.
        if (_skip > 0) return;
        switch (_scope) {
            case Scope::Root:
                _slot = NameIs(_text, "default") ? Slot::Default
                        : NameIs(_text, "maps")  ? Slot::Maps
                                                 : Slot::Unknown;
                break;
            case Scope::Maps:
                // Kept exactly as written; lower-casing waits for OnDeserialized.
                _entryKey = _text;
                _slot = Slot::Entry;
                break;
            // Reached inside an entry, the one remaining scope in which a key can arrive.
            default:
                _slot = NameIs(_text, "type")       ? Slot::Type
                        : NameIs(_text, "name")     ? Slot::Name
                        : NameIs(_text, "location") ? Slot::Location
                                                    : Slot::Unknown;
                break;
        }
    }

    bool Scalar(Kind kind, int64_t number, json::error_code& ec) {
        if (_skip > 0) return true;
        switch (_slot) {
            case Slot::Unknown:
                return true;
            case Slot::Document:
                // A bare null is a valid document meaning no configuration; any other scalar at
                // the top level is refused.
                IsNull = kind == Kind::Null;
                return IsNull || Refuse(ec);
            case Slot::Default:
                return SetText(Resolver.Default, kind, ec);
            case Slot::Maps:
                if (kind != Kind::Null) return Refuse(ec);
                // Also drops the entries of an earlier "maps" in the same document.
                Resolver.Maps.reset();
                return true;
            case Slot::Entry:
                if (kind != Kind::Null) return Refuse(ec);
                // A null entry keeps its key, but GetFormat answers it as if the key were absent.
                _entries.Set(std::move(_entryKey), std::nullopt);
                return true;
            case Slot::Type:
                // Null is refused as well, unlike for the text properties. The range check comes
                // before the narrowing cast below, which would otherwise change a number such as
                // 4294967297 into 1.
                if (kind != Kind::Integer || number < std::numeric_limits<int32_t>::min() ||
                    number > std::numeric_limits<int32_t>::max()) {
                    return Refuse(ec);
                }
                _entry.Type = static_cast<int32_t>(number);
                return true;
            case Slot::Name:
                return SetText(_entry.Name, kind, ec);
            case Slot::Location:
                return SetText(_entry.Location, kind, ec);
        }
        return Refuse(ec);
    }

    bool SetText(std::optional<std::string>& property, Kind kind, json::error_code& ec) {
        if (kind == Kind::String) {
            property = _text;
        } else if (kind == Kind::Null) {
            property.reset();
        } else {
            return Refuse(ec);
        }
        return true;
    }

    bool Refuse(json::error_code& ec) {
        // Both tables are indexed by Slot, so a change to the enum's order needs the same change
        // here. Unknown has empty texts because Begin and Scalar accept its values before they
        // could be refused. For "type": "1" the message reads: Invalid map configuration: "type"
        // must be a whole number in the 32-bit range.
        static constexpr const char* expected[] = {
            "a JSON object or null", "",
            "a string or null",      "an object or null",
            "an object or null",     "a whole number in the 32-bit range",
            "a string or null",      "a string or null"};
        static constexpr const char* names[] = {
            "the map configuration", "",         "\"default\"", "\"maps\"",
            "a \"maps\" entry",      "\"type\"", "\"name\"",    "\"location\""};
        const auto slot = static_cast<size_t>(_slot);
        Problem = std::string("Invalid map configuration: ") + names[slot] + " must be " +
                  expected[slot] + ".";
        // The error code and the false result together stop the parser; Read then prefers Problem
        // over this general code.
        ec = json::error::syntax;
        return false;
    }

    Slot _slot = Slot::Document;
    Scope _scope = Scope::None;
    int _skip = 0;
    std::string _text;
    std::string _entryKey;
    TemplateMap _entry;
    TemplateMaps _entries;
};

}  // namespace

void TemplateMaps::Reserve(size_t count) {
    _entries.reserve(count);
    _index.reserve(count);
}

void TemplateMaps::Set(std::string key, std::optional<TemplateMap> value) {
    // The index holds positions, not pointers, so it stays right when the vector grows or is
    // moved. Setting a, b, a gives a position 0 and b position 1; the third call overwrites
    // position 0 and the size stays 2.
    auto [it, added] = _index.try_emplace(key, _entries.size());
    if (added) {
        _entries.emplace_back(std::move(key), std::move(value));
    } else {
        _entries[it->second].second = std::move(value);
    }
}

// The pointer leads into the vector, so adding a key afterwards may invalidate it.
const std::optional<TemplateMap>* TemplateMaps::Find(const std::string& key) const {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &_entries[it->second].second;
}

std::optional<TemplateResolver> TemplateResolver::Read(std::string_view text) {
    json::parse_options options;
    // The limit counts nesting inside ignored properties too, since the parser applies it and not
    // the handler.
    options.max_depth = 64;
    json::basic_parser<ConfigHandler> parser(options);
    json::error_code ec;
    // False says that no more text follows, so a document cut off in the middle is an error and
    // not a pause.
    const size_t used = parser.write_some(false, text.data(), text.size(), ec);
    ConfigHandler& handler = parser.handler();
    if (ec) {
        if (!handler.Problem.empty()) throw JsonException(handler.Problem);
        throw JsonException("Invalid map configuration JSON at byte " + std::to_string(used) +
                            ": " + ec.message());
    }
    // The parser stops after one complete value; only white space may come after it.
    if (text.find_first_not_of(" \t\r\n", used) != std::string_view::npos) {
        throw JsonException("Invalid map configuration JSON at byte " + std::to_string(used) +
                            ": extra data after the value");
    }
    if (handler.IsNull) return std::nullopt;
    // The handler lives inside the local parser, so its result is moved out before both go away.
    TemplateResolver resolver = std::move(handler.Resolver);
    resolver.OnDeserialized();
    return resolver;
}

std::optional<std::string> TemplateResolver::GetFormat(std::string_view, std::string_view version,
                                                       std::string_view message,
                                                       std::string_view) const {
    if (!Maps) return std::nullopt;
    std::string key(message);
    key += ':';
    key += version;
    // Message 850 with version 004010 looks up "850:004010". The match is exact, with no fallback
    // to another version.
    const std::optional<TemplateMap>* entry = Maps->Find(ToLowerInvariant(key));
    if (entry == nullptr || !entry->has_value()) return std::nullopt;
    return (*entry)->GetFormat();
}

void TemplateResolver::OnDeserialized() {
    if (Maps) Maps = ToLowerKeys(*Maps);
}

TemplateMaps TemplateResolver::ToLowerKeys(const TemplateMaps& maps) {
    TemplateMaps lowered;
    lowered.Reserve(maps.size());
    // Keys that differ only in case fall together here: the first one gives the position, the last
    // one the value.
    for (const auto& [key, value] : maps) lowered.Set(ToLowerInvariant(key), value);
    return lowered;
}

}  // namespace x12
