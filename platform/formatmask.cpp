// FormatMaskText over Unicode characters (masks and values are UTF-8).
#include "kolvex/platform/formatmask.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace vq {
namespace {

// Works in code points rather than bytes, so that one mask place takes one character: "é" is two
// bytes in UTF-8 but one element here. Encode turns the finished text back.
std::u32string Decode(std::string_view s) {
    const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    const QList<uint> ucs = q.toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

std::string Encode(const std::u32string& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

bool IsDataChar(char32_t c) {
    switch (c) {
    case U'0':
    case U'9':
    case U'#':
    case U'L':
    case U'l':
    case U'A':
    case U'a':
    case U'C':
    case U'c':
        return true;
    default:
        return false;
    }
}

enum TCase { csNone, csUpper, csLower };

// One place of the picture: a data place (with its case) or literal text.
struct TPlace {
    // Data decides which of the other two fields counts: Case for a data place, Literal for a
    // fixed one. Literal is a string because a locale separator need not be exactly one character.
    bool Data = false;
    TCase Case = csNone;
    std::u32string Literal;
};

struct TMask {
    std::vector<TPlace> Places;
    bool Reverse = false;
    bool SaveLiterals = true;
};

TMask ParseMask(const std::u32string& m, const TFormatSettings& fs) {
    // The picture ends at the first unescaped ";"; the save flag follows it.
    size_t end = m.size();
    // A backslash takes the next character with it, so "\;" stays in the picture. Without a ";"
    // end stays at m.size() and the save flag keeps its default.
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i] == U'\\') {
            ++i;
            continue;
        }
        if (m[i] == U';') {
            end = i;
            break;
        }
    }
    TMask mask;
    if (end + 1 < m.size() && m[end + 1] == U'0') mask.SaveLiterals = false;
    const std::u32string date = Decode(fs.DateSeparator), time = Decode(fs.TimeSeparator);
    TCase current = csNone;
    for (size_t i = 0; i < end; ++i) {
        const char32_t c = m[i];
        TPlace place;
        // The switches add no place of their own. "!" acts on the whole picture wherever it
        // stands, while a case switch acts on the data places after it.
        if (c == U'!') {
            mask.Reverse = true;
            continue;
        }
        if (c == U'>') {
            current = csUpper;
            continue;
        }
        if (c == U'<') {
            // "<>" switches case conversion off.
            if (i + 1 < end && m[i + 1] == U'>') {
                current = csNone;
                ++i;
            } else {
                current = csLower;
            }
            continue;
        }
        if (c == U'\\') {
            // A backslash that ends the picture leaves an empty literal, which prints nothing.
            if (i + 1 < end) place.Literal = m[++i];
        } else if (IsDataChar(c)) {
            place.Data = true;
            place.Case = current;
        } else if (c == U'/') {
            place.Literal = date;
        } else if (c == U':') {
            place.Literal = time;
        } else if (c == U'_') {
            place.Literal = U" ";
        } else {
            place.Literal = c;
        }
        mask.Places.push_back(place);
    }
    return mask;
}

char32_t Cased(char32_t c, TCase cs) {
    if (cs == csUpper) return QChar::toUpper(c);
    if (cs == csLower) return QChar::toLower(c);
    return c;
}

} // namespace

std::string FormatMaskText(std::string_view editMask, std::string_view value,
                           const TFormatSettings& fs) {
    const TMask mask = ParseMask(Decode(editMask), fs);
    if (mask.Places.empty()) return std::string(value); // no picture: nothing to place
    std::u32string v = Decode(value);
    std::vector<TPlace> places = mask.Places;
    if (mask.Reverse) {
        // Filling from the right is filling from the left with places, value and literals all
        // reversed, then turning the result round. For "!000" and "12", v is "21", out becomes "21
        // " and ends as " 12".
        std::reverse(places.begin(), places.end());
        std::reverse(v.begin(), v.end());
        for (TPlace& p : places)
            std::reverse(p.Literal.begin(), p.Literal.end());
    }
    std::u32string out;
    size_t k = 0;
    for (const TPlace& p : places) {
        if (!p.Data) {
            // With "/" as the date separator, mask "00/00" gives "12/34" for both "12/34" and
            // "1234". k advances here only on a full match, so it never passes v.size() and
            // compare cannot throw.
            if (mask.SaveLiterals && !p.Literal.empty() &&
                v.compare(k, p.Literal.size(), p.Literal) == 0)
                k += p.Literal.size();
            out += p.Literal;
            continue;
        }
        // Value characters left over after the last place are dropped.
        out += k < v.size() ? Cased(v[k++], p.Case) : U' ';
    }
    if (mask.Reverse) std::reverse(out.begin(), out.end());
    return Encode(out);
}

} // namespace vq
