#include "support/parsed_json.h"

#include <vector>

#include "pipeline/json_writer.h"

namespace x12::bench {

namespace {

// Names about as long as those of real maps.
constexpr const char* kElementNames[] = {"EntityIdentifierCode",
                                         "EntityTypeQualifier",
                                         "NameLastOrOrganizationName",
                                         "NameFirst",
                                         "NameMiddle",
                                         "ReferenceIdentification",
                                         "IdentificationCode",
                                         "DateTimePeriod",
                                         "MonetaryAmount",
                                         "ProductServiceID",
                                         "Quantity",
                                         "UnitOrBasisForMeasurementCode"};

std::string ElementName(size_t position, const char* kind = nullptr) {
    std::string name = kind ? kind : kElementNames[position % std::size(kElementNames)];
    name += position < 10 ? "_0" : "_";
    return name + std::to_string(position);
}

std::vector<std::string_view> Cut(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == text.npos) return parts;
        start = end + 1;
    }
}

class Converter {
  public:
    explicit Converter(std::string_view x12)
        : _element(x12[3]), _repetition(x12[82]), _component(x12[104]), _terminator(x12[105]) {}

    std::string Convert(std::string_view x12) {
        std::vector<std::string_view> segments;
        size_t start = 0;
        while (start < x12.size()) {
            size_t end = x12.find(_terminator, start);
            if (end == x12.npos) end = x12.size();
            std::string_view segment = x12.substr(start, end - start);
            while (!segment.empty() && (segment.front() == '\n' || segment.front() == '\r')) {
                segment.remove_prefix(1);
            }
            if (!segment.empty()) segments.push_back(segment);
            start = end + 1;
        }
        _out.Reserve(x12.size() * 4);
        _json.StartArray();
        for (size_t i = 0; i < segments.size(); ++i) {
            std::string_view next = i + 1 < segments.size() ? segments[i + 1] : "";
            Segment(segments[i], next.substr(0, next.find(_element)));
        }
        _json.EndArray();
        return std::string(_out.View());
    }

  private:
    void Segment(std::string_view text, std::string_view nextTag) {
        std::vector<std::string_view> elements = Cut(text, _element);
        std::string_view tag = elements[0];
        if (tag == "ISA") {
            _json.StartObject();
            _json.WriteName("SegmentDelimiter");
            _json.WriteString(std::string_view(&_terminator, 1));
            _json.WriteName("DataElementDelimiter");
            _json.WriteString(std::string_view(&_element, 1));
            Members("ISA", elements, false);
            _json.WriteName("Groups");
            _json.StartArray();
        } else if (tag == "GS") {
            _json.StartObject();
            Members("GS", elements, false);
            _json.WriteName("Transactions");
            _json.StartArray();
        } else if (tag == "GE" || tag == "IEA") {
            _json.EndArray();
            Members(std::string(tag), elements, false);
            _json.EndObject();
        } else if (tag == "ST") {
            _json.StartObject();
            Members("ST_TransactionSetHeader", elements, true);
            _lastTag = "ST";
        } else if (tag == "SE") {
            CloseRun();
            if (_inLoop) _json.EndObject();
            _inLoop = false;
            Members("SE_TransactionSetTrailer", elements, true);
            _json.WriteName("Model");
            _json.WriteString("005010X222A1");
            _json.EndObject();
            _lastTag = {};
        } else {
            Body(tag, elements, nextTag);
        }
    }

    // A segment inside a transaction set: HL opens a loop, repeats of one tag form an array.
    void Body(std::string_view tag, const std::vector<std::string_view>& elements,
              std::string_view nextTag) {
        if (tag != _lastTag) {
            CloseRun();
            if (tag == "HL") {
                if (_inLoop) _json.EndObject();
                _json.WriteName("Loop_" + std::to_string(2000 + _loops++ % 3) + "A");
                _json.StartObject();
                _inLoop = true;
            }
            _json.WriteName(std::string(tag) + "_Segment");
            if (nextTag == tag) {
                _json.StartArray();
                _inRun = true;
            }
        }
        _json.StartObject();
        Elements(elements, true);
        _json.EndObject();
        _lastTag = tag;
    }

    void CloseRun() {
        if (_inRun) _json.EndArray();
        _inRun = false;
    }

    void Members(const std::string& name, const std::vector<std::string_view>& elements,
                 bool split) {
        _json.WriteName(name);
        _json.StartObject();
        Elements(elements, split);
        _json.EndObject();
    }

    void Elements(const std::vector<std::string_view>& elements, bool split) {
        for (size_t i = 1; i < elements.size(); ++i) {
            std::string_view value = elements[i];
            if (value.empty()) continue;
            _json.WriteName(ElementName(i));
            if (!split) {
                _json.WriteString(value);
            } else if (value.find(_repetition) != value.npos) {
                _json.StartArray();
                for (std::string_view part : Cut(value, _repetition)) {
                    if (!part.empty()) Composite(part);
                }
                _json.EndArray();
            } else {
                Composite(value);
            }
        }
    }

    void Composite(std::string_view value) {
        if (value.find(_component) == value.npos) {
            _json.WriteString(value);
            return;
        }
        _json.StartObject();
        std::vector<std::string_view> parts = Cut(value, _component);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].empty()) continue;
            _json.WriteName(ElementName(i + 1, "CompositeComponent"));
            _json.WriteString(parts[i]);
        }
        _json.EndObject();
    }

    char _element, _repetition, _component, _terminator;
    ByteBuffer _out;
    JsonWriter _json{&_out};
    std::string_view _lastTag;
    bool _inRun = false;
    bool _inLoop = false;
    int _loops = 0;
};

}  // namespace

std::string ParsedDataJson(std::string_view x12) { return Converter(x12).Convert(x12); }

}  // namespace x12::bench
