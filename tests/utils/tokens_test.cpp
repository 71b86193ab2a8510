// Token lists and file-dialog filter strings.
#include "kolvex/utils/tokens.h"

#include <gtest/gtest.h>

namespace {

// Pins the text rules of delimited token lists and of dialog filters written as description and
// pattern pairs. Fields are counted from 1, and a missing field reads as empty rather than
// failing. The change cases go through the reader again, so writing and reading must agree on
// numbering. The filter tests build such strings and then take the extension back out of them.
struct TokenCase {
    const char* name;
    const char* text;
    int index;
    char delimiter;
    const char* expected;
};

TEST(Token, Fields) {
    const TokenCase cases[] = {
        {"empty middle field", "a||c", 2, '|', ""},
        {"field after trailing delimiter", "a|b|", 3, '|', ""},
        {"second field", "a|b", 2, '|', "b"},
        {"first field", "a|b", 1, '|', "a"},
        {"last field", "a||c", 3, '|', "c"},
        {"beyond the fields", "a|b", 5, '|', ""},
        {"field zero", "a|b", 0, '|', ""},
        {"negative field", "a|b", -1, '|', ""},
        {"empty text", "", 1, '|', ""},
        {"no delimiter", "abc", 1, '|', "abc"},
        {"leading empty field", "|b", 1, '|', ""},
        {"after leading delimiter", "|b", 2, '|', "b"},
        {"other delimiter", "x;y;z", 2, ';', "y"},
        {"other delimiter ignores bar", "x|y;z", 1, ';', "x|y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vq::Token(c.text, c.index, c.delimiter), c.expected);
    }
}

// One replacement in a list: index is the field to set, value its new text, and expected the whole
// list afterwards, including delimiters added to reach that field.
struct ChangeCase {
    const char* name;
    const char* text;
    int index;
    const char* value;
    char delimiter;
    const char* expected;
};

TEST(TokenListChanged, ReplacesOrAppends) {
    const ChangeCase cases[] = {
        {"append after two fields", "a|b", 4, "x", '|', "a|b||x"},
        {"append after closed field", "a|", 2, "x", '|', "a|x"},
        {"empty text", "", 1, "x", '|', "x"},
        {"empty text third field", "", 3, "x", '|', "||x"},
        {"replace first", "a|b|c", 1, "x", '|', "x|b|c"},
        {"replace middle", "a|b|c", 2, "xyz", '|', "a|xyz|c"},
        {"replace last", "a|b|c", 3, "", '|', "a|b|"},
        {"replace empty field", "a||c", 2, "x", '|', "a|x|c"},
        {"next after trailing delimiter", "a|b|", 3, "x", '|', "a|b|x"},
        {"two after trailing delimiter", "a|b|", 4, "x", '|', "a|b||x"},
        {"only a delimiter", "|", 2, "x", '|', "|x"},
        {"field zero unchanged", "a|b", 0, "x", '|', "a|b"},
        {"other delimiter", "a;b", 4, "x", ';', "a;b;;x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting field 4 of "a|b" has to create an empty field 3 first, which gives "a|b||x".
        // After "a|" field 2 already exists and is empty, so no further delimiter is added.
        const std::string changed = vq::TokenListChanged(c.text, c.index, c.value, c.delimiter);
        EXPECT_EQ(changed, c.expected);
        // Field 0 leaves the list alone and reads back as empty, so comparing it with "x" would
        // fail.
        if (c.index >= 1) {
            EXPECT_EQ(vq::Token(changed, c.index, c.delimiter), c.value);
        }
    }
}

TEST(FileFilter, FormatFileExt) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {".pdf", ".pdf"}, {"pdf", ".pdf"}, {".", "."}, {"tar.gz", ".tar.gz"}};
    for (const auto& [ext, expected] : cases)
        EXPECT_EQ(vq::FormatFileExt(ext), expected) << ext;
}

TEST(FileFilter, AddFileFilter) {
    EXPECT_EQ(vq::AddFileFilter("", "PDF Document", "pdf"), "PDF Document (*.pdf)|*.pdf");
    EXPECT_EQ(vq::AddFileFilter("PDF Document (*.pdf)|*.pdf", "Rich Text", ".rtf"),
              "PDF Document (*.pdf)|*.pdf|Rich Text (*.rtf)|*.rtf");
    // An empty extension gives the bare pattern "*", with no point added.
    EXPECT_EQ(vq::AddFileFilter("", "Anything", ""), "Anything (*)|*");
}

TEST(FileFilter, GetFileFilterExt) {
    // The index counts descriptions and patterns separately, so 3 and 4 both mean the Excel pair.
    // Zero and negative indexes count as the first pair, and 7 lies past the end.
    const std::string filter = "PDF Document (*.pdf)|*.pdf|Excel (*.xls)|*.xls|Web page|*.htm";
    const std::pair<int, const char*> cases[] = {
        {0, ".pdf"},
        {1, ".pdf"},
        {2, ".pdf"},
        {3, ".xls"},
        {4, ".xls"},
        // No parentheses and no point: the whole description.
        {5, ".Web page"},
        {6, ".Web page"},
        {7, ""},
        {-3, ".pdf"},
    };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(vq::GetFileFilterExt(filter, index), expected) << index;

    // The extension starts at the first point, so ".tar.gz" stays whole, and a missing closing
    // parenthesis does no harm.
    const std::pair<const char*, const char*> shapes[] = {
        {"Archive (*.tar.gz)|*.tar.gz", ".tar.gz"},
        {"Dotted name.txt|*.txt", ".txt"},
        {"Open (*.rpf|*.rpf", ".rpf"},
        {"", ""},
    };
    for (const auto& [text, expected] : shapes)
        EXPECT_EQ(vq::GetFileFilterExt(text, 1), expected) << text;
}

} // namespace
