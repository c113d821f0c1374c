#include "matcher/parse_set.h"

#include <emmintrin.h>

#include <type_traits>

#include "base/result_code.h"
#include "model/errors_list.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "model/map_reader.h"
#include "model/message_context.h"
#include "validation/balancing_rules.h"

namespace x12 {

namespace {

// Parse counts its own 102 errors against this cap, whatever the reader set.
constexpr size_t kUnexpectedSegmentCap = 10000;

int32_t Shifted(int32_t ordinal, int32_t offset) {
    int32_t result = 0;
    if (__builtin_add_overflow(ordinal, offset, &result)) {
        throw X12Exception("Term ordinal " + std::to_string(ordinal) + " cannot be shifted by " +
                           std::to_string(offset) + ".");
    }
    return result;
}

std::string NotFoundMessage(const MessageContext& context) {
    return "Format not found in Quillmere for format=" + context.Format +
           " agency=" + context.Agency + " version=" + context.Version +
           " message=" + context.Message + ".";
}

// The records of a table of the running map: its own, then those of the map below it, which
// win over any merged in.
template <class T>
struct Layers {
    std::optional<IdMap<T>>& Own;
    const std::optional<IdMap<T>>* Below;

    bool BelowHolds(int32_t id) const {
        return Below != nullptr && *Below && (*Below)->contains(id);
    }
};

// Adds the records of from that the running table lacks. When from holds more than the table's
// own, they trade places first and the own records are copied back over: a map's first merge
// then copies none or the control map's few records rather than moving the map's many. The own
// records stay where they were, now in from, which the caller keeps for as long as they may be
// looked up.
template <class T>
void AddMissing(Layers<T> into, std::optional<IdMap<T>>& from) {
    if (!from) return;
    std::optional<IdMap<T>>& own = into.Own;
    if (!own) own.emplace();
    if (from->size() <= own->size()) {
        for (auto& [id, record] : *from) {
            if (!into.BelowHolds(id)) own->try_emplace(id, std::move(record));
        }
        return;
    }
    std::swap(*own, *from);
    auto put = [&](int32_t id, const T& record) {
        auto [it, added] = own->try_emplace(id, record);
        if (!added) it->second = record;
    };
    if (into.Below != nullptr && *into.Below) {
        for (const auto& [id, record] : **into.Below) {
            if (own->contains(id)) put(id, record);
        }
    }
    for (const auto& [id, record] : *from) put(id, record);
}

template <class T>
void AddMissingShifted(Layers<T> into, std::optional<IdMap<T>>& from, int32_t offset) {
    if (from && offset > 0) {
        for (auto& [id, record] : *from) {
            if (record.S) ParseSet::OffsetSeq(*record.S, offset);
        }
    }
    AddMissing(into, from);
}

// The running map's table with the same table of the map below it, if any.
template <class T>
Layers<T> Running(FSet& running, std::optional<IdMap<T>> FSet::*table) {
    return {running.*table, running.Base ? &((*running.Base).*table) : nullptr};
}

}  // namespace

ParseSet::ParseSet(int32_t maxErrors, std::shared_ptr<const IModelClient> modelClient,
                   std::shared_ptr<FSet> format)
    : Format(std::move(format)), _modelClient(std::move(modelClient)), _maxErrors(maxErrors) {}

ParseSet::~ParseSet() = default;

std::optional<std::string> ParseSet::FetchFormat(const MessageContext& context) const {
    const std::string_view model = context.Model ? std::string_view(*context.Model) : "";
    return _modelClient->GetFormat(context.Format, context.Agency, context.Version, context.Message,
                                   model);
}

void ParseSet::StartParsing(const MessageContext& context) {
    if (!_modelClient) throw ArgumentNullException("_modelClient");
    const std::string identifier = context.GetId();
    if (!Format->Messages || Format->Messages->Find(identifier) == nullptr) {
        // Map fetches run on the reading thread: the library starts no threads of its own.
        const std::optional<std::string> bytes = FetchFormat(context);
        if (!bytes || bytes->empty()) throw InvalidDataException(NotFoundMessage(context));
        std::unique_ptr<FSet> loaded = MapReader::Read(*bytes);
        if (!loaded || (loaded->Messages && loaded->Messages->empty())) {
            throw InvalidDataException(NotFoundMessage(context));
        }
        if (!loaded->Messages) throw X12Exception("The map has no Messages.");
        // Kept before the merge, which may leave records of the running map in it.
        MergeFormat(*_merged.emplace_back(std::move(loaded)), identifier);
    }
    const Message& message = Format->GetMessage(identifier);
    _expected.Clear();
    if (message.S) PushFront(_expected, *message.S);
}

void ParseSet::OffsetSeq(std::vector<int32_t>& ordinals, int32_t offset) {
    for (int32_t& ordinal : ordinals) ordinal = Shifted(ordinal, offset);
}

void ParseSet::MergeFormat(FSet& loaded, const std::string& identifier) {
    // A merge can add code lists that prepared matchers looked up in vain: prepare them again.
    std::vector<int32_t> ordinals;
    ordinals.reserve(_expected.Size());
    for (size_t at = 0; at < _expected.Size(); ++at)
        ordinals.push_back(_expected.Data()[at].Ordinal);
    _expected.Clear();
    _candidates.Clear();
    _codeLists.Clear();
    auto restore = [&] {
        for (int32_t ordinal : ordinals) _expected.Push(Resolve(ordinal));
    };
    try {
        Merge(loaded, identifier);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void ParseSet::Merge(FSet& loaded, const std::string& identifier) {
    FSet& running = *Format;
    const int32_t offset =
        running.Messages && !running.Messages->empty() ? running.OrdinalIndex : 0;
    const int32_t shift = offset > 0 ? offset : 0;

    // Records trade places between the two maps: each keeps the other's texts alive.
    loaded.KeepTexts(running);
    running.KeepTexts(loaded);
    AddMissing(Running(running, &FSet::Codes), loaded.Codes);
    AddMissing(Running(running, &FSet::Elements), loaded.Elements);
    AddMissingShifted(Running(running, &FSet::Composites), loaded.Composites, shift);
    AddMissingShifted(Running(running, &FSet::Segments), loaded.Segments, shift);
    AddMissingShifted(Running(running, &FSet::Groups), loaded.Groups, shift);

    if (!running.Messages) running.Messages.emplace();
    for (const auto* entry : *loaded.Messages) {
        Message message = entry->second;
        if (shift > 0 && message.S) OffsetSeq(*message.S, shift);
        running.Messages->TryAdd(identifier, std::move(message));
    }

    const Layers<Term> terms = Running(running, &FSet::Terms);
    if (loaded.Terms && shift == 0) {
        AddMissing(terms, loaded.Terms);
    } else if (loaded.Terms) {
        if (!running.Terms) running.Terms.emplace();
        for (auto& [ordinal, term] : *loaded.Terms) {
            term.O = Shifted(term.O, shift);
            if (term.PId > 0) term.PId = Shifted(term.PId, shift);
            const int32_t shifted = Shifted(ordinal, shift);
            if (!terms.BelowHolds(shifted)) running.Terms->try_emplace(shifted, std::move(term));
        }
    }

    if (loaded.Rules && !loaded.Rules->empty()) {
        if (!running.Rules) running.Rules.emplace();
        for (Rule& rule : *loaded.Rules) {
            // A rule that validation could not use makes the map unusable as it is loaded.
            const BalancingRule prepared(rule);
            // The segment ordinal that leads each part follows the shift like every other
            // ordinal of the map, so the rule keeps naming its own segments.
            if (shift > 0 && rule.SubRules) {
                for (SubRule& part : *rule.SubRules) {
                    if (part.Elements && !part.Elements->empty()) {
                        part.Elements->front() = Shifted(part.Elements->front(), shift);
                    }
                }
            }
            running.Rules->push_back(std::move(rule));
        }
    }

    running.OrdinalIndex =
        offset != 0 ? Shifted(running.OrdinalIndex, loaded.OrdinalIndex) : loaded.OrdinalIndex;
}

ParseSet::Candidate ParseSet::Prepare(int32_t ordinal) {
    // The lookups of FSet::TryMatch, made once.
    Candidate candidate;
    auto add = [&](const Term& segment, int32_t matched, std::span<const int32_t> next,
                   std::span<const int32_t> then, bool kept) {
        const Segment& definition = Format->GetSegment(segment.Id);
        const uint32_t key = definition.Tag ? TagKey(*definition.Tag) : 0;
        if (key == 0) return false;
        candidate.Starts.push_back({.Key = key,
                                    .Plain = definition.FC == 0 && definition.SC == 0,
                                    .Kept = kept,
                                    .First = GetCodeList(definition.FC),
                                    .Second = GetCodeList(definition.SC),
                                    .Ordinal = matched,
                                    .Next = next,
                                    .Then = then,
                                    .Pushed = std::nullopt});
        return true;
    };
    auto collect = [&]() {
        const Term& term = Format->GetTerm(ordinal);
        switch (term.Kind()) {
            case TermKind::Segment:
                return add(term, ordinal, {}, {}, true);
            case TermKind::Loop: {
                const Ordinals& children = *Format->GetLoop(term.Id).S;
                const Term& trigger = Format->GetTerm(children.front());
                return add(trigger, trigger.O, std::span(children).subspan(1), {}, true);
            }
            case TermKind::All: {
                const Ordinals& children = *Format->GetLoop(term.Id).S;
                for (int32_t child : children) {
                    const Term& childTerm = Format->GetTerm(child);
                    if (childTerm.Kind() == TermKind::Segment) {
                        if (!add(childTerm, childTerm.O, children, {}, false)) return false;
                    } else if (childTerm.Kind() == TermKind::Loop) {
                        const Ordinals& loopChildren = *Format->GetLoop(childTerm.Id).S;
                        const Term& trigger = Format->GetTerm(loopChildren.front());
                        if (!add(trigger, trigger.O, std::span(loopChildren).subspan(1), children,
                                 false)) {
                            return false;
                        }
                    }
                }
                return true;
            }
            default:
                return true;
        }
    };
    try {
        candidate.Prepared = collect();
    } catch (const X12Exception&) {
        candidate.Prepared = false;
    }
    if (!candidate.Prepared) {
        candidate = Candidate();
        candidate.Key = kCheckAll;
    } else if (candidate.Starts.empty()) {
        candidate.Key = kNever;
    } else {
        candidate.Key = candidate.Starts.size() == 1 ? candidate.Starts.front().Key : kCheckAll;
    }
    return candidate;
}

void ParseSet::ExpectedList::Grow(size_t size) {
    _storage.resize(std::max(size, 2 * _storage.size()));
    _keys.resize(kPad + _storage.size(), kNever);
}

ptrdiff_t ParseSet::ExpectedList::FindBefore(size_t end, uint32_t key) const {
    const __m128i wanted = _mm_set1_epi32(static_cast<int32_t>(key));
    const __m128i any = _mm_set1_epi32(static_cast<int32_t>(kCheckAll));
    for (auto at = static_cast<ptrdiff_t>(end); at > 0; at -= 4) {
        // The keys of the entries at - 4 to at - 1.
        const __m128i keys =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(_keys.data() + kPad + at - 4));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi32(keys, wanted), _mm_cmpeq_epi32(keys, any));
        const int bits = _mm_movemask_ps(_mm_castsi128_ps(hit));
        if (bits != 0) return at - 4 + (31 - __builtin_clz(static_cast<unsigned>(bits)));
    }
    return -1;
}

ParseSet::Expected ParseSet::Resolve(int32_t ordinal) {
    Candidate* candidate = _candidates.Find(ordinal);
    if (candidate == nullptr) candidate = &_candidates.Add(ordinal, Prepare(ordinal));
    return {candidate->Key, ordinal, candidate};
}

template <class List>
void ParseSet::PushFront(List& into, std::span<const int32_t> ordinals) {
    for (auto it = ordinals.rbegin(); it != ordinals.rend(); ++it) {
        if constexpr (std::is_same_v<List, ExpectedList>) {
            into.Push(Resolve(*it));
        } else {
            into.push_back(Resolve(*it));
        }
    }
}

const CodeList* ParseSet::GetCodeList(int32_t id) {
    if (const CodeList* known = _codeLists.Find(id)) return known;
    return &_codeLists.Add(id, Format->GetCodeList(id, true));
}

const std::vector<ParseSet::Expected>& ParseSet::PushedBy(Start& start) {
    std::vector<Expected> pushed;
    pushed.reserve(start.Next.size() + start.Then.size());
    PushFront(pushed, start.Then);
    PushFront(pushed, start.Next);
    return start.Pushed.emplace(std::move(pushed));
}

ParseMatch ParseSet::Parse(int32_t position, std::string_view segment, std::string_view tag,
                           const Separators& separators, const SegmentMasks* masks) {
    int32_t control = -1;
    if (_expected.Empty() && Format->TryGetFromControls(tag, control)) {
        AddToMap(position, control);
        return {true, control};
    }
    const uint32_t key = TagKey(tag);
    SegmentQualifiers values(segment, &separators, tag, masks);
    for (ptrdiff_t found = _expected.FindBefore(_expected.Size(), key); found >= 0;
         found = _expected.FindBefore(static_cast<size_t>(found), key)) {
        const Expected* const entry = _expected.Data() + found;
        // The entries before the match are passed; the matched one stays to match again, with
        // the terms that may follow it inside the matched item in front of it.
        const auto at = static_cast<size_t>(found);
        if (!entry->Match->Prepared) {
            const MatchResult match =
                Format->TryMatch(segment, tag, entry->Ordinal, &separators, position);
            if (!match.Matched) continue;
            _expected.Keep(at + 1, {});
            PushFront(_expected, match.Then);
            PushFront(_expected, match.Next);
            AddToMap(position, match.Ordinal);
            return {true, match.Ordinal};
        }
        for (Start& start : entry->Match->Starts) {
            if (start.Key != key) continue;
            // FSet::IsMatch for a definition whose tag is the segment's.
            if (!start.Plain && segment.size() != tag.size()) {
                if (!values.Fit(*start.First, *start.Second)) continue;
            }
            if (start.Kept) {
                _expected.Keep(at + 1, start.Pushed ? *start.Pushed : PushedBy(start));
            } else {
                _expected.Keep(at + 1, {});
                PushFront(_expected, start.Then);
                PushFront(_expected, start.Next);
            }
            AddToMap(position, start.Ordinal);
            return {true, start.Ordinal};
        }
    }
    if (Format->TryGetFromControls(tag, control)) {
        AddToMap(position, control);
        AddError(position - 1, ResultCode::TransactionSetTrailerMissing);
        _expected.Clear();
        return {true, control};
    }
    if (Errors.size() <= kUnexpectedSegmentCap) {
        ErrorSet& error = Errors.emplace_back();
        error.Index = position + 1;
        error.Tag = ErrorSet::PadTag(std::string(tag));
        error.Code = ResultCode::SegmentNotExpected;
        error.Message = ErrorsList::GetMessage(ResultCode::SegmentNotExpected);
    }
    return {};
}

bool ParseSet::TryAddError(ErrorSet error) {
    if (static_cast<int64_t>(Errors.size()) > _maxErrors) return false;
    Errors.push_back(std::move(error));
    return true;
}

void ParseSet::AddError(int32_t position, int32_t code) {
    TryAddError(ErrorSet(position + 1, code));
}

void ParseSet::AddError(int32_t position, std::string message, int32_t code) {
    TryAddError(ErrorSet(position + 1, code, std::move(message)));
}

}  // namespace x12
