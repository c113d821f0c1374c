#pragma once

// Writes map JSON from a compact description, so a test states only what matters to it.
//
//   MapBuilder map;
//   map.Code(10, ",85,87,")                                // code list of element id 10
//      .Segment({.Id = 1, .Tag = "NM1", .FC = 10})         // segment definition
//      .Group({.Id = 7, .Tag = "2010", .S = {3, 4}})        // loop or All group
//      .Term({.O = 2, .T = 6, .Id = 7})                     // a loop term at the top
//      .Term({.O = 3, .Id = 1, .PId = 2})                   // T defaults to 5 (segment)
//      .Message("850_004010ASCX12", {2});
//   std::string json = map.Json();                         // or map.Read() for an FSet
//
// Only what was added is written; OrdinalIndex is written when set. Raw adds a top-level
// member as given (e.g. to test the reader on odd values).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/fset.h"

namespace x12::test {

struct SegmentSpec {
    int32_t Id = 0;
    std::string Tag{};
    int32_t FC = 0;
    int32_t SC = 0;
    std::vector<int32_t> S{};
    std::vector<std::string> Rules{};
    std::optional<std::string> SeqC{};
};

struct GroupSpec {
    int32_t Id = 0;
    std::string Tag{};
    std::vector<int32_t> S{};
};

struct TermSpec {
    int32_t O = 0;
    int32_t T = 5;
    int32_t Id = 0;
    int32_t PId = 0;
    int32_t L = 0;
    int32_t P = 1;
    char U = 'O';
    std::string R = "1";
    std::optional<std::string> D{};
};

class MapBuilder {
  public:
    MapBuilder& Code(int32_t id, std::string codes);
    MapBuilder& Element(int32_t id, std::string tag, int32_t min, int32_t max,
                        std::string type = "X12_AN");
    MapBuilder& Composite(int32_t id, std::string tag, std::vector<int32_t> s);
    MapBuilder& Segment(SegmentSpec segment);
    MapBuilder& Group(GroupSpec group);
    MapBuilder& Term(TermSpec term);
    MapBuilder& Message(std::string key, std::vector<int32_t> s);
    MapBuilder& Rule(int32_t kind, std::vector<std::vector<int32_t>> subRules);
    MapBuilder& OrdinalIndex(int32_t next);
    MapBuilder& Raw(std::string key, std::string json);

    std::string Json() const;
    std::unique_ptr<FSet> Read() const;

  private:
    std::vector<std::string> _codes, _elements, _composites, _segments, _groups, _messages, _terms,
        _rules, _raw;
    std::optional<int32_t> _ordinalIndex;
};

}  // namespace x12::test
