#include "validation/seq_context.h"

#include <string>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "validation/decimal.h"
#include "validation/validation_set.h"

namespace x12 {

namespace {

constexpr const char* NotNumeric = "SeqCount pos must be numeric.";

int32_t ReadSetting(std::string_view part) {
    const std::optional<int32_t> value = SegmentHelper::ParseInteger(part);
    if (!value) throw X12Exception(NotNumeric);
    return *value;
}

// A number as decimal digits after the host's negative sign.
std::string FormatNumber(int32_t value) {
    if (value >= 0) return std::to_string(value);
    // Widening before negation keeps the lowest 32-bit value from overflowing.
    return NumberFormat::Current().NegativeSign + std::to_string(-int64_t{value});
}

}  // namespace

SeqContext::SeqContext(const Segment& definition) {
    // A view of the setting itself: value_or would hand back a temporary that dies here.
    const std::string_view setting =
        definition.SeqC ? std::string_view(*definition.SeqC) : std::string_view();
    // With no comma the first substr takes the whole setting, so "abc" raises the not-numeric
    // message while "3" gets as far as the comma check.
    const size_t comma = setting.find(',');
    _pos = ReadSetting(setting.substr(0, comma));
    if (comma == std::string_view::npos) {
        throw X12Exception("SeqCount pos and offset must be a positive number.");
    }
    const std::string_view rest = setting.substr(comma + 1);
    _offset = ReadSetting(rest.substr(0, rest.find(',')));
    if (_pos < 0 || _offset < 0) {
        throw X12Exception("SeqCount pos and offset must be a positive number.");
    }
    if (!definition.S || static_cast<size_t>(_pos) >= definition.S->size()) {
        throw X12Exception("Index was outside the bounds of the array.");
    }
    _elementOrdinal = (*definition.S)[static_cast<size_t>(_pos)];
}

void SeqContext::Add(std::string_view segment, const SeparatorText& separator, int32_t ordinal,
                     int32_t index) {
    PieceCursor pieces(segment, separator);
    std::string_view piece;
    pieces.Next(piece);  // the tag
    // _pos counts from 0 after the tag, so _pos + 1 pieces are read.
    for (int32_t i = 0; i <= _pos; ++i) {
        if (!pieces.Next(piece)) return;
    }
    _values.push_back({SegmentHelper::ParseInteger(piece), index, ordinal});
}

void SeqContext::Validate(ValidationSet& validationSet, const FSet& map) const {
    int64_t expected = int64_t{_offset} + 1;
    for (const Occurrence& occurrence : _values) {
        int32_t code = 0;
        std::optional<std::string> data;
        if (!occurrence.Value) {
            code = ResultCode::SequenceValueNotNumeric;
        } else if (*occurrence.Value != expected) {
            code = ResultCode::SegmentOutOfSequence;
            data = FormatNumber(*occurrence.Value);
        }
        ++expected;
        if (code == 0) continue;
        validationSet.AddError(
            ErrorSet(occurrence.Index + 1, ValidationSet::GetSegmentTag(occurrence.Ordinal, map),
                     ValidationSet::GetLoopId(occurrence.Ordinal, map), code, _pos + 1,
                     ValidationSet::GetElementTag(_elementOrdinal, map), 0, 0, std::move(data)));
    }
}

}  // namespace x12
