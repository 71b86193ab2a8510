// Justifying text by inserting blanks.
#pragma once

#include "kolvex/platform/types.h"

namespace vq {

// Widens text by one space in the gap left of the word at the 1-based position, moving right to
// left and starting over at the end; the position is left at the widened gap's word end.
// False when no inner gap exists, the text is empty or the position is outside the text.
bool IterateJustification(AnsiString& text, int& position);

// Widens text with IterateJustification while text + " " measures no more than room. Stops when
// no blank can be added and when a widening does not increase the width (a blank of width 0).
// measure(const AnsiString&) answers a width in any unit.
template <typename Measure> void JustifyText(AnsiString& text, double room, Measure&& measure) {
    int position = static_cast<int>(text.size());
    double width = measure(text + ' ');
    while (width <= room) {
        if (!IterateJustification(text, position)) break;
        const double widened = measure(text + ' ');
        if (!(widened > width)) break;
        width = widened;
    }
}

} // namespace vq
