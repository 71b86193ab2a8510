// The token reader of the rich-text interpreter.
#include "kolvex/report/richtokens_p.h"

#include "kolvex/utils/hexdata.h"

namespace vq {

namespace {

// Splits a rich-text document into tokens, one for each call of Next. Next answers a held-back
// token first, then skips line breaks and chooses by the next character; a backslash followed by a
// letter goes to ReadControlWord, which ends by calling ReadNumber. They share one read position,
// and a character read too far is given back by exactly one PushBack.
bool IsTextChar(unsigned char c) {
    // The gaps leave out ";", "\", "{" and "}", which are tokens of their own, and the control
    // characters below the blank and 127.
    return (c >= ' ' && c <= ':') || (c >= '<' && c <= '[') || (c >= ']' && c <= 'z') || c == '|' ||
           c == '~' || c >= 128;
}

bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

constexpr unsigned char NoBreakSpace = 0xA0; // in Windows-1252

} // namespace

int TRichTokenizer::Read() {
    if (FPosition >= FDocument.size()) {
        // Reading past the end still moves on, so that a push-back after it is harmless.
        ++FPosition;
        return -1;
    }
    return static_cast<unsigned char>(FDocument[FPosition++]);
}

void TRichTokenizer::HoldBack(TRichToken token) {
    FHeld = std::move(token);
    FHasHeld = true;
}

// Given "-12;" it reads up to the ";", gives that back and stores -12. Eleven nines lose their
// last digit, leaving 9999999999, which fits 64 bits and is then clamped to 2147483647.
void TRichTokenizer::ReadNumber(TRichToken& token) {
    const size_t start = FPosition;
    int c = Read();
    const bool negative = c == '-';
    if (negative) c = Read();
    if (!IsDigit(c)) {
        // No parameter: a lone "-" is the next token's.
        FPosition = start;
        return;
    }
    int64_t value = 0;
    int digits = 0;
    for (; IsDigit(c); c = Read())
        if (digits < MaxRichNumberDigits) {
            value = value * 10 + (c - '0');
            ++digits;
        }
    PushBack();
    if (negative) value = -value;
    token.Number = value > INT32_MAX   ? INT32_MAX
                   : value < INT32_MIN ? INT32_MIN
                                       : static_cast<int32_t>(value);
    token.HasNumber = true;
}

// From "\fs24 Total" come the name "fs", the number 24 and a swallowed blank, so the next token is
// the text "Total". The tail of an overlong name is still consumed, or it would be printed as
// text.
void TRichTokenizer::ReadControlWord(TRichToken& token, char first) {
    token.Kind = rtControlWord;
    token.Text.assign(1, first);
    int c = Read();
    for (; IsLetter(c); c = Read())
        if (token.Text.size() < MaxRichWordLength) token.Text += static_cast<char>(c);
    PushBack();
    ReadNumber(token);
    // A single blank after a control word belongs to it.
    if (Read() != ' ') PushBack();
}

TRichToken TRichTokenizer::Next() {
    if (FHasHeld) {
        FHasHeld = false;
        return std::move(FHeld);
    }
    TRichToken token;
    int c = Read();
    // Line breaks in the file carry no meaning. They also end a text run, so a word broken across
    // two lines arrives as two text tokens.
    while (c == 9 || c == 10 || c == 13 || c == 26)
        c = Read();
    switch (c) {
    case -1:
        token.Kind = rtEnd;
        return token;
    case '{':
        token.Kind = rtGroupOpen;
        return token;
    case '}':
        token.Kind = rtGroupClose;
        return token;
    case ';':
        token.Kind = rtSeparator;
        return token;
    case '\\': {
        const int next = Read();
        if (next == -1) {
            token.Kind = rtEnd;
            return token;
        }
        if (IsLetter(next)) {
            ReadControlWord(token, static_cast<char>(next));
            return token;
        }
        token.Kind = rtText;
        if (next == '\'') {
            // Both digits must be there: "\'e9" gives the single byte E9, while a document cut off
            // inside the pair ends at that point.
            char hex[2] = {0, 0};
            for (char& h : hex) {
                const int d = Read();
                if (d == -1) {
                    token.Kind = rtEnd;
                    return token;
                }
                h = static_cast<char>(d);
            }
            token.Text.assign(1, static_cast<char>(HexToByte(std::string_view(hex, 2))));
        } else if (next == '{' || next == '}' || next == '\\') {
            token.Text.assign(1, static_cast<char>(next));
        } else if (next == '~') {
            token.Text.assign(1, static_cast<char>(NoBreakSpace));
        } else if (next == '*') {
            // Marks the group as a destination a reader may skip.
            token.Kind = rtControlWord;
            token.Text.assign(1, '*');
        } else {
            token.Kind = rtOther;
        }
        return token;
    }
    default:
        break;
    }
    // Control characters that were not skipped above end up here and are dropped one token at a
    // time.
    if (!IsTextChar(static_cast<unsigned char>(c))) {
        token.Kind = rtOther;
        return token;
    }
    token.Kind = rtText;
    // Read has already moved past the first character, so the run starts one back.
    const size_t start = FPosition - 1;
    while (FPosition < FDocument.size() &&
           IsTextChar(static_cast<unsigned char>(FDocument[FPosition])))
        ++FPosition;
    token.Text.assign(FDocument.substr(start, FPosition - start));
    return token;
}

} // namespace vq
