// EAN-8, EAN-13, UPC-A, UPC-E and the two- and five-digit add-ons (ISO/IEC 15420). Data is
// padded with zeros on the left; data longer than the symbol holds is marked invalid rather
// than cut.
#include "kolvex/barcode/encoders_p.h"

namespace vq::barcode {

namespace {

// ISO/IEC 15420 Table 1: number set A (here L) as module widths space first; set C (R) has the
// same widths bar first; set B (G) is set C reversed, space first.
constexpr const char* SetL[10] = {"3211", "2221", "2122", "1411", "1132",
                                  "1231", "1114", "1312", "1213", "3112"};
// ISO/IEC 15420 Table 5: the parity of digits 2 to 7 of EAN-13 by the first digit.
constexpr const char* Ean13Parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                         "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
// The UPC-E parity of number system 0 by the check digit ('E' even: set G, 'O' odd: set L);
// number system 1 takes the opposite. Its last five letters are the five-digit add-on's parity.
constexpr const char* UpcEParity[10] = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                                        "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};

void AppendL(std::string& bars, char digit) {
    AppendModuleWidths(bars, SetL[digit - '0'], true);
}

void AppendR(std::string& bars, char digit) {
    AppendModuleWidths(bars, SetL[digit - '0']);
}

void AppendG(std::string& bars, char digit) {
    const std::string_view l = SetL[digit - '0'];
    const std::string reversed(l.rbegin(), l.rend());
    AppendModuleWidths(bars, reversed, true);
}

// Digits from set L or G as 'L'/'G' (or 'O'/'E') say.
void AppendParity(std::string& bars, std::string_view digits, std::string_view parity) {
    for (size_t i = 0; i < digits.size(); ++i) {
        if (parity[i] == 'G' || parity[i] == 'E')
            AppendG(bars, digits[i]);
        else
            AppendL(bars, digits[i]);
    }
}

std::string PadLeft(std::string_view digits, size_t length) {
    std::string padded(digits.size() < length ? length - digits.size() : 0, '0');
    padded += digits;
    return padded;
}

void AppendCheckDigit(std::string& digits) {
    digits += static_cast<char>('0' + Modulo10CheckDigit(digits));
}

// The data digits and the check digit: with a computed check digit, `data` digits (a given
// check digit after them is replaced); otherwise all `data` + 1 digits given. Empty when the
// data does not fit.
std::string DataWithCheck(std::string_view digits, size_t data, const TVQBarcodeCheck& check) {
    if (digits.size() > data + 1) return std::string();
    if (!check.Computed()) return PadLeft(digits, data + 1);
    std::string result = PadLeft(digits.substr(0, std::min(digits.size(), data)), data);
    AppendCheckDigit(result);
    return result;
}

void Ean8(std::string_view digits, const TVQBarcodeCheck& check, TVQBarcodeEncoding& out) {
    const std::string d = DataWithCheck(digits, 7, check);
    if (d.size() != 8) {
        out.Invalid = true;
        return;
    }
    out.Bars += "505";
    for (int i = 0; i < 4; ++i)
        AppendL(out.Bars, d[i]);
    out.Bars += "05050";
    for (int i = 4; i < 8; ++i)
        AppendR(out.Bars, d[i]);
    out.Bars += "505";
}

void Ean13(std::string_view digits, const TVQBarcodeCheck& check, TVQBarcodeEncoding& out) {
    std::string d;
    if (check.Computed()) {
        d = PadLeft(digits, 12);
        AppendCheckDigit(d);
    } else {
        d = PadLeft(digits, 13);
    }
    if (d.size() != 13) {
        out.Invalid = true;
        return;
    }
    out.Bars += "505";
    AppendParity(out.Bars, std::string_view(d).substr(1, 6), Ean13Parity[d[0] - '0']);
    out.Bars += "05050";
    for (int i = 7; i < 13; ++i)
        AppendR(out.Bars, d[i]);
    out.Bars += "505";
}

void UpcA(std::string_view digits, const TVQBarcodeCheck& check, TVQBarcodeEncoding& out) {
    std::string d;
    if (check.CheckSum) {
        // 11 data digits, followed by the check digit when one is computed.
        if (digits.size() <= 12) {
            d = PadLeft(digits.substr(0, std::min<size_t>(digits.size(), 11)), 11);
            if (check.Computed()) AppendCheckDigit(d);
        }
    } else if (digits.size() <= 12) {
        d = PadLeft(digits, 12);
    }
    if (d.size() != 12) {
        out.Invalid = true;
        return;
    }
    out.Bars += "505";
    for (int i = 0; i < 6; ++i)
        AppendL(out.Bars, d[i]);
    out.Bars += "05050";
    for (int i = 6; i < 12; ++i)
        AppendR(out.Bars, d[i]);
    out.Bars += "505";
}

// The UPC-A number a UPC-E symbol stands for (ISO/IEC 15420 Table 4), without its check digit.
std::string ExpandUpcE(char numberSystem, std::string_view d) {
    std::string a(1, numberSystem);
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a += d.substr(0, 2);
        a += d[5];
        a += "0000";
        a += d.substr(2, 3);
        break;
    case '3':
        a += d.substr(0, 3);
        a += "00000";
        a += d.substr(3, 2);
        break;
    case '4':
        a += d.substr(0, 4);
        a += "00000";
        a += d[4];
        break;
    default:
        a += d.substr(0, 5);
        a += "0000";
        a += d[5];
        break;
    }
    return a;
}

void UpcE(TVQBarcodeType type, std::string_view digits, const TVQBarcodeCheck& check,
          TVQBarcodeEncoding& out) {
    const char numberSystem = type == bcUPC_E1 ? '1' : '0';
    std::string six;
    char checkDigit = 0;
    if (check.Computed()) {
        if (digits.size() <= 7) {
            six = PadLeft(digits.substr(0, std::min<size_t>(digits.size(), 6)), 6);
            // The check digit is that of the zero-expanded UPC-A number.
            checkDigit = static_cast<char>('0' + Modulo10CheckDigit(ExpandUpcE(numberSystem, six)));
        }
    } else if (digits.size() == 7) {
        six = std::string(digits.substr(0, 6));
        checkDigit = digits[6];
    }
    if (checkDigit == 0) {
        out.Invalid = true;
        return;
    }
    std::string parity = UpcEParity[checkDigit - '0'];
    if (type == bcUPC_E1)
        for (char& p : parity)
            p = p == 'E' ? 'O' : 'E';
    out.Bars += "505";
    AppendParity(out.Bars, six, parity);
    out.Bars += "050505";
}

// The add-ons take their first digits; more are marked invalid. The parity comes from the
// digits drawn.
void Supplement2(std::string_view digits, TVQBarcodeEncoding& out) {
    if (digits.size() > 2) out.Invalid = true;
    const std::string d = PadLeft(digits.substr(0, std::min<size_t>(digits.size(), 2)), 2);
    static constexpr const char* Parity[4] = {"LL", "LG", "GL", "GG"};
    const int value = (d[0] - '0') * 10 + (d[1] - '0');
    out.Bars += "506";
    AppendParity(out.Bars, std::string_view(d).substr(0, 1), Parity[value % 4]);
    out.Bars += "05";
    AppendParity(out.Bars, std::string_view(d).substr(1, 1), Parity[value % 4] + 1);
}

void Supplement5(std::string_view digits, TVQBarcodeEncoding& out) {
    if (digits.size() > 5) out.Invalid = true;
    const std::string d = PadLeft(digits.substr(0, std::min<size_t>(digits.size(), 5)), 5);
    const int sum =
        3 * ((d[0] - '0') + (d[2] - '0') + (d[4] - '0')) + 9 * ((d[1] - '0') + (d[3] - '0'));
    const std::string_view parity = UpcEParity[sum % 10] + 1;
    out.Bars += "506";
    for (int i = 0; i < 5; ++i) {
        if (i > 0) out.Bars += "05";
        AppendParity(out.Bars, std::string_view(d).substr(i, 1), parity.substr(i, 1));
    }
}

} // namespace

void EncodeEanUpc(TVQBarcodeType type, std::string_view digits, const TVQBarcodeCheck& check,
                  TVQBarcodeEncoding& out) {
    switch (type) {
    case bcEAN8:
        Ean8(digits, check, out);
        break;
    case bcEAN13:
        Ean13(digits, check, out);
        break;
    case bcUPC_A:
        UpcA(digits, check, out);
        break;
    case bcUPC_E0:
    case bcUPC_E1:
        UpcE(type, digits, check, out);
        break;
    case bcUPC_Supp2:
        Supplement2(digits, out);
        break;
    case bcUPC_Supp5:
        Supplement5(digits, out);
        break;
    default:
        break;
    }
}

} // namespace vq::barcode
