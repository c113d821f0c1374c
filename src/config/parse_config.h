#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/options.h"

namespace x12 {

// A regular expression searched in the value, with a match time-out of about one second per
// search and a few seconds for all searches of one object, which serves one call.
class RegexSyntax final : public SyntaxSet {
  public:
    static constexpr size_t kMaxPatternBytes = 4096;
    static constexpr std::chrono::seconds kSearchTimeOut{1};
    static constexpr std::chrono::milliseconds kSearchBudget{5000};

    // Raises for a pattern that does not compile or is longer than kMaxPatternBytes. budget
    // bounds the time of all searches together.
    explicit RegexSyntax(std::string_view validSymbols,
                         std::chrono::milliseconds budget = kSearchBudget);
    ~RegexSyntax() override;
    bool IsValid(std::string_view value) const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

struct ValidateConfig {
    std::optional<std::string> Regex;
    std::optional<std::string> DateFormat;
    std::optional<std::string> TimeFormat;
    bool SkipSeqCount = false;
    bool SkipHlSeq = false;
    int32_t SnipLevel = 0;
    int32_t MaxErrors = 0;

    ReadOptions ToReadOptions() const;
};

struct AckConfig {
    bool SupressTa1 = false;
    bool Ak901P = false;
    bool GenForValid = false;
    bool Gen997 = false;

    x12::AckOptions ToAckOptions() const;
};

struct ParseConfig {
    std::optional<Splitter> Split;
    std::optional<ValidateConfig> Validate;
    std::optional<AckConfig> Ack;

    // Reads the configuration JSON; nullopt when the document is JSON null. Text that is not
    // JSON, or a value of the wrong kind, raises X12Exception.
    static std::optional<ParseConfig> Read(std::string_view json);
};

}  // namespace x12
