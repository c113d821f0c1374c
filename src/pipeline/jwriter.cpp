#include "pipeline/jwriter.h"

namespace x12 {

JWriter::JWriter(const x12::Separators& separators, std::optional<Splitter> split)
    : _separators(separators), _split(std::move(split)) {}

void JWriter::StartDocument() { _output += '['; }

void JWriter::WriteX12(std::string_view, int32_t, const FSet&, std::optional<std::string_view>,
                       std::optional<std::string_view>) {}

void JWriter::End() {
    _output += ']';
    _ended = true;
}

void JWriter::ClearUnit() {}

std::string_view JWriter::GetJson() const {
    return _ended ? std::string_view(_output) : std::string_view();
}

}  // namespace x12
