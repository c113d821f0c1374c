#include "jsonout/split_units.h"

#include <utility>

namespace x12 {

SplitUnits::SplitUnits(std::optional<Splitter> splitter)
    : _splitter(std::move(splitter)),
      _onTransactions(_splitter && _splitter->SegmentId && *_splitter->SegmentId == "ST") {}

void SplitUnits::BeginSegment(int32_t level, std::string_view tag,
                              const std::optional<std::string_view>& parentLoopId,
                              int32_t parentLoop) {
    _chunk = {};
    _startLoop = 0;
    if (!_splitter || level != _splitter->SegmentDepth || !_splitter->SegmentId ||
        tag != *_splitter->SegmentId) {
        return;
    }
    const std::optional<std::string>& loopId = _splitter->LoopId;
    if (loopId && !loopId->empty() && parentLoopId != std::string_view(*loopId)) return;
    _startLoop = parentLoop;
}

void SplitUnits::StartSplit(JsonWriter& writer, int32_t level) {
    if (_unitOpen) {
        _finished.assign(_unit.Data(), _unit.Size());
        _chunk = _finished;
    }
    _unit.Clear();
    writer.Retarget(&_unit);
    _unitOpen = true;
    _unitLevel = level;
}

void SplitUnits::EndSplit(JsonWriter& writer, ByteBuffer& main) {
    if (!_unitOpen) return;
    _finished.assign(_unit.Data(), _unit.Size());
    _chunk = _finished;
    _unit.Clear();
    writer.Retarget(&main);
    _unitOpen = false;
}

void SplitUnits::Finish(const ByteBuffer& main) {
    if (_chunk.empty()) {
        _chunk = JoinJson(main);
        return;
    }
    _final = JoinJson(main);
    _finalHeld = true;
}

std::string_view SplitUnits::JoinJson(const ByteBuffer& main) {
    if (!_unitOpen) return main.View();
    _joined.assign(main.Data(), main.Size());
    _joined.append(_unit.Data(), _unit.Size());
    return _joined;
}

void SplitUnits::ClearChunk() {
    _chunk = {};
    if (_finalHeld) {
        _chunk = _final;
        _finalHeld = false;
    }
}

}  // namespace x12
