#include "pipeline/jwriter.h"

namespace x12 {

JWriter::JWriter(const x12::Separators& separators, std::optional<Splitter> split)
    : _separators(separators), _units(std::move(split)) {}

void JWriter::StartDocument() { _writer.StartArray(); }

void JWriter::WriteX12(std::string_view, int32_t, const FSet&, std::optional<std::string_view>,
                       std::optional<std::string_view>) {}

void JWriter::End() {
    // The end of input is the next segment: the unit of the last one has been handed out.
    _units.ClearChunk();
    _writer.EndArray();
    _units.Finish(_output);
}

}  // namespace x12
