#include "config/parse_config.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <chrono>
#include <vector>

#include "base/json_event_handler.h"
#include "base/logger.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

// Each property of the three sections and the sections themselves.
enum class Key {
    Unknown,
    Split,
    Validate,
    Ack,
    LoopId,
    SegmentId,
    SegmentDepth,
    Regex,
    DateFormat,
    TimeFormat,
    SkipSeqCount,
    SkipHlSeq,
    SnipLevel,
    MaxErrors,
    SupressTa1,
    Ak901P,
    GenForValid,
    Gen997,
};

enum class Kind { Section, Text, Bool, Int };

struct KeyName {
    const char* name;  // upper case, as compared
    Key key;
    Kind kind;
};

constexpr KeyName kRootKeys[] = {
    {"SPLIT", Key::Split, Kind::Section},
    {"VALIDATE", Key::Validate, Kind::Section},
    {"ACK", Key::Ack, Kind::Section},
};
constexpr KeyName kSplitKeys[] = {
    {"LOOP_ID", Key::LoopId, Kind::Text},
    {"SEGMENT_ID", Key::SegmentId, Kind::Text},
    {"SEGMENT_DEPTH", Key::SegmentDepth, Kind::Int},
};
constexpr KeyName kValidateKeys[] = {
    {"REGEX", Key::Regex, Kind::Text},
    {"DATE_FORMAT", Key::DateFormat, Kind::Text},
    {"TIME_FORMAT", Key::TimeFormat, Kind::Text},
    {"SKIP_SEQ_COUNT", Key::SkipSeqCount, Kind::Bool},
    {"SKIP_HL_SEQ", Key::SkipHlSeq, Kind::Bool},
    {"SNIP_LEVEL", Key::SnipLevel, Kind::Int},
    {"MAX_ERRORS", Key::MaxErrors, Kind::Int},
};
constexpr KeyName kAckKeys[] = {
    {"SUPRESS_TA1", Key::SupressTa1, Kind::Bool},
    {"AK901_P", Key::Ak901P, Kind::Bool},
    {"GEN_FOR_VALID", Key::GenForValid, Kind::Bool},
    {"GEN997", Key::Gen997, Kind::Bool},
};

// Keys are ASCII, so ignoring case is folding ASCII letters.
bool SameIgnoringCase(std::string_view key, const char* name) {
    size_t i = 0;
    for (; i < key.size(); ++i) {
        if (name[i] == '\0') return false;
        const char c =
            key[i] >= 'a' && key[i] <= 'z' ? static_cast<char>(key[i] - 'a' + 'A') : key[i];
        if (c != name[i]) return false;
    }
    return name[i] == '\0';
}

template <size_t N>
const KeyName* FindKey(const KeyName (&names)[N], std::string_view key) {
    for (const KeyName& entry : names) {
        if (SameIgnoringCase(key, entry.name)) return &entry;
    }
    return nullptr;
}

enum class Where { Top, Root, Split, Validate, Ack };

// Reads the configuration in one forward pass straight into the records.
class ConfigHandler : public JsonEventHandler {
  public:
    std::optional<ParseConfig> result;
    std::string failure;

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }

    bool on_object_begin(boost::system::error_code& ec) {
        if (_skip > 0) return ++_skip, true;
        if (_where == Where::Top) {
            result.emplace();
            _where = Where::Root;
            return true;
        }
        if (_pending == nullptr) return BeginSkip();
        if (_pending->kind != Kind::Section) return Fail(ec, "an object");
        switch (_pending->key) {
            case Key::Split:
                result->Split.emplace();
                _where = Where::Split;
                break;
            case Key::Validate:
                result->Validate.emplace();
                _where = Where::Validate;
                break;
            default:
                result->Ack.emplace();
                _where = Where::Ack;
                break;
        }
        _pending = nullptr;
        return true;
    }

    bool on_object_end(std::size_t, boost::system::error_code&) {
        if (_skip > 0) return --_skip, true;
        _where = _where == Where::Root ? Where::Top : Where::Root;
        return true;
    }

    bool on_array_begin(boost::system::error_code& ec) {
        if (_skip > 0) return ++_skip, true;
        if (_where == Where::Top) return Fail(ec, "an array");
        if (_pending != nullptr) return Fail(ec, "an array");
        return BeginSkip();
    }

    bool on_array_end(std::size_t, boost::system::error_code&) {
        --_skip;
        return true;
    }

    bool on_key_part(std::string_view part, std::size_t, boost::system::error_code&) {
        if (_skip == 0) _key.append(part);
        return true;
    }

    bool on_key(std::string_view part, std::size_t, boost::system::error_code&) {
        if (_skip > 0) return true;
        _key.append(part);
        _pending = Lookup(_key);
        _key.clear();
        return true;
    }

    bool on_string_part(std::string_view part, std::size_t, boost::system::error_code&) {
        if (_skip == 0 && _pending != nullptr) _text.append(part);
        return true;
    }

    bool on_string(std::string_view part, std::size_t, boost::system::error_code& ec) {
        if (!Scalar()) return true;
        if (_pending->kind != Kind::Text) return Fail(ec, "a string");
        _text.append(part);
        SetText(std::move(_text));
        _text.clear();
        return Done();
    }

    bool on_number_part(std::string_view, boost::system::error_code&) { return true; }

    bool on_int64(int64_t value, std::string_view, boost::system::error_code& ec) {
        if (!Scalar()) return true;
        if (_pending->kind != Kind::Int) return Fail(ec, "a number");
        if (value < INT32_MIN || value > INT32_MAX) return Fail(ec, "a number out of range");
        SetInt(static_cast<int32_t>(value));
        return Done();
    }

    bool on_uint64(uint64_t, std::string_view, boost::system::error_code& ec) {
        if (!Scalar()) return true;
        return Fail(ec, _pending->kind == Kind::Int ? "a number out of range" : "a number");
    }

    bool on_double(double, std::string_view text, boost::system::error_code& ec) {
        if (!Scalar()) return true;
        // "-0" is a whole number, the one that arrives as a double.
        if (_pending->kind == Kind::Int && text == "-0") {
            SetInt(0);
            return Done();
        }
        return Fail(ec, "a number that is not a whole number");
    }

    bool on_bool(bool value, boost::system::error_code& ec) {
        if (!Scalar()) return true;
        if (_pending->kind != Kind::Bool) return Fail(ec, "a boolean");
        SetBool(value);
        return Done();
    }

    bool on_null(boost::system::error_code& ec) {
        if (_where == Where::Top) return true;
        if (!Scalar()) return true;
        switch (_pending->kind) {
            case Kind::Section:
                ClearSection(_pending->key);
                break;
            case Kind::Text:
                SetText(std::nullopt);
                break;
            default:
                return Fail(ec, "null");
        }
        return Done();
    }

    bool on_comment_part(std::string_view, boost::system::error_code&) { return true; }
    bool on_comment(std::string_view, boost::system::error_code&) { return true; }

  private:
    Where _where = Where::Top;
    const KeyName* _pending = nullptr;
    int _skip = 0;
    std::string _key;
    std::string _text;

    const KeyName* Lookup(std::string_view key) const {
        switch (_where) {
            case Where::Root:
                return FindKey(kRootKeys, key);
            case Where::Split:
                return FindKey(kSplitKeys, key);
            case Where::Validate:
                return FindKey(kValidateKeys, key);
            default:
                return FindKey(kAckKeys, key);
        }
    }

    // A scalar value that belongs to a known property (or the whole document).
    bool Scalar() {
        if (_skip > 0) return false;
        if (_where == Where::Top) {
            _where = Where::Root;  // any scalar document but null is of the wrong kind
            _pending = &kWholeDocument;
            return true;
        }
        return _pending != nullptr;
    }

    bool BeginSkip() {
        _skip = 1;
        return true;
    }

    bool Done() {
        _pending = nullptr;
        return true;
    }

    bool Fail(boost::system::error_code& ec, std::string_view found) {
        if (_pending == nullptr || _pending == &kWholeDocument) {
            failure = "The configuration must be a JSON object or null, not ";
        } else {
            failure = "The configuration value of '";
            for (const char* c = _pending->name; *c != '\0'; ++c) {
                failure += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
            }
            failure += "' has the wrong kind: ";
        }
        failure += found;
        ec = boost::json::error::syntax;
        return false;
    }

    void ClearSection(Key key) {
        if (key == Key::Split) result->Split.reset();
        if (key == Key::Validate) result->Validate.reset();
        if (key == Key::Ack) result->Ack.reset();
    }

    void SetText(std::optional<std::string> value) {
        switch (_pending->key) {
            case Key::LoopId:
                result->Split->LoopId = std::move(value);
                break;
            case Key::SegmentId:
                result->Split->SegmentId = std::move(value);
                break;
            case Key::Regex:
                result->Validate->Regex = std::move(value);
                break;
            case Key::DateFormat:
                result->Validate->DateFormat = std::move(value);
                break;
            default:
                result->Validate->TimeFormat = std::move(value);
                break;
        }
    }

    void SetInt(int32_t value) {
        switch (_pending->key) {
            case Key::SegmentDepth:
                result->Split->SegmentDepth = value;
                break;
            case Key::SnipLevel:
                result->Validate->SnipLevel = value;
                break;
            default:
                result->Validate->MaxErrors = value;
                break;
        }
    }

    void SetBool(bool value) {
        switch (_pending->key) {
            case Key::SkipSeqCount:
                result->Validate->SkipSeqCount = value;
                break;
            case Key::SkipHlSeq:
                result->Validate->SkipHlSeq = value;
                break;
            case Key::SupressTa1:
                result->Ack->SupressTa1 = value;
                break;
            case Key::Ak901P:
                result->Ack->Ak901P = value;
                break;
            case Key::GenForValid:
                result->Ack->GenForValid = value;
                break;
            default:
                result->Ack->Gen997 = value;
                break;
        }
    }

    static constexpr KeyName kWholeDocument{"", Key::Unknown, Kind::Section};
};

bool IsJsonWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<ParseConfig> ParseConfig::Read(std::string_view json) {
    boost::json::parse_options options;
    options.max_depth = 64;
    boost::json::basic_parser<ConfigHandler> parser(options);
    boost::system::error_code ec;
    const std::size_t used = parser.write_some(false, json.data(), json.size(), ec);
    if (ec) {
        const std::string& failure = parser.handler().failure;
        throw JsonException(failure.empty() ? "The configuration is not valid JSON: " + ec.message()
                                            : failure);
    }
    for (std::size_t i = used; i < json.size(); ++i) {
        if (!IsJsonWhiteSpace(json[i])) {
            throw JsonException("The configuration has content after its JSON value");
        }
    }
    return std::move(parser.handler().result);
}

ReadOptions ValidateConfig::ToReadOptions() const {
    ReadOptions read;
    x12::ValidateOptions& options = read.ValidateOptions.emplace();
    if (DateFormat && !DateFormat->empty()) options.DateFormat = DateFormat;
    if (TimeFormat && !TimeFormat->empty()) options.TimeFormat = TimeFormat;
    if (Regex && !Regex->empty()) options.Regex = std::make_shared<RegexSyntax>(*Regex);
    options.SkipHlSeq = SkipHlSeq;
    options.SkipSeqCount = SkipSeqCount;
    if (MaxErrors > 0) options.MaxErrors = MaxErrors;
    if (SnipLevel >= 1 && SnipLevel <= 4) options.SnipLevel = SnipLevel;
    return read;
}

x12::AckOptions AckConfig::ToAckOptions() const {
    return x12::AckOptions{Gen997, Ak901P, GenForValid, SupressTa1};
}

struct RegexSyntax::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    std::chrono::steady_clock::time_point deadline;
    // Time spent searching so far: a pattern that is slow on many values is stopped as a whole,
    // not only search by search.
    std::chrono::steady_clock::duration spent{};
    std::chrono::steady_clock::duration budget{};

    // The engine calls back every few thousand steps; a search past its second stops there.
    static UBool Continue(const void* context, int32_t) {
        return std::chrono::steady_clock::now() < static_cast<const Impl*>(context)->deadline;
    }
};

RegexSyntax::RegexSyntax(std::string_view validSymbols, std::chrono::milliseconds budget)
    : _impl(std::make_unique<Impl>()) {
    _impl->budget = budget;
    if (validSymbols.empty()) throw ArgumentNullException("validSymbols");
    if (validSymbols.size() > kMaxPatternBytes) {
        throw X12Exception("The pattern of validate.regex is longer than " +
                           std::to_string(kMaxPatternBytes) + " bytes");
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(
        icu::StringPiece(validSymbols.data(), static_cast<int32_t>(validSymbols.size())));
    _impl->pattern.reset(icu::RegexPattern::compile(pattern, 0, where, status));
    if (U_SUCCESS(status)) _impl->matcher.reset(_impl->pattern->matcher(status));
    if (U_FAILURE(status)) {
        throw X12Exception("Invalid pattern '" + std::string(validSymbols) + "' at offset " +
                           std::to_string(where.offset) + ": " + u_errorName(status));
    }
    _impl->matcher->setMatchCallback(&Impl::Continue, _impl.get(), status);
}

RegexSyntax::~RegexSyntax() = default;

bool RegexSyntax::IsValid(std::string_view value) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(value.data(), static_cast<int32_t>(value.size())));
    _impl->matcher->reset(text);
    const auto start = std::chrono::steady_clock::now();
    const auto left = _impl->budget - _impl->spent;
    _impl->deadline = start + std::min<std::chrono::steady_clock::duration>(kSearchTimeOut, left);
    const bool found = _impl->matcher->find(status);
    _impl->spent += std::chrono::steady_clock::now() - start;
    if (status == U_REGEX_STOPPED_BY_CALLER) {
        if (_impl->spent < _impl->budget) {
            throw X12Exception("The pattern search ran past its time-out");
        }
        const std::string message =
            "Pattern matching of validate.regex took more than " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(_impl->budget).count()) +
            " ms in this call; validation stops. Use a simpler pattern.";
        Log(4, message);
        throw X12Exception(message);
    }
    if (U_FAILURE(status))
        throw X12Exception(std::string("Pattern search failed: ") + u_errorName(status));
    return found;
}

}  // namespace x12
