#include "model/fset.h"

#include <algorithm>

#include "model/control_map.h"
#include "model/exceptions.h"
#include "model/map_reader.h"

namespace x12 {

namespace {

template <class T>
const T* Find(const std::optional<IdMap<T>> FSet::*table, const FSet& set, int32_t id) {
    for (const FSet* layer = &set; layer != nullptr; layer = layer->Base.get()) {
        const std::optional<IdMap<T>>& map = layer->*table;
        if (!map) continue;
        auto it = map->find(id);
        if (it != map->end()) return &it->second;
    }
    return nullptr;
}

template <class T>
const T& Lookup(const std::optional<IdMap<T>> FSet::*table, const FSet& set, int32_t id,
                const char* missing) {
    if (const T* found = Find(table, set, id)) return *found;
    throw X12Exception(missing + std::to_string(id));
}

// The control map, read once per process.
const FSet& Controls(std::string_view format, std::shared_ptr<const FSet>* shared = nullptr) {
    static const std::shared_ptr<const FSet> controls = [] {
        std::shared_ptr<FSet> read = MapReader::Read(ControlMap::Text());
        if (read) read->SetX12Headers();
        return std::shared_ptr<const FSet>(std::move(read));
    }();
    if (format != "X12" || !controls) {
        throw X12Exception("Can't load controls for format " + std::string(format) + ".");
    }
    if (shared != nullptr) *shared = controls;
    return *controls;
}

// emplace would silently keep the old ordinal for a repeated tag, so its result is checked and a
// repeat throws.
void AddControl(std::unordered_map<std::string, int32_t>& table, const char* tag, int32_t ordinal) {
    if (!table.emplace(tag, ordinal).second) {
        throw X12Exception(std::string("An item with the same key has already been added. Key: ") +
                           tag);
    }
}

}  // namespace

std::vector<int32_t> MatchResult::NextExpected() const {
    std::vector<int32_t> next;
    next.reserve(Next.size() + Then.size());
    next.insert(next.end(), Next.begin(), Next.end());
    next.insert(next.end(), Then.begin(), Then.end());
    return next;
}

FSet::FSet() {
    ControlHeaders.reserve(2);
    ControlTrailers.reserve(2);
}

std::unique_ptr<FSet> FSet::CreateInstance(std::string_view format) {
    std::unique_ptr<FSet> set = Controls(format).CopyTables();
    set->Messages.emplace();
    set->Format = std::string(format);
    return set;
}

std::unique_ptr<FSet> FSet::CreateRunning(std::string_view format) {
    auto set = std::make_unique<FSet>();
    const FSet& controls = Controls(format, &set->Base);
    set->ControlHeaders = controls.ControlHeaders;
    set->ControlTrailers = controls.ControlTrailers;
    set->Rules = controls.Rules;
    set->OrdinalIndex = controls.OrdinalIndex;
    set->Messages.emplace();
    set->Format = std::string(format);
    return set;
}

std::unique_ptr<FSet> FSet::CopyTables() const {
    auto copy = std::make_unique<FSet>();
    // Constructed, not assigned: the entries' keys are const.
    auto table = [](auto& to, const auto& from) {
        if (from) to.emplace(*from);
    };
    copy->ControlHeaders = ControlHeaders;
    copy->ControlTrailers = ControlTrailers;
    table(copy->Codes, Codes);
    table(copy->Elements, Elements);
    table(copy->Composites, Composites);
    table(copy->Segments, Segments);
    table(copy->Groups, Groups);
    table(copy->Terms, Terms);
    copy->Rules = Rules;
    copy->OrdinalIndex = OrdinalIndex;
    copy->Format = Format;
    copy->Base = Base;
    copy->Arenas = Arenas;
    return copy;
}

void FSet::KeepTexts(const FSet& from) {
    for (const auto& arena : from.Arenas) {
        if (std::find(Arenas.begin(), Arenas.end(), arena) == Arenas.end()) Arenas.push_back(arena);
    }
}

// The ordinals must agree with the terms of the control map, so a change in that map's numbering
// has to be repeated here. A second call on the same set throws, as "ISA" is already present.
void FSet::SetX12Headers() {
    AddControl(ControlHeaders, "ISA", 1);
    AddControl(ControlHeaders, "TA1", 19);
    AddControl(ControlHeaders, "GS", 26);
    AddControl(ControlTrailers, "GE", 36);
    AddControl(ControlTrailers, "IEA", 40);
}

bool FSet::TryGetFromControls(std::string_view tag, int32_t& ordinal) const {
    for (const auto* table : {&ControlHeaders, &ControlTrailers}) {
        // Comparing key by key avoids building a std::string from the view, and the tables hold
        // just a few tags.
        for (const auto& [key, value] : *table) {
            if (key == tag) {
                ordinal = value;
                return true;
            }
        }
    }
    ordinal = -1;
    return false;
}

const Term& FSet::GetTerm(int32_t ordinal) const {
    return Lookup(&FSet::Terms, *this, ordinal, "No term defined for id = ");
}

const Element& FSet::GetElement(int32_t id) const {
    return Lookup(&FSet::Elements, *this, id, "No element defined for id = ");
}

const Composite& FSet::GetComposite(int32_t id) const {
    return Lookup(&FSet::Composites, *this, id, "No composite defined for id = ");
}

const Segment& FSet::GetSegment(int32_t id) const {
    return Lookup(&FSet::Segments, *this, id, "No segment defined for id = ");
}

const Group& FSet::GetLoop(int32_t id) const {
    const Group& group = Lookup(&FSet::Groups, *this, id, "No group defined for id = ");
    if (!group.S || group.S->empty()) {
        throw X12Exception("Group is empty for id = " + std::to_string(id));
    }
    return group;
}

const Message& FSet::GetMessage(const std::string& id) const {
    const Message* message = Messages ? Messages->Find(id) : nullptr;
    if (!message) throw X12Exception("No message defined for id = " + id);
    return *message;
}

std::string_view FSet::GetCodeSet(int32_t id) const {
    const Code* code = Find(&FSet::Codes, *this, id);
    if (code == nullptr || !code->C) return {};
    return *code->C;
}

const Term& FSet::GetTrigger(const Group& group) const { return GetTerm(group.S->front()); }

// A loop term answers with its own tag, not that of the loop around it. Other terms look one level
// up, so a segment placed directly in an All group gets no id.
std::optional<std::string_view> FSet::GetParentLoopId(int32_t ordinal) const {
    if (ordinal <= 0) return std::nullopt;
    const Term* term = &GetTerm(ordinal);
    if (term->Kind() != TermKind::Loop) {
        if (term->PId <= 0) return std::nullopt;
        term = &GetTerm(term->PId);
        if (term->Kind() != TermKind::Loop) return std::nullopt;
    }
    const auto& tag = GetLoop(term->Id).Tag;
    if (!tag) return std::nullopt;
    return std::string_view(*tag);
}

bool FSet::IsTrigger(const Term& term) const {
    if (term.PId <= 0) return false;
    const Term& parent = GetTerm(term.PId);
    return parent.Kind() == TermKind::Loop && GetLoop(parent.Id).S->front() == term.O;
}

// Gives the trigger of the enclosing loop, which for the trigger itself is its own ordinal; -1
// means there is no such loop.
int32_t FSet::GetSeqOrdinal(int32_t ordinal) const {
    if (ordinal <= 0) return -1;
    const Term& term = GetTerm(ordinal);
    if (term.PId <= 0) return -1;
    const Term& parent = GetTerm(term.PId);
    if (parent.Kind() != TermKind::Loop) return -1;
    return GetLoop(parent.Id).S->front();
}

// Climbs two loops: from the segment to its loop, then to the loop around that, whose trigger must
// be an HL segment. If a segment's loop 50 lies in loop 30 and the first child of 30 is HL segment
// 31, the result is 31.
int32_t FSet::GetHLParent(const Term& term) const {
    if (term.Kind() != TermKind::Segment || term.PId <= 0) return -1;
    const Term& loop = GetTerm(term.PId);
    if (loop.Kind() != TermKind::Loop || loop.PId <= 0) return -1;
    const Term& outer = GetTerm(loop.PId);
    if (outer.Kind() != TermKind::Loop) return -1;
    const Term& trigger = GetTrigger(GetLoop(outer.Id));
    const auto& tag = GetSegment(trigger.Id).Tag;
    return tag && *tag == "HL" ? trigger.O : -1;
}

// Input order is kept and duplicates are not removed. A loop is replaced by its first child, and
// an All group may add several ordinals or none.
std::vector<int32_t> FSet::GetSearchOrdinals(std::span<const int32_t> ordinals) const {
    std::vector<int32_t> starts;
    starts.reserve(ordinals.size());
    for (int32_t ordinal : ordinals) {
        const Term& term = GetTerm(ordinal);
        switch (term.Kind()) {
            case TermKind::Segment:
                starts.push_back(ordinal);
                break;
            case TermKind::Loop:
                starts.push_back(GetLoop(term.Id).S->front());
                break;
            case TermKind::All:
                // A nested All group among the children contributes no start segment.
                for (int32_t child : *GetLoop(term.Id).S) {
                    const Term& childTerm = GetTerm(child);
                    if (childTerm.Kind() == TermKind::Segment) {
                        starts.push_back(childTerm.O);
                    } else if (childTerm.Kind() == TermKind::Loop) {
                        starts.push_back(GetLoop(childTerm.Id).S->front());
                    }
                }
                break;
            default:
                throw X12Exception("Invalid term in All with id = " + std::to_string(ordinal));
        }
    }
    return starts;
}

}  // namespace x12
