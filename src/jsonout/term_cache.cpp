#include "jsonout/term_cache.h"

#include "model/fset.h"
#include "model/segment_helper.h"

namespace x12 {

const TermInfo& TermCache::Term(int32_t ordinal, const FSet& map) {
    if (const TermInfo* known = _terms.Find(ordinal)) return *known;
    const x12::Term& term = map.GetTerm(ordinal);
    return Add(ordinal, term, Shape(term));
}

const TermInfo* TermCache::Child(int32_t ordinal, const FSet& map, TermShape& shape) {
    if (const TermInfo* known = _terms.Find(ordinal)) {
        shape = *known;
        return known;
    }
    const x12::Term& term = map.GetTerm(ordinal);
    shape = Shape(term);
    if (shape.Kind == static_cast<int32_t>(TermKind::Element) && !shape.Repeats) return nullptr;
    return &Add(ordinal, term, shape);
}

TermShape TermCache::Shape(const x12::Term& term) {
    TermShape shape;
    shape.Kind = term.T;
    shape.Repeats =
        SegmentHelper::GetMax(term.R ? std::optional<std::string_view>(*term.R) : std::nullopt) > 1;
    if (term.D) {
        shape.Named = true;
        shape.Block = RenderName(*term.D);
    }
    return shape;
}

const TermInfo& TermCache::Add(int32_t ordinal, const x12::Term& term, const TermShape& shape) {
    TermInfo info;
    static_cast<TermShape&>(info) = shape;
    info.Source = &term;
    info.Ordinal = ordinal;
    info.Level = term.L;
    return _terms.Add(ordinal, std::move(info));
}

NameBlock TermCache::RenderName(std::string_view name) {
    _scratch.Clear();
    JsonWriter::AppendName(_scratch, name);
    std::string_view bytes = _scratch.View();
    if (bytes.size() > NameBlock::kSize) bytes = *_longNames.Copy(bytes);
    return NameBlock(bytes);
}

void TermCache::SetChildren(ContainerInfo& info, const std::optional<Ordinals>& children) {
    if (!children) return;
    info.Children = *children;
    info.Resolved = _slots.AddRun(children->size());
}

ContainerInfo& TermCache::Composite(const TermInfo& term, const FSet& map) {
    if (ContainerInfo* known = _composites.Find(term.Ordinal)) return *known;
    const x12::Composite& definition = map.GetComposite(term.Source->Id);
    ContainerInfo info;
    info.Self = &term;
    if (definition.Tag) info.Tag = *definition.Tag;
    SetChildren(info, definition.S);
    return _composites.Add(term.Ordinal, std::move(info));
}

void ContainerInfo::Resolve(ChildSlot& slot, size_t index, TermCache& terms, const FSet& map) {
    TermShape term;
    slot.Term = terms.Child(Children[index], map, term);
    slot.Kind = term.Kind;
    slot.Repeats = term.Repeats;
    slot.Named = term.Named;
    slot.Name = term.Block;
    using Path = ChildSlot::Path;
    const bool plain = !term.Repeats && slot.Named && slot.Name.Long == nullptr;
    slot.Way = plain && term.Kind == 2   ? Path::Element
               : plain && term.Kind == 4 ? Path::Composite
                                         : Path::General;
}

}  // namespace x12
