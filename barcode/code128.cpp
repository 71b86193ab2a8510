// Code 128 code sets A, B and C (ISO/IEC 15417) and GS1-128, which starts with FNC1.
#include "kolvex/barcode/encoders_p.h"

namespace vq::barcode {

namespace {

// ISO/IEC 15417 Table 1: the element widths of the values 0 to 105, bar first.
constexpr const char* Patterns[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven widths where the patterns above have six: starting with a bar, the symbol then also ends
// in a bar. The six-width patterns end in a space, so the next one can begin with a bar.
constexpr const char* Stop = "2331112";
constexpr int Fnc1 = 102;
// The start values of sets A, B and C are 103, 104 and 105, so StartA plus the result of CodeSet
// selects both the pattern and the first term of the check sum.
constexpr int StartA = 103;

bool IsGs1(TVQBarcodeType type) {
    return type == bcEAN128A || type == bcEAN128B || type == bcEAN128C;
}

// 0 for code set A, 1 for B, 2 for C.
int CodeSet(TVQBarcodeType type) {
    switch (type) {
    case bcCode128A:
    case bcEAN128A:
        return 0;
    case bcCode128B:
    case bcEAN128B:
        return 1;
    default:
        return 2;
    }
}

// Draws symbols and keeps the check sum in step with them. Sum is seeded with the start value, and
// the first symbol added has weight 1, the second weight 2. For "AB" in set B that is 104 + 33 x 1
// + 34 x 2 = 205, and 205 mod 103 gives check value 102. Bars refers to the caller's string, so
// direct appends and Add must run in symbol order.
struct TSymbol {
    std::string& Bars;
    int Sum;
    int Weight = 1;
    // The value indexes Patterns unchecked, so it must lie in 0 to 105.
    void Add(int value) {
        AppendModuleWidths(Bars, Patterns[value]);
        Sum += value * Weight++;
    }
};

} // namespace

void EncodeCode128(TVQBarcodeType type, std::string_view text, const TVQBarcodeCheck& check,
                   TVQBarcodeEncoding& out) {
    const int set = CodeSet(type);
    const int start = StartA + set;
    AppendModuleWidths(out.Bars, Patterns[start]);
    TSymbol symbol{out.Bars, start};
    std::string data(text);
    if (IsGs1(type)) {
        // FNC1 goes through Add, so it takes weight 1 in the check sum and the data starts at
        // weight 2.
        symbol.Add(Fnc1);
        if (check.Computed()) {
            // The mod-10 digit needs digits; data that has others is marked, not refused.
            const int digit = Modulo10CheckDigit(data);
            if (digit < 0)
                out.Invalid = true;
            else
                data += static_cast<char>('0' + digit);
        }
    }
    if (set == 2) {
        // Pairs need an even length, counted after the mod-10 digit has been appended. The zero
        // goes in front so that the number keeps its value: "123" becomes "0123", drawn as the
        // values 1 and 23.
        if (data.size() % 2) data.insert(data.begin(), '0');
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const char a = data[i], b = data[i + 1];
            const bool digits = a >= '0' && a <= '9' && b >= '0' && b <= '9';
            if (!digits) out.Invalid = true;
            // A pair that is not two digits is drawn as 00, which keeps the number of symbols
            // unchanged.
            symbol.Add(digits ? (a - '0') * 10 + (b - '0') : 0);
        }
    } else {
        // Set A holds the characters 32 to 95 as values 0 to 63, set B 32 to 126 as 0 to 94.
        const int last = set == 0 ? 95 : 126;
        for (char ch : data) {
            const int c = static_cast<unsigned char>(ch);
            if (c < 32 || c > last) {
                out.Invalid = true;
                // Skipping before Add leaves the weight where it was, so the check symbol matches
                // the symbols really drawn.
                continue;
            }
            symbol.Add(c - 32);
        }
    }
    // The check symbol is appended directly because it is not part of its own sum.
    AppendModuleWidths(out.Bars, Patterns[symbol.Sum % 103]);
    AppendModuleWidths(out.Bars, Stop);
}

} // namespace vq::barcode
