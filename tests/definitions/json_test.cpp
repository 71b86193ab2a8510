// The JSON reader and writer of definition files: strict RFC 8259 input with positions in
// errors, members in the order written, and a writer whose output reads back the same.
#include "kolvex/definitions/json_p.h"

#include <gtest/gtest.h>

#include <string>

namespace vq::definitions {
namespace {

// The input opens with a UTF-8 byte order mark, which the reader has to skip before the first
// brace. Members are checked by position as well as by name, because the order written is part of
// the result.
TEST(Json, ReadsValuesKeepingOrderAndNumberTexts) {
    const TJsonValue v = ParseJson("\xEF\xBB\xBF{\"z\": 1, \"a\": [true, false, null], "
                                   "\"n\": -12345678901234567890.5e-3, \"big\": 9007199254740993,"
                                   " \"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e4\\ud834\\udd1e\"}");
    ASSERT_EQ(v.Kind, jkObject);
    ASSERT_EQ(v.Members.size(), 5u);
    EXPECT_EQ(v.Members[0].first, "z");
    EXPECT_EQ(v.Members[1].first, "a");
    EXPECT_EQ(v.Find("a")->Items.size(), 3u);
    EXPECT_EQ(v.Find("a")->Items[2].Kind, jkNull);
    // A number keeps its source text, so digits that a double would round away survive. The
    // fraction and the exponent make IsInteger false.
    EXPECT_EQ(v.Find("n")->Text, "-12345678901234567890.5e-3");
    EXPECT_FALSE(v.Find("n")->IsInteger());
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
    // give a text ending in 992.
    EXPECT_EQ(v.Find("big")->Text, "9007199254740993");
    EXPECT_TRUE(v.Find("big")->IsInteger());
    EXPECT_EQ(v.Find("s")->Text, "\"\\/\b\f\n\r\t\xC3\xA4\xF0\x9D\x84\x9E");
    EXPECT_EQ(v.Find("s")->Line, 1);
}

TEST(Json, ErrorsNameLineAndColumn) {
    struct Row {
        const char* Text;
        int Line, Column;
        const char* Message;
    } rows[] = {
        {"", 1, 1, "expected a value, found the end of the text"},
        {"{\"a\": 1,}", 1, 9, "expected a member name in quotes, found '}'"},
        {"[1 2]", 1, 4, "expected ',' or ']' after an array item, found '2'"},
        {"{\"a\" 1}", 1, 6, "expected ':' after a member name, found '1'"},
        {"{\n  \"a\": 1,\n  \"a\": 2}", 3, 3, "member \"a\" given twice"},
        {"[01]", 1, 2, "a number must not start with 0"},
        {"[1.]", 1, 4, "expected digits after the decimal point, found ']'"},
        {"[-]", 1, 3, "expected digits in a number, found ']'"},
        {"[1e]", 1, 4, "expected digits in the exponent, found ']'"},
        {"\"abc", 1, 1, "string not closed"},
        {"\"a\tb\"", 1, 3, "a control character inside a string must be written as an escape"},
        {"\"\\x\"", 1, 2, "unknown escape \\x"},
        {"\"\\u12g4\"", 1, 6, "expected four hexadecimal digits after \\u, found 'g'"},
        {"\"\\ud834x\"", 1, 8, "a high surrogate must be followed by a low one"},
        {"\"\\udd1e\"", 1, 8, "a low surrogate without a high one"},
        {"[tru]", 1, 2, "expected a value, found 't'"},
        {"{} {}", 1, 4, "unexpected text after the end of the document"},
        {"// note\n{}", 1, 1, "expected a value, found '/'"},
    };
    for (const Row& r : rows) {
        // Names the input in each failure message, since the rows share the same checks.
        SCOPED_TRACE(r.Text);
        try {
            ParseJson(r.Text);
            ADD_FAILURE() << "parsed";
        } catch (const EJsonError& e) {
            EXPECT_EQ(e.Line, r.Line);
            EXPECT_EQ(e.Column, r.Column);
            EXPECT_STREQ(e.what(), r.Message);
        }
    }
}

TEST(Json, DeepNestingIsRefusedNotAStackOverflow) {
    // 200 levels stay below the limit of 256 and must still parse.
    EXPECT_NO_THROW(ParseJson(std::string(200, '[') + std::string(200, ']')));
    try {
        // The brackets are never closed, so the depth error has to be raised on the way down,
        // before the end of the text is reached.
        ParseJson(std::string(100000, '['));
        ADD_FAILURE() << "parsed";
    } catch (const EJsonError& e) {
        EXPECT_STREQ(e.what(), "nesting deeper than 256 levels");
    }
}

TEST(Json, WrittenTextReadsBackTheSame) {
    TJsonValue doc = TJsonWriter::Object();
    // The spaces after \x01 and \x7F also end the hexadecimal escapes for the C++ compiler.
    doc.Members.emplace_back("text", TJsonWriter::String("q\" b\\ \x01 \x7F \r\n\t \xC3\xA4"));
    TJsonValue list = TJsonWriter::Array();
    list.Items.push_back(TJsonWriter::Number("-1.5e+20"));
    list.Items.push_back(TJsonWriter::Boolean(false));
    doc.Members.emplace_back("list", list);
    TJsonValue nested = TJsonWriter::Object();
    nested.Members.emplace_back("inner", list);
    TJsonValue deeper = TJsonWriter::Object();
    deeper.Members.emplace_back("x", TJsonWriter::Number("1"));
    nested.Members.emplace_back("deeper", deeper);
    doc.Members.emplace_back("nested", nested);
    doc.Members.emplace_back("empty", TJsonWriter::Array());
    const std::string text = TJsonWriter::Write(doc);
    // A container whose items are all plain values stays on one line, while one that holds a
    // filled container is broken up and indented by two spaces. 0x7F is escaped like the control
    // characters; the UTF-8 letter passes through as it is.
    EXPECT_EQ(text, "{\n"
                    "  \"text\": \"q\\\" b\\\\ \\u0001 \\u007f \\r\\n\\t \xC3\xA4\",\n"
                    "  \"list\": [-1.5e+20, false],\n"
                    "  \"nested\": {\n"
                    "    \"inner\": [-1.5e+20, false],\n"
                    "    \"deeper\": {\"x\": 1}\n"
                    "  },\n"
                    "  \"empty\": []\n"
                    "}\n");
    const TJsonValue back = ParseJson(text);
    EXPECT_EQ(back.Find("text")->Text, doc.Members[0].second.Text);
    // Writing the parsed copy again must give identical bytes, which covers member order and
    // number texts too.
    EXPECT_EQ(TJsonWriter::Write(back), text);
}

} // namespace
} // namespace vq::definitions
