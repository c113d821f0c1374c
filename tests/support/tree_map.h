#pragma once

// Builds small maps as trees on top of MapBuilder: terms are numbered in the order they are
// added, levels follow the parents, and child lists are collected by themselves.
//
//   TreeMap map;                                     // ordinals from 100, ids from 1000
//   int32_t st = map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
//   int32_t loop = map.Loop(0, "N1", "LoopN1", ">1");
//   map.Segment(loop, "N1", "N1", "1", {{"Code"}}, ",BY,ST,");   // qualifier code list
//   map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
//   std::string json = map.Json();                   // message "850", model "Model850"
//
// Element names are written as Name_position; an element with components is a composite.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/map_builder.h"

namespace x12::test {

struct ElementDef {
    std::string Name;
    std::string R = "1";
    std::vector<ElementDef> Components{};
    char U = 'O';
    std::string T = "X12_AN";  // the data type of a simple element
};

class TreeMap {
  public:
    explicit TreeMap(int32_t firstOrdinal = 100, int32_t firstId = 1000,
                     std::optional<std::string> model = "Model850");

    // A segment term; codes is the code list of its first qualifier (HL03 for HL), seqC its
    // sequence-count setting.
    int32_t Segment(int32_t parent, const std::string& tag, const std::string& name,
                    const std::string& r = "1", const std::vector<ElementDef>& elements = {},
                    const std::string& codes = "",
                    const std::optional<std::string>& seqC = std::nullopt);
    int32_t Loop(int32_t parent, const std::string& tag, const std::string& name,
                 const std::string& r = "1");
    // A group whose children may come in any order.
    int32_t All(int32_t parent, const std::string& tag, const std::string& name,
                const std::string& r = "1");
    TreeMap& Rule(int32_t kind, std::vector<std::vector<int32_t>> subRules);
    // Marks a segment, loop or group term as mandatory.
    TreeMap& Mandatory(int32_t ordinal);

    std::string Json(const std::string& message = "850") const;
    int32_t NextOrdinal() const { return _next; }

  private:
    struct Node {
        int32_t Ordinal;
        int32_t Level;
        std::vector<int32_t> Children;
        TermSpec Shape;
    };
    int32_t AddNode(int32_t parent, int32_t kind, int32_t id, const std::string& r,
                    std::optional<std::string> name, char usage = 'O');
    int32_t AddGroup(int32_t parent, int32_t kind, const std::string& tag, const std::string& name,
                     const std::string& r);
    int32_t AddElement(int32_t parent, const ElementDef& element, int32_t position);
    Node& Find(int32_t ordinal);

    MapBuilder _builder;
    std::vector<Node> _nodes;
    std::vector<int32_t> _top;
    struct GroupDef {
        int32_t Ordinal;
        int32_t Id;
        std::string Tag;
    };
    std::vector<GroupDef> _groups;
    int32_t _next;
    int32_t _nextId;
    std::optional<std::string> _model;
};

}  // namespace x12::test
