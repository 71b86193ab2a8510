// Justification of a line by inserting blanks into the gaps between words, right to left.
#include "kolvex/utils/justify.h"

#include <vector>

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

AnsiString JustifiedText(const AnsiString& text, int64_t count) {
    if (count <= 0 || text.empty()) return text;
    // The gaps the passes widen, right to left: where each inner run of blanks starts.
    std::vector<size_t> gaps;
    int p = static_cast<int>(text.size());
    while (true) {
        while (p >= 1 && IsBlank(text[p - 1]))
            --p;
        while (p >= 1 && !IsBlank(text[p - 1]))
            --p;
        if (p < 1) break;
        while (p >= 1 && IsBlank(text[p - 1]))
            --p;
        if (p < 1) break;
        gaps.push_back(static_cast<size_t>(p));
    }
    if (gaps.empty()) return text;
    // Each round of passes adds one blank to every gap, the rightmost first.
    const int64_t rounds = count / static_cast<int64_t>(gaps.size());
    const size_t extra = static_cast<size_t>(count % static_cast<int64_t>(gaps.size()));
    AnsiString out;
    out.reserve(text.size() + static_cast<size_t>(count));
    size_t from = 0;
    for (size_t i = gaps.size(); i-- > 0;) {
        out.append(text, from, gaps[i] - from);
        out.append(static_cast<size_t>(rounds) + (i < extra ? 1 : 0), ' ');
        from = gaps[i];
    }
    out.append(text, from, AnsiString::npos);
    return out;
}

} // namespace vq
