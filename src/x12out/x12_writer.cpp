#include "x12out/x12_writer.h"

#include <boost/json/basic_parser_impl.hpp>
#include <string>

#include "base/json_event_handler.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

// The one character of the Basic Multilingual Plane that a JSON text holds, if it holds one.
std::optional<char32_t> SingleCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() != length || length == 4) return std::nullopt;
    if (length == 1) return lead;
    char32_t c = lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return c;
}

// Walks the head of the JSON up to the 16th text value after the two delimiters.
class SeparatorHandler : public JsonEventHandler {
  public:
    enum class Step { Start, InArray, FirstKey, Terminator, SecondKey, Element, Counting, Done };

    Step step = Step::Start;
    Separators separators;

    bool on_object_begin(ec_t& ec) {
        if (step == Step::Start || step == Step::InArray) {
            step = Step::FirstKey;
            return true;
        }
        return Other(ec);
    }
    bool on_object_end(std::size_t, ec_t& ec) {
        if (step == Step::FirstKey) throw JsonException("Missing SegmentDelimiter");
        if (step == Step::SecondKey) throw JsonException("Missing DataElementDelimiter");
        return Other(ec);
    }
    bool on_array_begin(ec_t& ec) {
        if (step == Step::Start) {
            step = Step::InArray;
            return true;
        }
        return Other(ec);
    }
    bool on_array_end(std::size_t, ec_t& ec) { return Other(ec); }
    bool on_key_part(sv_t s, std::size_t, ec_t&) {
        _part.append(s.data(), s.size());
        return true;
    }
    bool on_key(sv_t s, std::size_t, ec_t&) {
        std::string_view key = Joined(s);
        if (step == Step::FirstKey) {
            if (key != "SegmentDelimiter") throw JsonException("Missing SegmentDelimiter");
            step = Step::Terminator;
        } else if (step == Step::SecondKey) {
            if (key != "DataElementDelimiter") throw JsonException("Missing DataElementDelimiter");
            step = Step::Element;
        }
        _part.clear();
        return true;
    }
    bool on_string_part(sv_t s, std::size_t, ec_t&) {
        _part.append(s.data(), s.size());
        return true;
    }
    bool on_string(sv_t s, std::size_t, ec_t& ec) {
        std::optional<char32_t> c = SingleCharacter(Joined(s));
        _part.clear();
        switch (step) {
            case Step::Terminator:
                if (!c) throw JsonException("Invalid SegmentDelimiter");
                separators.Segment = *c;
                step = Step::SecondKey;
                return true;
            case Step::Element:
                if (!c) throw JsonException("Invalid DataElementDelimiter");
                separators.DataElement = *c;
                step = Step::Counting;
                return true;
            case Step::Counting:
                ++_count;
                if (_count == 11) {
                    if (!c) throw JsonException("Invalid repetition separator");
                    separators.RepetitionDataElement = *c;
                } else if (_count == 16) {
                    if (!c) throw JsonException("Invalid component separator");
                    separators.ComponentDataElement = *c;
                    step = Step::Done;
                    // Stop the parser: the rest of the JSON is read by the writer itself.
                    ec = boost::json::error::extra_data;
                    return false;
                }
                return true;
            default:
                return Other(ec);
        }
    }
    bool on_int64(int64_t, sv_t, ec_t& ec) { return Other(ec); }
    bool on_uint64(uint64_t, sv_t, ec_t& ec) { return Other(ec); }
    bool on_double(double, sv_t, ec_t& ec) { return Other(ec); }
    bool on_bool(bool, ec_t& ec) { return Other(ec); }
    bool on_null(ec_t& ec) { return Other(ec); }

  private:
    // Any token other than the ones each step looks for.
    bool Other(ec_t&) {
        switch (step) {
            case Step::Start:
            case Step::InArray:
                throw JsonException("Invalid JSON");
            case Step::Terminator:
                throw JsonException("Invalid SegmentDelimiter");
            case Step::Element:
                throw JsonException("Invalid DataElementDelimiter");
            default:
                return true;
        }
    }

    std::string_view Joined(sv_t s) {
        if (_part.empty()) return {s.data(), s.size()};
        _part.append(s.data(), s.size());
        return _part;
    }

    std::string _part;
    int _count = 0;
};

}  // namespace

X12Writer::X12Writer(std::string_view ediStream, std::optional<Separators> separators)
    : BaseWriter(ediStream, separators) {
    if (!separators) UseSeparators(ReadSeparators());
}

Separators X12Writer::ReadSeparators() const {
    boost::json::parse_options options;
    options.max_depth = 64;
    boost::json::basic_parser<SeparatorHandler> parser(options);
    std::string_view json = Json();
    boost::json::error_code ec;
    size_t read = parser.write_some(true, json.data(), json.size(), ec);
    SeparatorHandler& head = parser.handler();
    if (head.step != SeparatorHandler::Step::Done) {
        if (ec) {
            throw ReaderError(ec.message(), read);
        }
        // The JSON ended before the 16th text value.
        if (head.step == SeparatorHandler::Step::Start ||
            head.step == SeparatorHandler::Step::InArray) {
            throw JsonException("Invalid JSON");
        }
    }
    if (head.separators.DataElement == 0) throw JsonException("Invalid element separator");
    if (!head.separators.ComponentDataElement) throw JsonException("Invalid component separator");
    return head.separators;
}

}  // namespace x12
