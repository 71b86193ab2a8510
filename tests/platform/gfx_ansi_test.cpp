// Windows-1252 conversion: the code-page table both ways, unmappable and malformed input; which
// texts fit the code page; grapheme clusters.
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq {
namespace {

// Checks conversion between UTF-8 and Windows-1252 bytes in both directions, together with the
// helpers that test, repair and segment UTF-8. Most tests loop over rows that carry a label, an
// input and the expected result; the label goes into SCOPED_TRACE so that a failure names its row.
// The table test pins down individual mappings, the round trip extends this to the 256 byte
// values, and the later tables turn to text that has no mapping or is malformed.
struct CodePoint {
    const char* Name;
    unsigned char Byte;
    const char* Utf8;
};

// Every byte of 0x80..0x9F plus the edges of the Latin-1 half.
const CodePoint kTable[] = {
    {"euro", 0x80, "\u20AC"},         {"unassigned81", 0x81, "\u0081"},
    {"low9quote", 0x82, "\u201A"},    {"florin", 0x83, "\u0192"},
    {"low99quote", 0x84, "\u201E"},   {"ellipsis", 0x85, "\u2026"},
    {"dagger", 0x86, "\u2020"},       {"doubledagger", 0x87, "\u2021"},
    {"circumflex", 0x88, "\u02C6"},   {"permille", 0x89, "\u2030"},
    {"Scaron", 0x8A, "\u0160"},       {"lsaquo", 0x8B, "\u2039"},
    {"OE", 0x8C, "\u0152"},           {"unassigned8D", 0x8D, "\u008D"},
    {"Zcaron", 0x8E, "\u017D"},       {"unassigned8F", 0x8F, "\u008F"},
    {"unassigned90", 0x90, "\u0090"}, {"lsquo", 0x91, "\u2018"},
    {"rsquo", 0x92, "\u2019"},        {"ldquo", 0x93, "\u201C"},
    {"rdquo", 0x94, "\u201D"},        {"bullet", 0x95, "\u2022"},
    {"endash", 0x96, "\u2013"},       {"emdash", 0x97, "\u2014"},
    {"smalltilde", 0x98, "\u02DC"},   {"trademark", 0x99, "\u2122"},
    {"scaron", 0x9A, "\u0161"},       {"rsaquo", 0x9B, "\u203A"},
    {"oe", 0x9C, "\u0153"},           {"unassigned9D", 0x9D, "\u009D"},
    {"zcaron", 0x9E, "\u017E"},       {"Ydiaeresis", 0x9F, "\u0178"},
    {"nbsp", 0xA0, "\u00A0"},         {"eacute", 0xE9, "\u00E9"},
    {"ydiaeresis", 0xFF, "\u00FF"},   {"tilde", 0x7E, "~"},
};

TEST(Cp1252, TableBothWays) {
    for (const CodePoint& row : kTable) {
        SCOPED_TRACE(row.Name);
        // Byte is unsigned, so it is cast to char to build a string of exactly one byte.
        const AnsiString ansi(1, static_cast<char>(row.Byte));
        EXPECT_EQ(AnsiToUtf8(ansi), row.Utf8);
        EXPECT_EQ(Utf8ToAnsi(row.Utf8), ansi);
    }
}

// Byte 0 comes first in the string, so a conversion that stopped at a terminator instead of using
// the length would lose the whole text.
TEST(Cp1252, EveryByteRoundTrips) {
    AnsiString all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

struct Conversion {
    const char* Name;
    std::string Utf8;
    std::string Ansi;
};

// A well-formed character outside the code page becomes one '?', whatever its length in bytes,
// while bytes that form no valid UTF-8 pass through unchanged. U+0080 becomes '?' because byte
// 0x80 already stands for the euro sign.
TEST(Cp1252, UnmappableAndMalformedInput) {
    const Conversion rows[] = {
        {"empty", "", ""},
        {"cyrillic", "\u0416x", "?x"},
        {"cjk", "a\u4E2Db", "a?b"},
        {"emoji is one character", "\U0001F600", "?"},
        {"C1 control with a euro byte", "\u0080", "?"},
        {"stray latin-1 byte", "caf\xE9", "caf\xE9"},
        {"stray cp1252 byte", "\x93quoted\x94", "\x93quoted\x94"},
        {"truncated sequence at end", "ab\xE2\x82", "ab\xE2\x82"},
        {"overlong slash", "\xC0\xAF", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"mixed", "\u20AC 5 \u2192 x", "\x80 5 ? x"},
    };
    for (const Conversion& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Utf8ToAnsi(row.Utf8), row.Ansi);
    }
}

// Byte 0x80 is remapped, the unassigned 0x8D keeps its own value, and 0x41 and 0xFC equal their
// code points.
TEST(Cp1252, UnicodeOfByte) {
    EXPECT_EQ(AnsiCharToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(AnsiCharToUnicode(0x8D), U'\u008D');
    EXPECT_EQ(AnsiCharToUnicode(0x41), U'A');
    EXPECT_EQ(AnsiCharToUnicode(0xFC), U'\u00FC');
}

TEST(Utf8Text, WhatFitsWindows1252AndWhatIsWellFormed) {
    const struct {
        const char* Name;
        std::string Text;
        bool Fits, Valid;
        // Counts characters turned into '?', not bytes: the Polish row loses two letters but keeps
        // its U+00F3. Malformed bytes that pass through count as 0.
        size_t Replaced;
    } rows[] = {
        {"ascii", "Total 12", true, true, 0},
        {"windows-1252 letters", "M\xC3\xBCller \xE2\x82\xAC \xC5\xA0", true, true, 0},
        {"polish",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         false, true, 2},
        {"greek", "\xCE\x91\xCE\xB8", false, true, 2},
        {"combining mark", "e\xCC\x81", false, true, 1},
        {"stray latin-1 byte", "caf\xE9", true, false, 0},
        {"stray c1 byte", "\x85", false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(FitsAnsi(row.Text), row.Fits);
        EXPECT_EQ(IsValidUtf8(row.Text), row.Valid);
        size_t replaced = 0;
        Utf8ToAnsi(row.Text, replaced);
        EXPECT_EQ(replaced, row.Replaced);
        // Repair has to give valid UTF-8 for malformed rows too, and must leave text that was
        // already valid untouched.
        EXPECT_TRUE(IsValidUtf8(ValidUtf8(row.Text)));
        if (row.Valid) EXPECT_EQ(ValidUtf8(row.Text), row.Text);
    }
}

TEST(Utf8Text, GraphemeClustersKeepMarksJoinersAndSelectorsWithTheirLetter) {
    const struct {
        const char* Name;
        std::string Text;
        // Byte offsets just past each cluster. With the joiner, 4 + 3 + 4 bytes form one cluster
        // ending at 11, and the full stop ends at 12.
        std::vector<size_t> Ends;
    } rows[] = {
        {"ascii", "ab", {1, 2}},
        {"two-byte letters", "\xCE\x91\xCE\xB8", {2, 4}},
        {"e and acute", "e\xCC\x81x", {3, 4}},
        {"two marks",
         "a\xCC\x81\xCC\xA3"
         "b",
         {5, 6}},
        {"variation selector", "\xE2\x9D\xA4\xEF\xB8\x8F!", {6, 7}},
        {"zero-width joiner", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB.", {11, 12}},
        {"mark first",
         "\xCC\x81"
         "a",
         {2, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<size_t> ends;
        // Each step starts where the last cluster ended, so GraphemeEnd must return more than i or
        // the loop would not finish.
        for (size_t i = 0; i < row.Text.size(); i = GraphemeEnd(row.Text, i))
            ends.push_back(GraphemeEnd(row.Text, i));
        EXPECT_EQ(ends, row.Ends);
    }
}

} // namespace
} // namespace vq
