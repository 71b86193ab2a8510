// Small rich-text documents with the text objects each must record: text, font, size, style,
// colour, line and alignment. The interpreter's test checks them object by object, and the
// LibreOffice test compares their words with what LibreOffice reads in the same documents.
#pragma once

#include "kolvex/platform/types.h"

#include <string>
#include <vector>

namespace vq::test {

// Declares the style bits and the default font, then two structures that pair a document with the
// texts expected from it, and one function that builds the table of cases. The tests walk the
// result of RichCases(): Document and WordWrap go to RenderRichText, and the interpreter's test
// compares Texts in recording order. A field left out of an entry takes its member default, so an
// entry names only what the document changes. The style bits combine by OR: kBold | kItalic is 3,
// compared as a whole with the font's style.
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

// The element font every document starts from.
inline constexpr const char* kElementFont = "Courier New";
// Entries without a size expect this value, so a test must give its surface this size and
// kElementFont before rendering.
constexpr int32_t kElementSize = 11;

// RichCases() fills the members by position, so a new member belongs at the end; one put in the
// middle would shift the values of the entries already written.
struct TExpectedText {
    std::string Text;
    // Counts from 0 and numbers only lines that hold text, by the distinct tops the test finds.
    int Line = 0;
    // 'L' at the left edge or right after the text before it on the line, 'C' centred, 'R'
    // right-aligned, 'T' at the tab stop Tab pixels from the left edge.
    char Align = 'L';
    std::string Font = kElementFont;
    int32_t Size = kElementSize;
    uint8_t Style = 0;
    TColor Color = clBlack;
    // Read only when Align is 'T'; the other alignments leave it at 0.
    int32_t Tab = 0;
};

struct TRichCase {
    std::string Name;
    std::string Document;
    std::vector<TExpectedText> Texts;
    // The interpreter's test renders into this width; the LibreOffice test uses a fixed 400, as
    // line breaks do not change the words.
    int32_t Width = 400;
    bool WordWrap = true;
    // LibreOffice reads the same words (not so for documents that are no RTF or that this
    // interpreter deliberately cuts short).
    bool SameWords = true;
};

inline std::vector<TRichCase> RichCases() {
    // Picture data for the \pict group of DestinationsPrintNothing, where none of these digits may
    // turn up as text.
    const std::string png = "89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b55"
                            "0000000a49444154789c636000000002000148afa4710000000049454e44ae426082";
    const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // \fs counts half points, so \fs32 expects size 16. HugeNumbersAreClamped bounds it at both
    // ends: the long number gives 1638 and -5 gives 1. In TabStops the stops lie 48 pixels apart:
    // Price starts at 48 and ends before 96, so the first of the two tabs after it reaches 96 and
    // the second 144. WrapAtBlanks drops the blank at the break, so "one two" has none at its end.
    return {
        {"LinesInTheTableFont",
         R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs20 Hello\par World})",
         {{"Hello", 0, 'L', "Arial", 10}, {"World", 1, 'L', "Arial", 10}}},
        {"PlainTextInTheElementFont", "Plain words", {{"Plain words"}}, 400, true, false},
        {"BoldItalicUnderline",
         R"({\rtf1\ansi\f0 Plain \b bold\b0  \i italic\i0  \ul under\ulnone  end.})",
         {{"Plain "},
          {"bold", 0, 'L', kElementFont, kElementSize, kBold},
          {" "},
          {"italic", 0, 'L', kElementFont, kElementSize, kItalic},
          {" "},
          {"under", 0, 'L', kElementFont, kElementSize, kUnderline},
          {" end."}}},
        {"FontEntriesWithAndWithoutBraces",
         R"({\rtf1{\fonttbl{\f0\fswiss\fcharset0 Arial;}\f1\froman Times New Roman;})"
         R"(\f1\fs32 Big \f0\fs16 small})",
         {{"Big ", 0, 'L', "Times New Roman", 16}, {"small", 0, 'L', "Arial", 8}}},
        {"ColoursAndAMissingEntry",
         R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
         R"(\cf1 red \cf2 blue \cf7 default \cf0 auto})",
         {{"red ", 0, 'L', kElementFont, kElementSize, 0, red},
          {"blue ", 0, 'L', kElementFont, kElementSize, 0, blue},
          {"default "},
          {"auto"}}},
        {"FourAlignments",
         R"({\rtf1\pard\ql Left\par\pard\qc Centre\par\pard\qr Right\par\pard\qj Justified\par})",
         {{"Left", 0, 'L'}, {"Centre", 1, 'C'}, {"Right", 2, 'R'}, {"Justified", 3, 'L'}}},
        {"CentredRunsTakeALineEach",
         R"({\rtf1\qc Ab \b Cd\b0\par\ql Ef \b Gh})",
         {{"Ab ", 0, 'C'},
          {"Cd", 1, 'C', kElementFont, kElementSize, kBold},
          {"Ef ", 2, 'L'},
          {"Gh", 2, 'L', kElementFont, kElementSize, kBold}}},
        {"TabStops",
         R"({\rtf1 Code\tab Price\tab\tab Unit})",
         {{"Code"},
          {"Price", 0, 'T', kElementFont, kElementSize, 0, clBlack, 48},
          {"Unit", 0, 'T', kElementFont, kElementSize, 0, clBlack, 144}}},
        {"EscapesAndSemicolons",
         R"({\rtf1 Caf\'e9 \{x\} back\\slash; semi})",
         {{"Caf\xc3\xa9 {x} back\\slash; semi"}}},
        {"DestinationsPrintNothing",
         R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}{\s1 Heading;}})"
         R"({\*\generator Some writer;}{\info{\title The title}{\author Someone}})"
         R"({\header Page head\par}{\footer Page foot\par}{\pict\pngblip\picw1\pich1 )" +
             png + R"(}\f0 Body text})",
         {{"Body text", 0, 'L', "Arial"}}},
        {"GroupsRestoreTheFormat",
         R"({\rtf1 {\b bold {\i both}} plain})",
         {{"bold ", 0, 'L', kElementFont, kElementSize, kBold},
          {"both", 0, 'L', kElementFont, kElementSize, kBold | kItalic},
          {" plain"}}},
        {"NegativeParametersAreNoText",
         R"({\rtf1\fi-360\li720 Indented \sa120 text})",
         {{"Indented "}, {"text"}}},
        {"MissingFontIsTheElementFont",
         R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 First \f3 second})",
         {{"First ", 0, 'L', "Arial"}, {"second"}}},
        {"StrayCloseEnds", "Before} After", {{"Before"}}, 400, true, false},
        {"OnlyBareBoldWords",
         R"({\rtf1\b1 not bold \b bold \b again})",
         {{"not bold "},
          {"bold ", 0, 'L', kElementFont, kElementSize, kBold},
          {"again", 0, 'L', kElementFont, kElementSize, kBold}}},
        {"UnicodePrintsItsReplacement",
         R"({\rtf1 Price \u8364\'80 5})",
         {{"Price \xe2\x82\xac 5"}}},
        {"HugeNumbersAreClamped",
         R"({\rtf1{\fonttbl{\f2000000000 Arial;}}\f2000000000\fs99999999999999 Huge \fs-5 tiny})",
         {{"Huge", 0, 'L', "Arial", 1638}, {"tiny", 1, 'L', "Arial", 1}}},
        {"DeepGroupsAreSkipped",
         R"({\rtf1 top )" + std::string(300, '{') + "deep" + std::string(300, '}') + " after}",
         {{"top "}, {" after"}},
         400,
         true,
         false},
        {"EndInsideAnEscape", R"({\rtf1 end \'4)", {{"end "}}, 400, true, false},
        {"WordMovesToTheNextLine",
         R"({\rtf1 Short words \b Unbreakable})",
         {{"Short words "}, {"Unbreakable", 1, 'L', kElementFont, kElementSize, kBold}},
         150},
        {"WrapAtBlanks", R"({\rtf1 one two three four})", {{"one two"}, {"three four", 1}}, 100},
        {"OverlongWordAlone",
         R"({\rtf1 ab Overlongword cd})",
         {{"ab"}, {"Overlongword", 1}, {"cd", 2}},
         60},
        {"NoWrap", R"({\rtf1 one two three four})", {{"one two three four"}}, 60, false},
    };
}

} // namespace vq::test
