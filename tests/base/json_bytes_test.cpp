#include "base/json_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace x12 {
namespace {

std::string Escaped(std::string_view text) {
    ByteBuffer out;
    JsonWriter::WriteEscaped(out, text);
    return std::string(out.View());
}

struct EscapeCase {
    std::string input;
    std::string expected;
};

TEST(JsonWriterEscape, EscapesExactlyTheSafeSet) {
    const EscapeCase cases[] = {
        {"PLAIN text 123 ~*:^|!#$%()=?@[]{}_,.;/-", "PLAIN text 123 ~*:^|!#$%()=?@[]{}_,.;/-"},
        {"\"&'+<>`", "\\u0022\\u0026\\u0027\\u002B\\u003C\\u003E\\u0060"},
        {"a\\b", "a\\\\b"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {std::string("\x00\x01\x1f\x7f", 4), "\\u0000\\u0001\\u001F\\u007F"},
        {"M\xC3\x9C"
         "LLER",
         "M\\u00DCLLER"},                        // two-byte sequence
        {"\xE2\x80\x93", "\\u2013"},             // three bytes, upper-case hex
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},  // outside the BMP: a surrogate pair
        {"a\xFF"
         "b",
         "a\\uFFFDb"},                              // a stray byte
        {"\xC3", "\\uFFFD"},                        // a sequence cut short
        {"\xC0\xAF", "\\uFFFD\\uFFFD"},             // overlong form
        {"\xED\xA0\x80", "\\uFFFD\\uFFFD\\uFFFD"},  // an encoded surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped(c.input), c.expected) << c.input;
}

// A run cut at a separator is escaped like any text up to it and leaves the rest unread.
TEST(JsonWriterEscape, RunsStopAtTheirSeparators) {
    struct StopCase {
        std::string text;
        std::string separator;
        std::string inner;
        std::string escaped;
        std::string rest;
    };
    const StopCase cases[] = {
        {"AB*CD", "*", "", "AB", "*CD"},
        {"A<B+C", "+", "", "A\\u003CB", "+C"},  // a separator that is escaped elsewhere
        {"X:Y*Z", "*", ":", "X", ":Y*Z"},       // the inner separator stops it too
        {"X:Y*Z", "*", "", "X:Y", "*Z"},
        {"XY", "*", ":", "XY", ""},
        {"A\xC2\xA9"
         "B\xC2\xA7"
         "C",
         "\xC2\xA7", "", "A\\u00A9B",
         "\xC2\xA7"
         "C"},  // a separator sharing its lead byte with a letter
        {"A\xC2", "\xC2\xA7", "", "A\\uFFFD", ""},  // a lead byte cut short
    };
    for (const StopCase& c : cases) {
        const EscapeStop stop(c.separator, c.inner);
        std::string out(c.text.size() * 6, '\0');
        const char* s = c.text.data();
        char* const start = out.data();
        char* const written =
            JsonWriter::EscapeUntil(start, s, c.text.data() + c.text.size(), stop);
        EXPECT_EQ(std::string(start, written), c.escaped) << c.text;
        EXPECT_EQ(std::string(s, c.text.data() + c.text.size()), c.rest) << c.text;
    }
}

TEST(JsonWriterEscape, PutsCommasBetweenMembersAndValues) {
    ByteBuffer out;
    JsonWriter json(&out);
    json.StartArray();
    json.StartObject();
    json.WriteName("a+b");
    json.WriteString("1");
    json.WriteRawName(JsonWriter::NameBytes("n"));
    json.StartArray();
    json.WriteString("x");
    json.WriteString("y");
    json.EndArray();
    json.WriteName("z");
    json.WriteNull();
    json.EndObject();
    json.StartObject();
    json.EndObject();
    json.EndArray();
    EXPECT_EQ(out.View(), R"([{"a\u002Bb":"1","n":["x","y"],"z":null},{}])");
}

TEST(JsonWriterEscape, RetargetStartsWithoutComma) {
    ByteBuffer main;
    ByteBuffer unit;
    JsonWriter json(&main);
    json.StartArray();
    json.WriteString("a");
    json.Retarget(&unit);
    json.StartObject();
    json.EndObject();
    json.Retarget(&main);
    json.EndArray();
    EXPECT_EQ(main.View(), R"(["a"])");
    EXPECT_EQ(unit.View(), "{}");
}

// Escaped in one pass with room for the worst case: what the sliced writes must equal.
std::string EscapedWhole(std::string_view text) {
    std::string out(text.size() * 6, '\0');
    out.resize(static_cast<size_t>(JsonWriter::EscapeInto(out.data(), text) - out.data()));
    return out;
}

// A text of the filler's bytes repeated to the length, cut anywhere, even inside a character.
std::string Filled(std::string_view filler, size_t length) {
    std::string text;
    while (text.size() < length) text.append(filler);
    text.resize(length);
    return text;
}

// Values longer than a slice are escaped slice by slice: no character, escape or multi-byte
// separator may be cut at a slice's end.
TEST(JsonWriterEscape, LongValuesWriteWhatOnePassWrites) {
    constexpr size_t kSlice = JsonWriter::kSlice;
    const NameBlock name("\"N\":");
    for (const std::string_view filler : {"a", "AB&\xC3\xA9\xF0\x9F\x98\x80"}) {
        for (const size_t length : {kSlice - 3, kSlice - 1, kSlice, kSlice + 1, 3 * kSlice + 7}) {
            const std::string value = Filled(filler, length);
            const std::string quoted = "\"" + EscapedWhole(value) + "\"";
            ByteBuffer strings;
            JsonWriter(&strings).WriteString(value);
            EXPECT_EQ(strings.View(), quoted) << filler << " " << length;

            // A one-byte and a three-byte separator, the latter placed across the first cut.
            for (const std::string_view separator : {"*", "\xE2\x82\xAC"}) {
                const EscapeStop stop(separator);
                const std::string segment = value + std::string(separator) + "tail";
                const char* s = segment.data();
                ByteBuffer members;
                JsonWriter(&members).WriteMemberUntil(name, s, s + segment.size(), stop);
                EXPECT_EQ(members.View(), "\"N\":" + quoted) << filler << " " << length;
                EXPECT_EQ(static_cast<size_t>(s - segment.data()), value.size());
            }
        }
    }
}

void WriteRoomy(ByteBuffer& out, std::string_view text) {
    char* p = out.Ensure(text.size() * 6);
    std::memcpy(p, text.data(), text.size());
    out.Commit(text.size());
}

// Lent memory keeps every byte that fits, even when a writer asks for room for its worst case;
// from the first byte that does not fit, bytes are only counted, and are never written there.
TEST(ByteBufferLent, KeepsWhatFitsAndCountsTheRest) {
    std::string lent(8, '.');
    ByteBuffer out;
    out.Push('[');
    out.Borrow(lent.data(), lent.size());
    WriteRoomy(out, "abc");
    WriteRoomy(out, "defg");
    EXPECT_EQ(out.Data(), lent.data());
    EXPECT_TRUE(out.Complete());
    EXPECT_EQ(out.Total(), 8u);
    // An insertion that no longer fits is counted like any other byte, and moves nothing.
    out.Insert(1, '(');
    WriteRoomy(out, "h");
    out.Push('i');
    out.Insert(0, ')');
    EXPECT_FALSE(out.Complete());
    EXPECT_EQ(out.Total(), 12u);
    EXPECT_EQ(lent, "[abcdefg");
}

// With no memory lent, or less than is written already, every byte is counted, however many
// more than the window holds.
TEST(ByteBufferLent, WithoutRoomEveryByteIsCounted) {
    char small[2];
    for (char* lent : {static_cast<char*>(nullptr), small}) {
        ByteBuffer out;
        out.Reserve(1 << 20);
        out.Append("[{\"a\":", 6);
        out.Borrow(lent, lent == nullptr ? 0 : sizeof small);
        const std::string block(100000, 'x');
        for (int i = 0; i < 50; ++i) {
            WriteRoomy(out, block);
            out.Append("\",", 2);
            out.Push('"');
        }
        EXPECT_FALSE(out.Complete());
        EXPECT_EQ(out.Total(), 6u + 50 * (block.size() + 3));
        EXPECT_LT(out.Size(), 1u << 20);
    }
}

}  // namespace
}  // namespace x12
