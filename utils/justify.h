// Justifying text by inserting blanks.
#pragma once

#include "kolvex/platform/types.h"

#include <algorithm>
#include <cstdint>

namespace vq {

// Widens text by one space in the gap left of the word at the 1-based position, moving right to
// left and starting over at the end; the position is left at the widened gap's word end.
// False when no inner gap exists, the text is empty or the position is outside the text.
bool IterateJustification(AnsiString& text, int& position);

// The text after count calls of IterateJustification starting from its end, built in one go.
AnsiString JustifiedText(const AnsiString& text, int64_t count);

// More blanks than any line on any page could take; a room beyond that is not followed.
constexpr int64_t kMaxJustificationBlanks = 1 << 20;

// Widens text as IterateJustification would, one blank at a time while text + " " measures no
// more than room, but finds the number of blanks in a few measurements. Stops when no blank can
// be added and after one blank that does not increase the width (as gain measures it).
// measure(const AnsiString&) answers a width in any unit; gain defaults to it.
template <typename Measure, typename Gain>
void JustifyText(AnsiString& text, double room, Measure&& measure, Gain&& gain) {
    auto fits = [&](int64_t count) { return measure(JustifiedText(text, count) + ' ') <= room; };
    if (!fits(0)) return;
    const AnsiString one = JustifiedText(text, 1);
    if (one == text) return; // no inner gap
    if (!(gain(one + ' ') > gain(text + ' '))) {
        text = one;
        return;
    }
    // Blanks are added while the line fits, so the count is the first one that no longer does.
    int64_t fit = 0, over = 1;
    while (over < kMaxJustificationBlanks && fits(over)) {
        fit = over;
        over = std::min(over * 2, kMaxJustificationBlanks);
    }
    while (over - fit > 1) {
        const int64_t mid = fit + (over - fit) / 2;
        (fits(mid) ? fit : over) = mid;
    }
    text = JustifiedText(text, over);
}

template <typename Measure> void JustifyText(AnsiString& text, double room, Measure&& measure) {
    JustifyText(text, room, measure, measure);
}

} // namespace vq
