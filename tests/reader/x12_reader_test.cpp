#include "reader/x12_reader.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "support/corpus.h"

using namespace x12;

namespace {

// An ISA header with the given separators and version; the terminator is not included.
std::string Isa(const std::string& repetition = "^", const std::string& version = "00501",
                const std::string& de = "*", const std::string& component = ":") {
    const std::string pieces[] = {"ISA",
                                  "00",
                                  "          ",
                                  "00",
                                  "          ",
                                  "ZZ",
                                  "SENDER         ",
                                  "ZZ",
                                  "RECEIVER       ",
                                  "210101",
                                  "1200",
                                  repetition,
                                  version,
                                  "000000001",
                                  "0",
                                  "P",
                                  component};
    std::string header;
    for (const std::string& piece : pieces) {
        if (!header.empty()) header += de;
        header += piece;
    }
    return header;
}

std::unique_ptr<X12Reader> Open(const std::string& input,
                                OperationMode mode = OperationMode::Json) {
    return std::make_unique<X12Reader>(input.data(), input.size(), nullptr, mode, std::nullopt);
}

Separators SeparatorsOf(const std::string& input) { return Open(input)->Separators(); }

std::vector<std::string> Segments(const std::string& input) {
    auto reader = Open(input);
    std::vector<std::string> segments;
    while (std::optional<std::string_view> segment = reader->ReadSegment()) {
        segments.emplace_back(*segment);
    }
    return segments;
}

// The header failure as text: "code N" for a data error, else the failure's message.
std::string HeaderFailure(const std::string& input) {
    try {
        Open(input);
        return "none";
    } catch (const ParserException& e) {
        return "code " + std::to_string(e.Code);
    } catch (const X12Exception& e) {
        return e.what();
    }
}

}  // namespace

TEST(ReaderHeader, FixtureHasStandardShape) {
    const std::string isa = Isa();
    EXPECT_EQ(isa.size() + 1, 106u);
    EXPECT_EQ(isa.substr(0, 4), "ISA*");
    EXPECT_EQ(isa.substr(isa.size() - 2), "*:");
}

TEST(ReaderHeader, Faults) {
    std::string isa = Isa();
    std::string letterSeparators = isa;
    for (char& c : letterSeparators) c = c == '*' ? 'X' : c;
    std::string nulSeparators = isa;
    for (char& c : nulSeparators) c = c == '*' ? '\0' : c;
    std::string lineBreak = isa;
    lineBreak.replace(lineBreak.find("SENDER"), 6, "SEN\nDR");
    std::string emptyIsa11 = Isa("");
    // Build writes separators up to U+FFFF only, so none beyond is read.
    const std::string beyond = "\xF0\x9F\x98\x80";  // U+1F600
    const std::string top = "\xEF\xBF\xBD";         // U+FFFD

    struct Case {
        std::string input;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {isa + "~", "none"},
        {"\r\n  \n" + isa + "~", "none"},
        {"\t" + isa + "~", "code 429"},
        {"x" + isa + "~", "code 429"},
        {"isa" + isa.substr(3) + "~", "code 429"},
        {"GS*A~", "code 429"},
        {letterSeparators + "~", "code 426"},
        {nulSeparators + "~", "Invalid element separator"},
        {isa + "A", "code 404"},
        {isa + "7", "code 404"},
        {"ISA*00~", "code 404"},
        {isa.substr(0, isa.size() - 1) + "B~", "code 427"},
        {isa.substr(0, isa.size() - 1), "code 428"},
        {lineBreak + "~", "code 428"},
        {isa + " ", "code 428"},
        {isa + "0", "code 404"},
        {emptyIsa11 + "~", "The ISA header has an empty ISA11"},
        {std::string(1030, ' ') + isa + "~", "No ISA header in the first 1024 characters"},
        {std::string(1000, ' ') + isa + "~", "code 404"},
        {Isa("^", "00501", beyond) + "~", "code 426"},
        {isa + beyond, "code 404"},
        {Isa("^", "00501", "*", beyond) + "~", "code 427"},
        {Isa(beyond) + "~", "code 428"},
        {Isa(beyond, "00401") + "~", "code 428"},
        {Isa("^", "00501", top, "\xEF\xBF\xBC") + "\xEF\xBF\xBB", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderFailure(c.input), c.failure) << c.input;
    }
    EXPECT_THROW(X12Reader(nullptr, 16, nullptr, OperationMode::Json, std::nullopt),
                 ArgumentNullException);
    const std::string none;
    EXPECT_EQ(
        [&] {
            try {
                X12Reader reader(none.data(), 0, nullptr, OperationMode::Json, std::nullopt);
                return std::string("none");
            } catch (const X12Exception& e) {
                return std::string(e.what());
            }
        }(),
        "No data in buffer.");
}

TEST(ReaderHeader, RepetitionSeparatorRule) {
    struct Case {
        std::string repetition;
        std::string version;
        std::optional<char32_t> expected;
    };
    const Case cases[] = {
        {"^", "00501", U'^'},
        {"^", "00401", std::nullopt},
        {"^", "00402", U'^'},
        {"U", "00501", std::nullopt},
        {"7", "00501", std::nullopt},
        {"^", " 501 ", U'^'},
        {"^", "+00501", U'^'},
        {"^", "-00501", std::nullopt},
        {"^", "5O1", std::nullopt},
        {"^", "", std::nullopt},
        {"^", "99999999999", std::nullopt},
        {"!!", "00501", U'!'},
    };
    for (const Case& c : cases) {
        const Separators separators = SeparatorsOf(Isa(c.repetition, c.version) + "~");
        EXPECT_EQ(separators.RepetitionDataElement, c.expected) << c.repetition << c.version;
    }
}

TEST(ReaderHeader, SeparatorsFromHeader) {
    Separators s = SeparatorsOf(Isa() + "~GS*X~");
    EXPECT_EQ(s.DataElement, U'*');
    EXPECT_EQ(s.Segment, U'~');
    EXPECT_EQ(s.ComponentDataElement, U':');

    // A CR after ISA16 is the terminator; non-ASCII separators are code points.
    s = SeparatorsOf(Isa() + "\r\nGS*X\r\n");
    EXPECT_EQ(s.Segment, U'\r');
    s = SeparatorsOf(Isa("^", "00501", "\xC2\xA7", "\xC2\xB6") + "\xE2\x80\xA2");
    EXPECT_EQ(s.DataElement, U'\u00A7');
    EXPECT_EQ(s.ComponentDataElement, U'\u00B6');
    EXPECT_EQ(s.Segment, U'\u2022');
    // Input that ends right after ISA16 has U+0000 beyond it.
    s = SeparatorsOf(Isa());
    EXPECT_EQ(s.Segment, U'\0');
}

TEST(ReaderSegments, Cutting) {
    const std::string isa = Isa();
    struct Case {
        std::string body;
        std::vector<std::string> segments;
    };
    const std::vector<Case> cases = {
        {"~GS*1~GE*1~", {"GS*1", "GE*1"}},
        {"~\r\nGS*1~\r\nGE*1~\r\n", {"GS*1", "GE*1"}},
        {"~\n\n\r\rGS*1~", {"GS*1"}},
        {"~GS*1~~GE*1~", {"GS*1", "", "GE*1"}},
        {"~GS*1~   ", {"GS*1", ""}},
        {"~GS*1~GE*1", {"GS*1", "GE*1"}},
        {"~ \t\xC2\xA0\xE3\x80\x80GS*1  ~", {"GS*1  "}},
        {"~\r \nGS*1~", {"GS*1"}},
        {"~\x1CGS*1~", {"\x1CGS*1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = {isa};
        expected.insert(expected.end(), c.segments.begin(), c.segments.end());
        EXPECT_EQ(Segments(isa + c.body), expected) << c.body;
    }
    // A CR terminator: the LF after every CR is skipped.
    EXPECT_EQ(Segments(isa + "\r\nGS*1\r\nGE*1\r\n"),
              (std::vector<std::string>{isa, "GS*1", "GE*1"}));
    // A multi-byte terminator.
    const std::string wide = Isa("^", "00501", "*", ":");
    EXPECT_EQ(Segments(wide + "\xE2\x80\xA2GS*\xE2\x80\xA0\xE2\x80\xA2GE*1\xE2\x80\xA2"),
              (std::vector<std::string>{wide, "GS*\xE2\x80\xA0", "GE*1"}));
}

TEST(ReaderSegments, Encodings) {
    const std::string utf8 = Isa() + "~GS*\xC3\xA9\xF0\x9F\x98\x80~";
    const std::vector<std::string> expected = Segments(utf8);
    ASSERT_EQ(expected.size(), 2u);

    auto encode = [&](int width, bool little) {
        std::u32string text;
        for (int32_t i = 0; i < static_cast<int32_t>(utf8.size());) {
            UChar32 c;
            U8_NEXT(utf8.data(), i, static_cast<int32_t>(utf8.size()), c);
            text.push_back(static_cast<char32_t>(c));
        }
        std::string bytes;
        auto put = [&](uint32_t unit) {
            for (int b = 0; b < width; ++b) {
                const int shift = little ? 8 * b : 8 * (width - 1 - b);
                bytes += static_cast<char>((unit >> shift) & 0xFF);
            }
        };
        put(0xFEFF);
        for (char32_t c : text) {
            if (width == 2 && c >= 0x10000) {
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                put(c);
            }
        }
        return bytes;
    };
    EXPECT_EQ(Segments(encode(2, true)), expected);
    EXPECT_EQ(Segments(encode(2, false)), expected);
    EXPECT_EQ(Segments(encode(4, true)), expected);
    EXPECT_EQ(Segments(encode(4, false)), expected);
    EXPECT_EQ(Segments("\xEF\xBB\xBF" + utf8), expected);

    // Invalid bytes read as U+FFFD, one per maximal ill-formed part.
    EXPECT_EQ(Segments(Isa() + "~GS*\xFF\xE2\x82*\xC3~")[1],
              "GS*\xEF\xBF\xBD\xEF\xBF\xBD*\xEF\xBF\xBD");
    // ... also where the bad byte lies inside a long ASCII run.
    const std::string run(100, 'A');
    EXPECT_EQ(Segments(Isa() + "~GS*" + run + "\xFF" + run + "~")[1],
              "GS*" + run + "\xEF\xBF\xBD" + run);
    // A lone surrogate in UTF-16 and an odd last byte.
    std::string lone = encode(2, true).substr(0, 2 + 2 * 109);
    lone += std::string("\x00\xD8", 2) + "A";
    EXPECT_EQ(Segments(lone).back(), "GS*\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ReaderSegments, CountingSkipsEmptySegmentsAcrossInterchanges) {
    const std::string isa = Isa();
    const std::string input =
        isa + "~ZZ*1~~ \r\n~ZZ*2~IEA*1*000000001~" + isa + "~\r\n   ~ZZ*3~ZZ*4";
    auto reader = Open(input);
    while (reader->Read()) {
    }
    std::vector<int32_t> indexes;
    for (const ErrorSet& error : reader->Payload().Errors) {
        EXPECT_EQ(error.Code, ResultCode::SegmentNotExpected);
        if (error.Tag == "ZZ") indexes.push_back(error.Index);
    }
    EXPECT_EQ(indexes, (std::vector<int32_t>{2, 3, 6, 7}));
    EXPECT_FALSE(reader->Read());
}

TEST(ReaderModes, ResultsNeedTheirFlags) {
    const std::string input = Isa() + "~";
    auto validateOnly = Open(input, OperationMode::Validate);
    EXPECT_THROW(validateOnly->GetJson(), X12Exception);
    EXPECT_EQ(validateOnly->GetErrors(), nullptr);
    auto jsonOnly = Open(input, OperationMode::Json);
    EXPECT_THROW(jsonOnly->GetErrors(), X12Exception);
}

TEST(ReaderFailures, RecordedOnceAndReadingStops) {
    const std::string isa = Isa();
    struct Case {
        std::string body;
        int32_t code;
        int32_t index;
        std::string message;
    };
    const std::vector<Case> cases = {
        // A segment without any data element separator has no tag.
        {"~ZZ*1~~NOSEP~ZZ*2~", 431, 3, "Unrecognized segment"},
        // Without a model client the first transaction set cannot be loaded.
        {"~GS*PO*S*R*20210101*1200*1*X*004010~ST*850*0001*004010~ZZ*2~", 501, 3, "_modelClient"},
    };
    for (const Case& c : cases) {
        // The reader reads the caller's bytes in place: they must outlive it.
        const std::string input = isa + c.body;
        auto reader = Open(input);
        while (reader->Read()) {
        }
        const std::vector<ErrorSet>& errors = reader->Payload().Errors;
        ASSERT_FALSE(errors.empty());
        const ErrorSet& last = errors.back();
        EXPECT_EQ(last.Code, c.code) << c.body;
        EXPECT_EQ(last.Index, c.index) << c.body;
        EXPECT_NE(last.Message.value_or("").find(c.message), std::string::npos) << *last.Message;
        for (const ErrorSet& error : errors) EXPECT_LE(error.Index, c.index);
    }
}

TEST(ReaderSegments, ViewsStayValidForTheReadersLifetime) {
    // Views are kept by later stages (the validator's envelope contexts), so a repaired segment
    // must not be overwritten by the next one.
    for (const std::string& body : {std::string("~GS*\xFF~ST*\xFE~"), std::string("~GS*1~ST*2~")}) {
        const std::string input = Isa() + body;
        auto reader = Open(input);
        std::vector<std::string_view> views;
        std::vector<std::string> copies;
        while (std::optional<std::string_view> segment = reader->ReadSegment()) {
            views.push_back(*segment);
            copies.emplace_back(*segment);
        }
        ASSERT_EQ(views.size(), 3u);
        for (size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], copies[i]);
    }
}

TEST(ReaderCorpus, PublicSamplesReadIntoTaggedSegments) {
    const std::filesystem::path dir = X12B_CORPUS_DIR;
    X12B_SKIP_WITHOUT_CORPUS();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".txt" && ext != ".edi") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(in)), {});
        ++files;

        // The fixed-length ISA header gives the separators by position.
        const size_t isa = input.find("ISA");
        ASSERT_NE(isa, std::string::npos);
        auto reader = Open(input);
        EXPECT_EQ(reader->Separators().DataElement, static_cast<char32_t>(input[isa + 3]));
        EXPECT_EQ(reader->Separators().ComponentDataElement,
                  static_cast<char32_t>(input[isa + 104]));
        EXPECT_EQ(reader->Separators().Segment, static_cast<char32_t>(input[isa + 105]));

        // A plain split at the terminator, trimmed, gives the same non-empty segments.
        std::vector<std::string> expected;
        const char terminator = input[isa + 105];
        size_t start = isa;
        while (start < input.size()) {
            size_t end = input.find(terminator, start);
            if (end == std::string::npos) end = input.size();
            std::string segment = input.substr(start, end - start);
            segment.erase(0, segment.find_first_not_of(" \t\r\n"));
            if (segment.find_first_not_of(" \t\r\n") != std::string::npos) {
                expected.push_back(segment);
            }
            start = end + 1;
        }
        std::vector<std::string> read;
        while (std::optional<std::string_view> segment = reader->ReadSegment()) {
            if (!segment->empty()) read.emplace_back(*segment);
        }
        EXPECT_EQ(read, expected);
        for (const std::string& segment : read) {
            const std::string tag = segment.substr(0, segment.find(input[isa + 3]));
            EXPECT_TRUE(tag.size() >= 2 && tag.size() <= 3) << segment;
        }
    }
    EXPECT_GT(files, 0);
}
