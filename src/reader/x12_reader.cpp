#include "reader/x12_reader.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <string>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "model/message_context.h"
#include "model/segment_helper.h"

namespace x12 {

namespace {

constexpr size_t kHeaderWindow = 1024;
constexpr int32_t kMaxParseErrors = 10000;

bool IsLetterOrDigit(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER:
            return true;
        default:
            return false;
    }
}

// Build writes only separators up to U+FFFF, so the reader takes no other: what parse accepts
// can always be built back.
constexpr char32_t kLastSeparator = 0xFFFF;

// A separator is no letter or digit, and within that range.
bool IsUnusableSeparator(char32_t c) { return c > kLastSeparator || IsLetterOrDigit(c); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The first 1024 UTF-16 units of the text as code points; what the text lacks is U+0000. Held in
// place: every call reads one.
class HeaderWindow {
  public:
    explicit HeaderWindow(std::string_view text) {
        size_t units = 0;
        int32_t i = 0;
        const int32_t length =
            static_cast<int32_t>(std::min<size_t>(text.size(), 4 * kHeaderWindow));
        while (i < length && units < kHeaderWindow) {
            // Plain ASCII, the usual header, needs no decoding.
            if (static_cast<unsigned char>(text[static_cast<size_t>(i)]) < 0x80) {
                _points[_size++] = static_cast<unsigned char>(text[static_cast<size_t>(i++)]);
                ++units;
                continue;
            }
            UChar32 c;
            U8_NEXT_OR_FFFD(text.data(), i, length, c);
            units += c >= 0x10000 ? 2 : 1;
            _points[_size++] = static_cast<char32_t>(c);
        }
        while (units++ < kHeaderWindow) _points[_size++] = U'\0';
    }
    std::u32string_view View() const { return {_points.data(), _size}; }

  private:
    // A code point takes one or two units, so there are never more points than units.
    std::array<char32_t, kHeaderWindow> _points;
    size_t _size = 0;
};

// A 32-bit whole number with surrounding white space and one leading sign allowed.
std::optional<int32_t> ParseWholeNumber(std::u32string_view piece) {
    auto white = [](char32_t c) { return c == U' ' || (c >= U'\t' && c <= U'\r'); };
    while (!piece.empty() && white(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && white(piece.back())) piece.remove_suffix(1);
    bool negative = false;
    if (!piece.empty() && (piece.front() == U'+' || piece.front() == U'-')) {
        negative = piece.front() == U'-';
        piece.remove_prefix(1);
    }
    if (piece.empty()) return std::nullopt;
    int64_t value = 0;
    for (char32_t c : piece) {
        if (c < U'0' || c > U'9') return std::nullopt;
        value = value * 10 + (c - U'0');
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Checked before the base reader looks at the bytes.
const char* RequireInput(const char* data) {
    if (data == nullptr) throw ArgumentNullException("ediStream");
    return data;
}

}  // namespace

X12Reader::X12Reader(const char* data, size_t size, std::shared_ptr<const IModelClient> modelClient,
                     OperationMode mode, const std::optional<ReadOptions>& options)
    : BaseReader(RequireInput(data), size, options ? options->Encoding : TextEncoding::Utf8) {
    if (options && options->Separators) {
        SetSeparators(*options->Separators);
    } else {
        SetSeparators(ReadSeparators());
    }
    _payload = std::make_unique<ParseSet>(kMaxParseErrors, std::move(modelClient),
                                          FSet::CreateRunning("X12"));
    Init(mode, options);
}

x12::Separators X12Reader::ReadSeparators() {
    const std::string_view text = Text();
    if (text.empty()) throw X12Exception("No data in buffer.");
    const HeaderWindow held(text);
    const std::u32string_view window = held.View();
    size_t start = 0;
    while (start < window.size() &&
           (window[start] == U'\r' || window[start] == U'\n' || window[start] == U' ')) {
        ++start;
    }
    if (window.size() - start < 4) {
        throw X12Exception("No ISA header in the first 1024 characters");
    }
    const std::u32string_view header = window.substr(start);

    x12::Separators separators;
    separators.DataElement = header[3];
    if (header.substr(0, 3) != U"ISA") throw ParserException(0, ResultCode::IsaSegmentNotFound);

    size_t headerEnd = std::u32string_view::npos;
    char32_t standardsFirst = 0;
    size_t pieceStart = 0;
    for (int piece = 0; pieceStart <= header.size(); ++piece) {
        size_t pieceEnd = header.find(separators.DataElement, pieceStart);
        if (pieceEnd == std::u32string_view::npos) pieceEnd = header.size();
        const std::u32string_view value = header.substr(pieceStart, pieceEnd - pieceStart);
        if (piece == 11) {
            if (value.empty()) throw X12Exception("The ISA header has an empty ISA11");
            separators.RepetitionDataElement = value[0];
            standardsFirst = value[0];
        } else if (piece == 12) {
            const std::optional<int32_t> version = ParseWholeNumber(value);
            if (!version || *version <= 401 || IsLetterOrDigit(*separators.RepetitionDataElement)) {
                separators.RepetitionDataElement.reset();
            }
        } else if (piece == 16) {
            if (!value.empty()) separators.ComponentDataElement = value[0];
            if (value.size() >= 2) {
                separators.Segment = value[1];
                headerEnd = pieceStart + 1;
            }
            break;
        }
        pieceStart = pieceEnd + 1;
    }

    if (separators.DataElement == U'\0') throw X12Exception("Invalid element separator");
    if (IsUnusableSeparator(separators.DataElement))
        throw ParserException(0, ResultCode::ElementSeparatorInvalid);
    if (!separators.Segment || IsUnusableSeparator(*separators.Segment))
        throw ParserException(0, ResultCode::SegmentDelimiterUnknown);
    if (!separators.ComponentDataElement || IsUnusableSeparator(*separators.ComponentDataElement)) {
        throw ParserException(0, ResultCode::ComponentSeparatorInvalid);
    }
    const std::u32string_view headerText = header.substr(0, headerEnd);
    if (headerText.find(*separators.Segment) != std::u32string_view::npos ||
        headerText.find(U'\r') != std::u32string_view::npos ||
        headerText.find(U'\n') != std::u32string_view::npos) {
        throw ParserException(0, ResultCode::IsaSegmentInvalid);
    }
    // Build takes ISA11 as the repetition separator in every version.
    if (standardsFirst > kLastSeparator) throw ParserException(0, ResultCode::IsaSegmentInvalid);
    return separators;
}

void X12Reader::Init(OperationMode mode, const std::optional<ReadOptions>& options) {
    const x12::Separators& separators = Separators();
    if (separators.Segment && separators.ComponentDataElement && separators.DataElement != 0 &&
        separators.DataElement < 0x80) {
        _tagEnd = static_cast<char>(separators.DataElement);
    }
    // Block reads also need one-byte component and segment separators.
    if (_tagEnd != 0 && *separators.ComponentDataElement < 0x80 && *separators.Segment < 0x80) {
        _scanner.emplace(static_cast<char>(separators.DataElement),
                         static_cast<char>(*separators.ComponentDataElement),
                         static_cast<char>(*separators.Segment));
    }
    _mode = mode;
    if (options) _model = options->Model;
    if (HasFlag(mode, OperationMode::Json)) {
        _jsonWriter =
            std::make_unique<JWriter>(Separators(), options ? options->Split : std::nullopt);
        _jsonWriter->Reserve(Text().size());
        _jsonWriter->StartDocument();
    }
    _payload->KeepData(HasFlag(mode, OperationMode::Validate));
    if (HasFlag(mode, OperationMode::Validate)) {
        // Segments are seldom shorter than this: the list of matched segments then needs no
        // regrowth on the way, and reserved room that is never touched costs no memory.
        _payload->ReserveData(Text().size() / 16);
        _validator = std::make_unique<X12Validator>(
            Separators(), options ? options->ValidateOptions : std::nullopt);
    }
}

bool X12Reader::Read() {
    const int32_t position = _segmentCounter;
    try {
        std::string_view scanned;
        SegmentMasks masks;
        if (_scanner && ReadScannedSegment(*_scanner, scanned, masks)) {
            ReadOne(position, scanned, &masks);
            return true;
        }
        const std::optional<std::string_view> text = ReadSegment();
        if (!text) {
            Clear();
            return false;
        }
        if (text->empty()) {
            if (_jsonWriter) _jsonWriter->ClearUnit();
            return true;
        }
        ReadOne(position, *text, nullptr);
        return true;
    } catch (const ParserException& e) {
        _payload->AddError(e.Index, e.Code);
    } catch (const ModelException& e) {
        _payload->AddError(position, e.what(), ResultCode::ModelMapConfigurationInvalid);
    } catch (const InvalidDataException& e) {
        _payload->AddError(position, e.what(), ResultCode::TransactionSetNotSupported);
    } catch (const HttpRequestException& e) {
        _payload->AddError(position, e.what(), ResultCode::NoConnection);
    } catch (const std::exception& e) {
        _payload->AddError(position, e.what(), ResultCode::UnexpectedError);
    }
    if (_jsonWriter) _jsonWriter->Abandon();
    Clear();
    return false;
}

void X12Reader::ReadOne(int32_t position, std::string_view text, const SegmentMasks* masks) {
    const x12::Separators& separators = Separators();
    const std::string_view tag = TagOf(text, position, masks);
    const bool isSt = EqualsIgnoringAsciiCase(tag, "ST");
    // Held by the reader, so that other segments pass no string of their own.
    std::optional<std::string_view> messageId;
    if (isSt) {
        if (_payload->HasExpected()) _payload->AddError(position, ResultCode::StSegmentMisplaced);
        const MessageContext context =
            SegmentHelper::BuildContext(text, _lastGs, &separators, position, _model);
        _payload->StartParsing(context);
        _messageId = context.GetId();
        messageId = _messageId;
    }
    ++_segmentCounter;
    const ParseMatch match = _payload->Parse(position, text, tag, separators, masks);
    if (!match.Matched) {
        if (_jsonWriter) _jsonWriter->ClearUnit();
        return;
    }
    if (EqualsIgnoringAsciiCase(tag, "SE")) _payload->DropExpected();
    if (EqualsIgnoringAsciiCase(tag, "GS")) _lastGs.emplace(text);
    const FSet& map = *_payload->Format;
    if (_jsonWriter) _jsonWriter->WriteX12(text, match.Ordinal, map, messageId, masks);
    if (_validator && _validator->GetOptions().SnipLevel > 1) {
        _validator->ValidateSegments(text, match.Ordinal, map, messageId, masks);
    }
}

std::string_view X12Reader::TagOf(std::string_view text, int32_t position,
                                  const SegmentMasks* masks) const {
    // Masks are made only with the one-byte separators that a plain scan needs too.
    if (masks != nullptr) {
        const unsigned at = SegmentMasks::Lowest(masks->Elements);
        if (at > 0 && at < text.size()) return std::string_view(text.data(), at);
    } else if (_tagEnd != 0) {
        size_t at = 0;
        while (at < text.size() && text[at] != _tagEnd) ++at;
        if (at > 0 && at < text.size()) return std::string_view(text.data(), at);
    }
    // No tag before a separator: the helper tells which failure it is.
    return SegmentHelper::GetTag(text, &Separators(), position);
}

void X12Reader::Flush() {
    if (_flushed) return;
    if (_jsonWriter) _jsonWriter->End();
    if (_validator) _validator->Validate(_payload->View());
    _flushed = true;
}

std::string_view X12Reader::GetJson() const {
    if (!_jsonWriter) throw X12Exception("Enable JSON mode.");
    return _jsonWriter->GetJson();
}

size_t X12Reader::JsonSize() const {
    if (!_jsonWriter) throw X12Exception("Enable JSON mode.");
    return _jsonWriter->JsonSize();
}

void X12Reader::WriteJsonInto(char* data, size_t capacity) {
    if (_jsonWriter) _jsonWriter->WriteInto(data, capacity);
}

x12::ValidationSet* X12Reader::GetErrors() {
    if (!_validator) throw X12Exception("Enable Validate mode.");
    return _flushed ? &_validator->Result() : nullptr;
}

void X12Reader::Clear() {
    _lastGs.reset();
    _model.reset();
}

}  // namespace x12
