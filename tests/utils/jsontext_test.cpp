// The one JSON string escaper, byte for byte.
#include "kolvex/utils/jsontext.h"

#include <gtest/gtest.h>

#include <string>

namespace vq {
namespace {

// Bytes that are not valid UTF-8 are replaced one by one with U+FFFD (EF BF BD): the three bytes
// of the surrogate give three replacements, the overlong slash two.
TEST(JsonText, EscapesAndRepairsAsTheStandardAsks) {
    struct Row {
        const char* Name;
        std::string In;
        // The expected text includes the surrounding quotes, so an empty input gives two quote
        // characters.
        std::string Out;
    } rows[] = {
        {"empty", "", R"("")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls and DEL", std::string("\x00\x01\x1f\x7f", 4),
         R"("\u0000\u0001\u001f\u007f")"},
        {"UTF-8 kept", "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\x85",
         "\"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\x85\""},
        {"a lone lead byte", "a\xC3", "\"a\xEF\xBF\xBD\""},
        {"a stray continuation byte", "\x80x", "\"\xEF\xBF\xBDx\""},
        {"an overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"Windows-1252 text", "caf\xE9", "\"caf\xEF\xBF\xBD\""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JsonString(row.In), row.Out) << row.Name;
        // Starting from "[" shows that the appending form keeps what the string already holds and
        // adds the same bytes as JsonString.
        std::string appended = "[";
        AppendJsonString(appended, row.In);
        EXPECT_EQ(appended, "[" + row.Out) << row.Name;
    }
}

} // namespace
} // namespace vq
