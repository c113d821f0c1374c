#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/options.h"
#include "base/result_code.h"
#include "model/records.h"
#include "model/segment_helper.h"
#include "model/text_units.h"
#include "validation/length_rule.h"

namespace x12 {

// Pure checks of one element value (one repetition of a simple element or component). Each
// answers 0 when the value passes, otherwise the error code to record.
class ElementValidator {
  public:
    // The data type check, chosen by the definition's type name; codes is the element's code
    // list in comma form (empty: any value).
    static int32_t ValidateX12Type(std::string_view value, const Element& element,
                                   const ValidateOptions& options, std::string_view codes);
    static int32_t ValidateLength(std::string_view value, const Element& element,
                                  const ValidateOptions& options);
    // The same checks with the type already told from the definition's type name; list, when
    // given, is codes made ready for many lookups.
    static int32_t ValidateX12Type(std::string_view value, const Element& element, ValueCheck check,
                                   const ValidateOptions& options, std::string_view codes,
                                   const CodeList* list);
    // The code check of a value against a list made ready for many lookups.
    static int32_t ValidateCode(std::string_view value, const CodeList& list) {
        return list.Contains(value, CodeList::Pack(value)) ? 0 : ResultCode::InvalidEdiCode;
    }
    // False where the type check passes every value: a type with no check, text with no syntax
    // set, a code element without codes.
    static bool ChecksValues(ValueCheck check, const ValidateOptions& options,
                             std::string_view codes);
    static int32_t ValidateLength(std::string_view value, const LengthRule& rule,
                                  const ValidateOptions& options) {
        const bool signless =
            rule.Count == LengthCount::Units || value.empty() || value.front() != '-';
        if (signless && value.size() <= rule.Ceiling) {
            if (value.size() >= rule.UnitFloor) return 0;
            if (value.size() >= rule.AsciiFloor && TextUnits::IsAscii(value)) return 0;
        }
        return CountLength(value, rule.Min, rule.Max, rule.Count, options);
    }
    // The date or date-range check of a date-time-period element; qualifier is the value of
    // the element just before it, nullopt when there is none.
    static int32_t ValidateDtp(std::string_view value, std::optional<std::string_view> qualifier,
                               const ValidateOptions& options) {
        return ValidateDtp(value, qualifier ? &*qualifier : nullptr, options);
    }
    // The same with the qualifier by pointer, null when there is none, for the loops over
    // values: an optional passed by value goes through memory.
    static int32_t ValidateDtp(std::string_view value, const std::string_view* qualifier,
                               const ValidateOptions& options);

    static int32_t ValidateX12N(std::string_view value, const ValidateOptions& options);
    static int32_t ValidateAN(std::string_view value, const ValidateOptions& options);
    static int32_t ValidateR(std::string_view value, const ValidateOptions& options);
    static int32_t ValidateDate(std::string_view value, const ValidateOptions& options);
    static int32_t ValidateTime(std::string_view value, const ValidateOptions& options);

    // Exact parses against a date pattern (letters y, M, d) or a time-of-day pattern (h, m, s,
    // f); other characters stand for themselves, quotes and a backslash make letters literal.
    static bool IsDate(std::string_view value, std::string_view pattern);
    // currentYear stands for a pattern without a year; 0 reads the clock.
    static bool IsDate(std::string_view value, std::string_view pattern, int32_t currentYear);
    // The year of today, for IsDate.
    static int32_t CurrentYear();
    static bool IsTime(std::string_view value, std::string_view pattern);

  private:
    static int32_t CountLength(std::string_view value, int32_t min, int32_t max, LengthCount count,
                               const ValidateOptions& options);
};

}  // namespace x12
