#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/json_bytes.h"
#include "jsonout/split_units.h"
#include "jsonout/term_cache.h"

namespace x12 {

// Where the writer stands in the loops of the open transaction set: the JSON objects and arrays
// open for loop and segment terms, innermost last, and the members already seen in each open
// All group. It opens and closes them as each segment's term asks.
class LoopCursor {
  public:
    LoopCursor(JsonWriter& writer, ByteBuffer& output, SplitUnits& units)
        : _writer(writer), _output(output), _units(units) {}

    // Steps to a new object for the term. The usual steps, as Close and Open would take them,
    // are written at once where neither would do anything more: into a child of the open
    // object, or from the open object to a sibling of another term, with no array around it.
    // They are inlined into the writer, which takes one or two at every segment.
    void Add(const TermInfo& term) {
        if (_open.empty() || !_seen.empty() || !term.Named ||
            (term.Repeats && _units.StartsAt(term.Ordinal)) || _open.back().Array) {
            return AddByFrames(term);
        }
        Frame& last = _open.back();
        const Frame opened{term.Level, term.Ordinal, term.Repeats};
        if (last.Level < term.Level) {
            _writer.Step(0, 0, &term.Block, term.Repeats);
            _open.push_back(opened);
        } else if (last.Level == term.Level && last.Ordinal != term.Ordinal &&
                   (_open.size() < 2 || !_open[_open.size() - 2].Array) &&
                   !_units.EndsAt(last.Level)) {
            _writer.Step('}', 1, &term.Block, term.Repeats);
            last = opened;
        } else {
            return StepOutOrAdd(term);
        }
        if (term.Repeats) _open.push_back({term.Level, term.Ordinal, false});
    }
    // The member of an All group is present: opens the group or its next instance as needed.
    void AddAll(const TermInfo& group, int32_t member);
    // Closes the objects down to the term's level (for the trailer of the transaction set).
    void CloseTo(const TermInfo& term) { Close(term, _lastLevel); }
    // Closes every open object and array of the transaction set.
    void CloseAll();
    // The level of the segment just written.
    void SetLastLevel(int32_t level) { _lastLevel = level; }

  private:
    // One open JSON object or array of a term, at the term's level.
    struct Frame {
        int32_t Level;
        int32_t Ordinal;
        bool Array;
    };
    // The open frames, innermost last: a vector whose push is inlined, since the writer pushes
    // and pops a frame or two at nearly every segment; only growth is out of line.
    class FrameStack {
      public:
        bool empty() const { return _size == 0; }
        size_t size() const { return _size; }
        Frame& back() { return _frames[_size - 1]; }
        Frame& operator[](size_t i) { return _frames[i]; }
        [[gnu::always_inline]] void push_back(Frame frame) {
            if (_size == _frames.size()) Grow();
            _frames[_size++] = frame;
        }
        void pop_back() { --_size; }
        // Drops the frames from position kept on.
        void Truncate(size_t kept) { _size = kept; }
        Frame* begin() { return _frames.data(); }
        Frame* end() { return _frames.data() + _size; }

      private:
        [[gnu::noinline]] void Grow() { _frames.resize(_frames.size() * 2 + 16); }
        std::vector<Frame> _frames;
        size_t _size = 0;
    };
    struct SeenMembers {
        int32_t Level;
        std::vector<int32_t> Members;  // in the order first added
    };

    void HoldInstances(const TermInfo& term);
    // The other steps: out of open frames at once where that is all it takes, else by Close
    // and Open; and by Close and Open alone.
    [[gnu::noinline]] void StepOutOrAdd(const TermInfo& term);
    [[gnu::noinline]] void AddByFrames(const TermInfo& term);
    bool StepOut(const TermInfo& term);
    void Open(const TermInfo& term, bool withName);
    bool Close(const TermInfo& term, int32_t fromLevel);
    void PopFrame();
    void WriteName(const TermInfo& term);
    SeenMembers* FindSeen(int32_t level);
    void ForgetSeen(int32_t fromLevel, int32_t downToAbove);

    JsonWriter& _writer;
    ByteBuffer& _output;
    SplitUnits& _units;
    FrameStack _open;
    std::vector<SeenMembers> _seen;
    int32_t _lastLevel = 0;
};

}  // namespace x12
