// Code 93 and its full-ASCII form (AIM USS Code 93), with the check characters C and K.
#include "kolvex/barcode/encoders_p.h"

#include <cstring>
#include <vector>

namespace vq::barcode {

namespace {

// The 47 characters in value order; '[', ']', '{', '}' stand for the shifts ($), (%), (/), (+).
constexpr char Characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
// Their element widths in modules, bar first.
constexpr const char* Patterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
constexpr const char* Start = "111141";
constexpr const char* Stop = "1111411"; // the start pattern and the termination bar

int ValueOf(char c) {
    const char* p = c ? std::strchr(Characters, c) : nullptr;
    return p ? static_cast<int>(p - Characters) : -1;
}

// The weighted sum from the right, weights 1 to maxWeight and then 1 again, mod 47.
int CheckValue(const std::vector<int>& values, int maxWeight) {
    int sum = 0, weight = 1;
    for (size_t i = values.size(); i-- > 0;) {
        sum += values[i] * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum % 47;
}

// The full-ASCII form with the shift characters of Code 93 in place of those of Code 39.
std::string ExtendedOf(unsigned char c) {
    std::string full(FullAsciiOf(c));
    if (full.size() == 2) {
        switch (full[0]) {
        case '$':
            full[0] = '[';
            break;
        case '%':
            full[0] = ']';
            break;
        case '/':
            full[0] = '{';
            break;
        case '+':
            full[0] = '}';
            break;
        }
    }
    return full;
}

} // namespace

void EncodeCode93(std::string_view text, bool extended, TVQBarcodeEncoding& out) {
    std::string data;
    if (extended) {
        for (char c : text) {
            const std::string full = ExtendedOf(static_cast<unsigned char>(c));
            if (full.empty()) out.Invalid = true;
            data += full;
        }
    } else {
        data = text;
    }
    std::vector<int> values;
    for (char c : data) {
        const int value = ValueOf(c);
        if (value < 0)
            out.Invalid = true;
        else
            values.push_back(value);
    }
    AppendModuleWidths(out.Bars, Start);
    for (int value : values)
        AppendModuleWidths(out.Bars, Patterns[value]);
    const int c = CheckValue(values, 20);
    values.push_back(c);
    const int k = CheckValue(values, 15);
    AppendModuleWidths(out.Bars, Patterns[c]);
    AppendModuleWidths(out.Bars, Patterns[k]);
    AppendModuleWidths(out.Bars, Stop);
}

} // namespace vq::barcode
