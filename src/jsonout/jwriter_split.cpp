#include "jsonout/jwriter.h"

namespace x12 {

void JWriter::StartSplit(int32_t level) { _units.StartSplit(_writer, level); }

void JWriter::EndSplit() { _units.EndSplit(_writer, _output); }

bool JWriter::HoldsLastUnit() const { return _units.HoldsLastUnit(); }

void JWriter::ClearUnit() { _units.ClearChunk(); }

std::string_view JWriter::GetJson() const { return _units.SplitChunk(); }

}  // namespace x12
