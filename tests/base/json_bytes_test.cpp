#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/json_bytes.h"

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

// Lent memory keeps every byte that fits, even when a writer asks for room for its worst case,
// and is left only for bytes that do not fit.
TEST(ByteBufferLent, KeepsWhatFitsAndMovesWhatDoesNot) {
    std::string lent(8, '.');
    ByteBuffer out;
    out.Push('[');
    out.Borrow(lent.data(), lent.size());
    auto write = [&](std::string_view text) {
        char* p = out.Ensure(text.size() * 6);
        std::memcpy(p, text.data(), text.size());
        out.Commit(text.size());
    };
    write("abc");
    write("defg");
    EXPECT_EQ(out.Data(), lent.data());
    EXPECT_EQ(lent, "[abcdefg");
    write("h");
    EXPECT_NE(out.Data(), lent.data());
    EXPECT_EQ(out.View(), "[abcdefgh");
}

}  // namespace
}  // namespace x12
