// Justification of a line by inserting blanks into the gaps between words, right to left.
#include "kolvex/utils/justify.h"

namespace vq {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One pass from position towards the start; text[p - 1] is the character at position p.
bool JustificationPass(AnsiString& text, int& position) {
    int p = position;
    while (p >= 1 && IsBlank(text[p - 1]))
        --p;
    while (p >= 1 && !IsBlank(text[p - 1]))
        --p;
    if (p < 1) return false;
    while (p >= 1 && IsBlank(text[p - 1]))
        --p;
    // Only leading blanks before the first word: no gap between words here.
    if (p < 1) return false;
    text.insert(static_cast<size_t>(p), 1, ' ');
    position = p;
    return true;
}

} // namespace

bool IterateJustification(AnsiString& text, int& position) {
    const int length = static_cast<int>(text.size());
    if (length == 0 || position < 1 || position > length) return false;
    if (JustificationPass(text, position)) return true;
    position = length;
    if (JustificationPass(text, position)) return true;
    position = length;
    return false;
}

} // namespace vq
