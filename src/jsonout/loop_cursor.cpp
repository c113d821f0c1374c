#include "jsonout/loop_cursor.h"

#include <algorithm>
#include <iterator>

#include "model/exceptions.h"

namespace x12 {

namespace {

// Where the JSON value that ends the text begins. No string written here holds a raw quote, so
// every quote opens or closes one.
size_t LastValueStart(std::string_view json) {
    int64_t depth = 0;
    bool inString = false;
    for (size_t i = json.size(); i-- > 0;) {
        const char c = json[i];
        if (c == '"') {
            inString = !inString;
        } else if (inString) {
            continue;
        } else if (c == '}' || c == ']') {
            ++depth;
        } else if ((c == '{' || c == '[') && --depth == 0) {
            return i;
        }
    }
    throw X12Exception("The repeated instance has no object in the output");
}

}  // namespace

void LoopCursor::CloseAll() {
    while (!_open.empty()) PopFrame();
    _seen.clear();
}

LoopCursor::SeenMembers* LoopCursor::FindSeen(int32_t level) {
    for (SeenMembers& seen : _seen) {
        if (seen.Level == level) return &seen;
    }
    return nullptr;
}

void LoopCursor::ForgetSeen(int32_t fromLevel, int32_t downToAbove) {
    if (_seen.empty()) return;
    std::erase_if(_seen, [&](const SeenMembers& seen) {
        return seen.Level <= fromLevel && seen.Level > downToAbove;
    });
}

void LoopCursor::PopFrame() {
    const Frame frame = _open.back();
    _open.pop_back();
    if (frame.Array) {
        _writer.EndArray();
    } else {
        _writer.EndObject();
        _units.ObjectClosed(_writer, _output, frame.Level);
    }
}

void LoopCursor::WriteName(const TermInfo& term) {
    if (!term.Named) throw ArgumentNullException("propertyName");
    _writer.WriteRawName(term.Block);
}

// The open containers are kept as a stack rather than by level alone, so that a map whose
// levels do not follow its tree still gives balanced brackets.
bool LoopCursor::Close(const TermInfo& term, int32_t fromLevel) {
    while (!_open.empty() && _open.back().Level > term.Level) PopFrame();
    ForgetSeen(fromLevel, term.Level);
    bool isNew = true;
    if (!_open.empty() && !_open.back().Array && _open.back().Level == term.Level) {
        isNew = _open.back().Ordinal != term.Ordinal;
        PopFrame();
    }
    if (!_open.empty() && _open.back().Array && _open.back().Level == term.Level &&
        _open.back().Ordinal != term.Ordinal) {
        PopFrame();
    }
    return isNew;
}

void LoopCursor::Open(const TermInfo& term, bool withName) {
    const bool inOwnArray =
        !_open.empty() && _open.back().Array && _open.back().Ordinal == term.Ordinal;
    if (withName || !inOwnArray) {
        // A member name needs an object around it.
        while (!_open.empty() && _open.back().Array) PopFrame();
        WriteName(term);
        if (term.Repeats) {
            _writer.StartArray();
            _open.push_back({term.Level, term.Ordinal, true});
        }
    }
    // A new instance of the repeating loop that the split segment triggers is one unit.
    if (term.Repeats && _units.StartsAt(term.Ordinal)) _units.StartSplit(_writer, term.Level);
    _writer.StartObject();
    _open.push_back({term.Level, term.Ordinal, false});
}

void LoopCursor::StepOutOrAdd(const TermInfo& term) {
    if (!StepOut(term)) AddByFrames(term);
}

void LoopCursor::AddByFrames(const TermInfo& term) {
    if (Close(term, _lastLevel)) {
        Open(term, true);
        return;
    }
    // The same term again at its level: a new instance.
    if (!term.Repeats) HoldInstances(term);
    Open(term, false);
}

// A term that does not repeat but comes again: the object of its last instance, which ends the
// output, becomes the first element of an array that takes the instances to come, so that none
// is lost and building gives every segment back.
void LoopCursor::HoldInstances(const TermInfo& term) {
    if (!_open.empty() && _open.back().Array && _open.back().Ordinal == term.Ordinal) return;
    ByteBuffer& out = *_writer.Target();
    // Bytes that are only counted need no place, and their start may no longer be held.
    out.Insert(out.Complete() ? LastValueStart(out.View()) : 0, '[');
    _open.push_back({term.Level, term.Ordinal, true});
}

// Out of every frame inside the term's level and of the object at it, then into the term: the
// next instance in its own array, or a member of the object left open.
bool LoopCursor::StepOut(const TermInfo& term) {
    size_t kept = _open.size();
    while (kept > 0 && _open[kept - 1].Level > term.Level) --kept;
    if (kept == 0 || _open[kept - 1].Array) return false;
    bool named = true;
    if (_open[kept - 1].Level == term.Level) {
        // For the next instance of the term, the array under its object is its own and stays;
        // a sibling also ends the array of an instance (an array only ever holds the objects of
        // its own term and stands in an object).
        const bool instance = _open[kept - 1].Ordinal == term.Ordinal;
        if (instance && !term.Repeats) return false;
        --kept;
        named = !instance;
        if (named && kept > 0 && _open[kept - 1].Array) --kept;
    }
    const size_t count = _open.size() - kept;
    if (count > JsonWriter::kMaxClosers) return false;
    uint64_t closers = 0;
    for (size_t i = 0; i < count; ++i) {
        const Frame& frame = _open[_open.size() - 1 - i];
        // Closing a split unit's own object hands the unit out: that is Close's work.
        if (!frame.Array && _units.EndsAt(frame.Level)) return false;
        closers |= uint64_t{frame.Array ? uint8_t{']'} : uint8_t{'}'}} << (8 * i);
    }
    const bool array = named && term.Repeats;
    _writer.Step(closers, count, named ? &term.Block : nullptr, array);
    _open.Truncate(kept);
    if (array) _open.push_back({term.Level, term.Ordinal, true});
    _open.push_back({term.Level, term.Ordinal, false});
    return true;
}

void LoopCursor::AddAll(const TermInfo& group, int32_t member) {
    const std::reverse_iterator<Frame*> innermost(_open.end());
    const std::reverse_iterator<Frame*> outermost(_open.begin());
    const auto otherObject = std::find_if(innermost, outermost, [&](const Frame& frame) {
        return !frame.Array && frame.Level == group.Level;
    });
    if (otherObject != outermost && otherObject->Ordinal != group.Ordinal) {
        std::erase_if(_seen, [&](const SeenMembers& seen) { return seen.Level == group.Level; });
    }
    SeenMembers* seen = FindSeen(group.Level);
    if (seen != nullptr) {
        const auto& members = seen->Members;
        const bool known = std::find(members.begin(), members.end(), member) != members.end();
        if (known && members.back() != member) {
            Close(group, _lastLevel);
            if (!group.Repeats) HoldInstances(group);
            Open(group, false);
            seen = FindSeen(group.Level);
            if (seen == nullptr) seen = &_seen.emplace_back(SeenMembers{group.Level, {}});
            seen->Members.clear();
        }
    } else {
        Close(group, _lastLevel);
        Open(group, true);
        seen = &_seen.emplace_back(SeenMembers{group.Level, {}});
    }
    if (std::find(seen->Members.begin(), seen->Members.end(), member) == seen->Members.end()) {
        seen->Members.push_back(member);
    }
}

}  // namespace x12
