#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/options.h"
#include "base/separators.h"
#include "model/error_set.h"
#include "validation/envelope_error_context.h"

namespace x12 {

class ValidationSet;

// Writes the 999 or 997 functional acknowledgment, with an optional TA1, of one validation
// result in the separators of the received input. One instance serves one Generate call.
class X12Ack {
  public:
    // The local date and time of day, read once per acknowledgment so that no two dates or
    // times in it straddle a midnight.
    using Clock = std::function<std::tm()>;

    X12Ack();
    // For a fixed moment in tests.
    explicit X12Ack(Clock clock);

    // The whole acknowledgment text, empty when no interchange holds a group. Sorts the error
    // list and changes nothing else in the validation result.
    std::string Generate(ValidationSet& validationSet, const Separators* separators,
                         std::optional<AckOptions> options);

    // TA1 note codes that make the TA1 a rejection, in the order they are looked for.
    std::vector<std::string> RejectNoteCodes;

  private:
    using Findings = std::span<const ErrorSet>;

    void GenerateISA(const EnvelopeErrorContext& envelope);
    void GenerateTA1(const EnvelopeErrorContext& envelope, Findings findings);
    void GenerateGS(const GroupErrorContext& group);
    void GenerateST();
    void GenerateAK1(const GroupErrorContext& group);
    // Answers the number of segments written. Accepted gives IK501, which AK9 counts too.
    int32_t GenerateAK2Loop(const MessageErrorContext& message, Findings findings, bool accepted);
    void GenerateAK2(const MessageErrorContext& message);
    // start is the index of the transaction set's ST.
    void GenerateIK3(const ErrorSet& finding, int32_t start);
    void GenerateIK4(const ErrorSet& finding);
    void GenerateIK5(bool accepted, bool segmentsInError,
                     const std::vector<const ErrorSet*>& setFindings);
    void GenerateAK9(const GroupErrorContext& group, int32_t accepted);
    void GenerateSE(int32_t segments);
    void GenerateGE();
    void GenerateIEA(int32_t groups);

    // The last index of the interchange range of the envelope at a position of the list, its
    // IEA included.
    int32_t GetEnvelopeEndIndex(size_t envelope) const;
    // The last index of the range of one transaction set.
    int32_t GetMessageEndIndex(size_t envelope, size_t group, size_t message) const;
    // The findings whose index lies from first through last.
    Findings Within(int32_t first, int32_t last) const;
    // Whether a copied value can stand in an element: no separator of the acknowledgment in it.
    bool Fits(std::string_view value) const;

    void Begin(std::string_view tag);
    void Element(std::string_view value);
    void Element(int32_t value);
    // A received ISA element, padded with spaces or cut to its fixed width.
    void FixedElement(std::string_view value, size_t width);
    void End();

    ValidationSet* _validationSet = nullptr;
    AckOptions _settings;
    const Separators* _separators = nullptr;
    Clock _clock;
    std::string _elementSeparator;
    std::string _terminator;
    std::string _componentSeparator;
    std::string _repetitionSeparator;
    std::tm _moment{};
    // The last control numbers given to an acknowledgment interchange and group.
    int32_t _interchanges = 0;
    int32_t _groups = 0;
    std::span<const ErrorSet> _errors;
    std::string _text;
};

}  // namespace x12
