// Reading a rich-text document into tokens: groups, control words with their numbers, text and
// separators. Documents come from data fields, so every number is bounded as it is read.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

enum TRichTokenKind {
    rtEnd,         // the end of the document
    rtGroupOpen,   // "{"
    rtGroupClose,  // "}"
    rtSeparator,   // ";"
    rtText,        // Text: characters to print, escapes already resolved
    rtControlWord, // Text: the name; Number and HasNumber: its parameter ("*" for \*)
    rtOther        // dropped characters and control symbols
};

struct TRichToken {
    TRichTokenKind Kind = rtEnd;
    AnsiString Text;
    int32_t Number = 0;
    bool HasNumber = false;
    bool Is(std::string_view name) const { return Kind == rtControlWord && Text == name; }
};

// The longest control-word name kept; longer names are read to their end and cut there.
constexpr size_t MaxRichWordLength = 32;
// Digits of a parameter that count; more digits are read and dropped, and the value is clamped
// to the 32-bit range.
constexpr int MaxRichNumberDigits = 10;

class TRichTokenizer {
public:
    // Reads document in place: it must outlive the tokenizer.
    explicit TRichTokenizer(std::string_view document) : FDocument(document) {}
    explicit TRichTokenizer(const char* document) : FDocument(document) {}
    explicit TRichTokenizer(std::string&&) = delete;
    // The next token; rtEnd for ever after the end.
    TRichToken Next();
    // The token Next answers again (one token can be held back).
    void HoldBack(TRichToken token);

private:
    int Read();
    void PushBack() { --FPosition; }
    void ReadControlWord(TRichToken& token, char first);
    void ReadNumber(TRichToken& token);

    std::string_view FDocument;
    size_t FPosition = 0;
    TRichToken FHeld;
    bool FHasHeld = false;
};

} // namespace vq
