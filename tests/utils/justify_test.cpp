// Justification by inserted blanks: the order of the widened gaps, the failures and the loop
// that widens a line to its room.
#include "kolvex/utils/justify.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    bool result;
    const char* text;
    int position;
};

struct SequenceCase {
    const char* name;
    const char* text;
    int position;
    std::vector<Step> steps;
};

TEST(IterateJustification, Sequences) {
    const SequenceCase cases[] = {
        {"three words from the end",
         "a b c",
         5,
         {{true, "a b  c", 3},
          {true, "a  b  c", 1},
          {true, "a  b   c", 4},
          {true, "a   b   c", 1},
          {true, "a   b    c", 5}}},
        {"trailing blanks are skipped",
         "ab cd  ",
         7,
         {{true, "ab  cd  ", 2}, {true, "ab   cd  ", 2}}},
        {"tabs and line breaks are blanks",
         "ab\tcd\r\nef",
         9,
         {{true, "ab\tcd \r\nef", 5}, {true, "ab \tcd \r\nef", 2}, {true, "ab \tcd  \r\nef", 6}}},
        {"position inside a word",
         "one two three",
         6,
         {{true, "one  two three", 3}, {true, "one  two  three", 8}}},
        {"leading blanks are no gap", "  word", 6, {{false, "  word", 6}, {false, "  word", 6}}},
        {"single word", "word", 2, {{false, "word", 4}}},
        {"only blanks", "   ", 3, {{false, "   ", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vq::AnsiString text = c.text;
        int position = c.position;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            EXPECT_EQ(vq::IterateJustification(text, position), c.steps[i].result);
            EXPECT_EQ(text, c.steps[i].text);
            EXPECT_EQ(position, c.steps[i].position);
        }
    }
}

TEST(IterateJustification, EmptyTextOrPositionOutsideFails) {
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"", 1}, {"a b", 0}, {"a b", -1}, {"a b", 4}, {"a b", 1000},
    };
    for (const auto& [original, start] : cases) {
        SCOPED_TRACE(std::string(original) + " at " + std::to_string(start));
        vq::AnsiString text = original;
        int position = start;
        EXPECT_FALSE(vq::IterateJustification(text, position));
        EXPECT_EQ(text, original);
        EXPECT_EQ(position, start);
    }
}

// Width of a text in a font where every character but the blanks is one unit wide and a blank
// is blankWidth units.
struct FixedMeasure {
    double blankWidth;
    double operator()(const vq::AnsiString& s) const {
        double w = 0;
        for (char c : s)
            w += c == ' ' ? blankWidth : 1;
        return w;
    }
};

struct JustifyCase {
    const char* name;
    const char* text;
    double room;
    double blankWidth;
    const char* expected;
};

TEST(JustifyText, WidensToTheRoom) {
    const JustifyCase cases[] = {
        // The last widening may overshoot the room, as the line is drawn anyway.
        {"fills the room", "a b c", 8, 1, "a  b   c"},
        {"already too wide", "a b c", 5, 1, "a b c"},
        {"reaches the room after two", "a b c", 7, 1, "a  b  c"},
        {"no inner gap", "abc", 100, 1, "abc"},
        {"empty text", "", 100, 1, ""},
        // A blank of width 0 never widens the line: stop after the first try.
        {"zero-width blank terminates", "a b c", 100, 0, "a b  c"},
        {"wide blanks", "a b c", 12, 3, "a b  c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vq::AnsiString text = c.text;
        vq::JustifyText(text, c.room, FixedMeasure{c.blankWidth});
        EXPECT_EQ(text, c.expected);
    }
}

// The one-step widening repeated, as the count of blanks is meant to reproduce.
vq::AnsiString IteratedText(vq::AnsiString text, int64_t count) {
    int position = static_cast<int>(text.size());
    for (int64_t i = 0; i < count && vq::IterateJustification(text, position); ++i) {
    }
    return text;
}

TEST(JustifiedText, EqualsTheRepeatedWidening) {
    for (const char* text :
         {"a b c", "ab cd  ", "ab\tcd\r\nef", "  one  two three ", "word", "", "   ", " a\t\tb"}) {
        for (int64_t count : {0, 1, 2, 3, 5, 7, 20}) {
            SCOPED_TRACE(std::string(text) + " + " + std::to_string(count));
            EXPECT_EQ(vq::JustifiedText(text, count), IteratedText(text, count));
        }
    }
}

// The width is reached in a few measurements, whatever its size: a room at or below the line's
// width adds nothing, a wide one the same blanks as widening one at a time, and a room wider
// than any page stops at the bound.
TEST(JustifyText, CountsTheBlanksForAnyRoom) {
    const vq::AnsiString line = "one two three four";
    size_t measured = 0;
    auto measure = [&](const vq::AnsiString& s) {
        ++measured;
        return FixedMeasure{1}(s);
    };
    for (double room : {-1000000.0, 0.0, 18.0}) {
        SCOPED_TRACE(room);
        vq::AnsiString text = line;
        vq::JustifyText(text, room, measure);
        EXPECT_EQ(text, line);
    }
    for (double room : {19.0, 20.0, 5000.0, 123456.0}) {
        SCOPED_TRACE(room);
        vq::AnsiString text = line;
        measured = 0;
        vq::JustifyText(text, room, measure);
        EXPECT_LT(measured, 50u);
        // Blanks go in until the line and one blank (19 wide) exceeds the room.
        const auto count = static_cast<int64_t>(room) - 18;
        EXPECT_EQ(text.size(), line.size() + static_cast<size_t>(count));
        if (room < 6000) {
            EXPECT_EQ(text, IteratedText(line, count));
        }
    }
    vq::AnsiString wide = line;
    vq::JustifyText(wide, 1e12, measure);
    EXPECT_EQ(wide.size(), line.size() + static_cast<size_t>(vq::kMaxJustificationBlanks));
}

} // namespace
