#include "support/tree_map.h"

#include <stdexcept>

namespace x12::test {

TreeMap::TreeMap(int32_t firstOrdinal, int32_t firstId, std::optional<std::string> model)
    : _next(firstOrdinal), _nextId(firstId), _model(std::move(model)) {}

// Throws on an unknown ordinal, which also catches a wrong parent passed to an adder.
TreeMap::Node& TreeMap::Find(int32_t ordinal) {
    for (Node& node : _nodes) {
        if (node.Ordinal == ordinal) return node;
    }
    throw std::invalid_argument("no term " + std::to_string(ordinal));
}

int32_t TreeMap::AddNode(int32_t parent, int32_t kind, int32_t id, const std::string& r,
                         std::optional<std::string> name, char usage) {
    // Ordinals follow the order of the calls, not the position in the tree.
    const int32_t ordinal = _next++;
    int32_t level = 0;
    int32_t position = 0;
    if (parent > 0) {
        Node& up = Find(parent);
        level = up.Level + 1;
        up.Children.push_back(ordinal);
        // Taken after the append, so positions start at 1. The second child of a top-level loop
        // gets level 1 and position 2.
        position = static_cast<int32_t>(up.Children.size());
    } else {
        _top.push_back(ordinal);
        position = static_cast<int32_t>(_top.size());
    }
    // Terms are written by Json, so that they can still be marked mandatory.
    _nodes.push_back({ordinal,
                      level,
                      {},
                      {.O = ordinal,
                       .T = kind,
                       .Id = id,
                       .PId = parent,
                       .L = level,
                       .P = position,
                       .U = usage,
                       .R = r,
                       .D = std::move(name)}});
    return ordinal;
}

int32_t TreeMap::AddElement(int32_t parent, const ElementDef& element, int32_t position) {
    const int32_t id = _nextId++;
    const std::string name = element.Name + "_" + std::to_string(position);
    if (element.Components.empty()) {
        _builder.Element(id, element.Name, 0, 99, element.T);
        return AddNode(parent, 2, id, element.R, name, element.U);
    }
    const int32_t ordinal = AddNode(parent, 4, id, element.R, name, element.U);
    std::vector<int32_t> parts;
    for (size_t i = 0; i < element.Components.size(); ++i) {
        parts.push_back(AddElement(ordinal, element.Components[i], static_cast<int32_t>(i + 1)));
    }
    _builder.Composite(id, element.Name, parts);
    return ordinal;
}

int32_t TreeMap::Segment(int32_t parent, const std::string& tag, const std::string& name,
                         const std::string& r, const std::vector<ElementDef>& elements,
                         const std::string& codes, const std::optional<std::string>& seqC) {
    const int32_t id = _nextId++;
    const int32_t ordinal = AddNode(parent, 5, id, r, name);
    std::vector<int32_t> children;
    std::vector<int32_t> elementIds;
    for (size_t i = 0; i < elements.size(); ++i) {
        // AddElement takes _nextId as the element's own id before it handles components, so
        // reading it here gives the right id. From 10, an element with two components gets 10, its
        // parts 11 and 12, and the next element 13.
        elementIds.push_back(_nextId);
        children.push_back(AddElement(ordinal, elements[i], static_cast<int32_t>(i + 1)));
    }
    int32_t fc = 0;
    if (!codes.empty()) {
        // Codes belong to the first element, except in HL, where the level code is the third. Too
        // few elements for that index is an error; without codes FC stays 0.
        const size_t qualifier = tag == "HL" ? 2 : 0;
        if (elementIds.size() <= qualifier) throw std::invalid_argument("no qualifier element");
        fc = elementIds[qualifier];
        _builder.Code(fc, codes);
    }
    _builder.Segment({.Id = id, .Tag = tag, .FC = fc, .S = children, .SeqC = seqC});
    return ordinal;
}

int32_t TreeMap::AddGroup(int32_t parent, int32_t kind, const std::string& tag,
                          const std::string& name, const std::string& r) {
    const int32_t id = _nextId++;
    const int32_t ordinal = AddNode(parent, kind, id, r, name);
    _groups.push_back({ordinal, id, tag});
    return ordinal;
}

int32_t TreeMap::Loop(int32_t parent, const std::string& tag, const std::string& name,
                      const std::string& r) {
    return AddGroup(parent, 6, tag, name, r);
}

int32_t TreeMap::All(int32_t parent, const std::string& tag, const std::string& name,
                     const std::string& r) {
    return AddGroup(parent, 7, tag, name, r);
}

TreeMap& TreeMap::Rule(int32_t kind, std::vector<std::vector<int32_t>> subRules) {
    _builder.Rule(kind, std::move(subRules));
    return *this;
}

// Changes the stored term, so it shows only in texts that Json writes afterwards.
TreeMap& TreeMap::Mandatory(int32_t ordinal) {
    Find(ordinal).Shape.U = 'M';
    return *this;
}

std::string TreeMap::Json(const std::string& message) const {
    // Working on a copy keeps repeated calls from adding the terms and groups twice.
    MapBuilder builder = _builder;
    for (const Node& node : _nodes) builder.Term(node.Shape);
    // Group definitions are written last, once their children are known.
    for (const GroupDef& group : _groups) {
        for (const Node& node : _nodes) {
            if (node.Ordinal == group.Ordinal) {
                builder.Group({.Id = group.Id, .Tag = group.Tag, .S = node.Children});
            }
        }
    }
    std::string top;
    for (int32_t ordinal : _top) top += (top.empty() ? "" : ",") + std::to_string(ordinal);
    // The model and the message are put in quotes without escaping, so neither may contain quotes
    // or backslashes.
    const std::string model = _model ? "\"" + *_model + "\"" : "null";
    // Raw is used because MapBuilder::Message writes no Model member.
    builder.Raw("Messages", "{\"" + message + "\":{\"Format\":\"X12\",\"Model\":" + model +
                                ",\"S\":[" + top + "]}}");
    // _next is one past the last ordinal handed out.
    builder.OrdinalIndex(_next);
    return builder.Json();
}

}  // namespace x12::test
