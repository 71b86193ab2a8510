// Grapheme clusters from the Unicode character properties Qt carries.
#include "kolvex/platform/graphemes.h"

#include "kolvex/platform/ansi.h"

#include <QChar>

namespace vq {

namespace {
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool Extends(char32_t cp) {
    return QChar::isMark(cp) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}
} // namespace

size_t GraphemeEnd(std::string_view utf8, size_t AStart) {
    if (AStart >= utf8.size()) return utf8.size();
    size_t i = AStart;
    char32_t previous = NextCodePoint(utf8, i);
    while (i < utf8.size()) {
        // No ASCII character extends a cluster.
        if (static_cast<unsigned char>(utf8[i]) < 0x80 && previous != kZeroWidthJoiner) break;
        size_t next = i;
        const char32_t cp = NextCodePoint(utf8, next);
        if (!Extends(cp) && cp != kZeroWidthJoiner && previous != kZeroWidthJoiner) break;
        previous = cp;
        i = next;
    }
    return i;
}

} // namespace vq
