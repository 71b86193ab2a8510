// Encoders: bar data checked against patterns built by hand from the symbology standards, data
// that must give the same symbol as another form of it, data marked invalid, and symbol widths
// in modules that catch a wrong element in any table entry.
#include "kolvex/barcode/bardata.h"
#include "kolvex/barcode/encode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vq {
namespace {

TVQBarcodeEncoding Encode(TVQBarcodeType type, const std::string& text, bool checkSum = false,
                          TVQBarcodeCheckSumMethod method = cmModule10) {
    return EncodeBarcode(type, text, {checkSum, method});
}

int64_t Modules(TVQBarcodeType type, const std::string& bars) {
    return BarDataWidth(bars, MakeBarcodeModules(type, 1, 2.0));
}

TEST(BarcodeEncode, PatternsBuiltByHand) {
    struct Row {
        const char* Name;
        TVQBarcodeType Type;
        const char* Text;
        bool CheckSum;
        const char* Bars;
    };
    const Row rows[] = {
        // start 5050, the pair 1 (wnnnw) and 2 (nwnnw) interleaved, stop 605
        {"interleaved 12", bcCode2OF5Interleaved, "12", false, "50506051505061605"},
        // '*' nwnnwnwnn, gap, 'A' wnnnnwnnw, gap, '*'
        {"code 39 A", bcCode39, "A", false,
         "5150606050605051506"
         "0515060605"},
        // start B 211214, value 65 121124, check (104 + 65) mod 103 = 66 121421, stop
        {"code 128B a", bcCode128B, "a", false,
         "605153"
         "515063"
         "515360"
         "6270506"},
        // start, 1 = 0001, 2 = 0010, 3 = 0011, 4 = 0100, check digit 4, stop
        {"msi 1234", bcMSI, "1234", false,
         "60"
         "51515160"
         "51516051"
         "51516060"
         "51605151"
         "51605151"
         "515"},
        // frame bar, 1 = half half half full full, final bar
        {"postnet 1", bcPostNet, "1", false,
         "51"
         "A1A1A15151"
         "5"},
        // start 1011, 1 from set A (2221), 01, 2 from set A (2122): 12 mod 4 = 0
        {"add-on 12", bcUPC_Supp2, "12", false,
         "506"
         "1615"
         "05"
         "1516"},
    };
    for (const Row& r : rows) {
        const TVQBarcodeEncoding e = Encode(r.Type, r.Text, r.CheckSum);
        EXPECT_EQ(e.Bars, r.Bars) << r.Name;
        EXPECT_FALSE(e.Invalid) << r.Name;
    }
}

// Each row's data gives the same bars as the other form; Invalid says whether the first form
// had to be changed for it.
TEST(BarcodeEncode, SameSymbolAsAnotherFormOfTheData) {
    struct Row {
        const char* Name;
        TVQBarcodeType Type;
        const char* Text;
        bool CheckSum;
        TVQBarcodeType OtherType;
        const char* Other;
        bool OtherCheckSum;
        bool Invalid;
    };
    const Row rows[] = {
        {"code 39 check L = (10 + 11) mod 43", bcCode39, "AB", true, bcCode39, "ABL", false, false},
        {"code 39 star left out", bcCode39, "A*B", false, bcCode39, "AB", false, true},
        {"code 39 lower case left out", bcCode39, "AbC", false, bcCode39, "AC", false, true},
        {"code 39 full ASCII", bcCode39Extended, "a!", false, bcCode39, "+A/A", false, false},
        {"code 39 full ASCII check", bcCode39Extended, "a", true, bcCode39, "+A", true, false},
        {"code 39 full ASCII beyond 127", bcCode39Extended, "A\xc3\xa9", false, bcCode39, "A",
         false, true},
        {"code 93 full ASCII shift", bcCode93Extended, "a%", false, bcCode93, "}A{E", false, false},
        {"code 93 outside its table", bcCode93, "A\x01", false, bcCode93, "A", false, true},
        {"code 128C odd length", bcCode128C, "123", false, bcCode128C, "0123", false, false},
        {"code 128C non-digit", bcCode128C, "12A4", false, bcCode128C, "1204", false, true},
        {"code 128A lower case left out", bcCode128A, "a", false, bcCode128A, "", false, true},
        {"code 128B above tilde", bcCode128B, "a\x7f", false, bcCode128B, "a", false, true},
        {"GS1-128 check digit 6", bcEAN128C, "123", true, bcEAN128C, "1236", false, false},
        {"GS1-128 check on letters", bcEAN128A, "AB", true, bcEAN128A, "AB", false, true},
        {"interleaved odd count", bcCode2OF5Interleaved, "12345", false, bcCode2OF5Interleaved,
         "012345", false, false},
        {"interleaved trimmed", bcCode2OF5Interleaved, " 12\t", false, bcCode2OF5Interleaved, "12",
         false, false},
        {"codabar A to D left out", bcCodaBar, "1A2", false, bcCodaBar, "12", false, true},
        {"EAN-13 check 7", bcEAN13, "590123412345", true, bcEAN13, "5901234123457", false, false},
        {"EAN-13 padded", bcEAN13, "123", false, bcEAN13, "0000000000123", false, false},
        {"EAN-8 check 0", bcEAN8, "1234567", true, bcEAN8, "12345670", false, false},
        {"EAN-8 given check replaced", bcEAN8, "12345678", true, bcEAN8, "12345670", false, false},
        {"UPC-A 11 digits", bcUPC_A, "03600029145", true, bcUPC_A, "036000291452", false, false},
        {"UPC-A 12 digits", bcUPC_A, "036000291452", true, bcUPC_A, "036000291452", false, false},
        {"UPC-E check of 04210000526", bcUPC_E0, "425261", true, bcUPC_E0, "4252614", false, false},
        {"UPC-E check of 01234500006", bcUPC_E0, "123456", true, bcUPC_E0, "1234565", false, false},
        {"UPC-E1 check of 14210000526", bcUPC_E1, "425261", true, bcUPC_E1, "4252611", false,
         false},
        {"add-on 2 padded", bcUPC_Supp2, "7", false, bcUPC_Supp2, "07", false, false},
        {"add-on 2 too long", bcUPC_Supp2, "123", false, bcUPC_Supp2, "12", false, true},
        {"add-on 5 too long", bcUPC_Supp5, "524951", false, bcUPC_Supp5, "52495", false, true},
        {"add-on 5 a 40-digit text", bcUPC_Supp5, "1234512345123451234512345123451234512345", false,
         bcUPC_Supp5, "12345", false, true},
    };
    for (const Row& r : rows) {
        const TVQBarcodeEncoding e = Encode(r.Type, r.Text, r.CheckSum);
        const TVQBarcodeEncoding other = Encode(r.OtherType, r.Other, r.OtherCheckSum);
        EXPECT_FALSE(e.Bars.empty()) << r.Name;
        EXPECT_EQ(e.Bars, other.Bars) << r.Name;
        EXPECT_EQ(e.Invalid, r.Invalid) << r.Name;
        EXPECT_FALSE(other.Invalid) << r.Name;
    }
}

// EAN and UPC data of a length the symbol cannot take give no bars at all.
TEST(BarcodeEncode, EanUpcOfAWrongLengthHaveNoBars) {
    struct Row {
        const char* Name;
        TVQBarcodeType Type;
        const char* Text;
        bool CheckSum;
        TVQBarcodeCheckSumMethod Method;
    };
    const Row rows[] = {
        {"EAN-13 of 14 digits", bcEAN13, "12345678901234", false, cmModule10},
        {"EAN-13 of 13 digits and a check", bcEAN13, "1234567890123", true, cmModule10},
        {"EAN-8 of 9 digits", bcEAN8, "123456789", true, cmModule10},
        {"EAN-8 of 9 digits, no check", bcEAN8, "123456789", false, cmModule10},
        {"UPC-A of 13 digits", bcUPC_A, "0360002914521", true, cmModule10},
        {"UPC-A check asked with cmNone", bcUPC_A, "03600029145", true, cmNone},
        {"UPC-E without its check digit", bcUPC_E0, "425261", false, cmModule10},
        {"UPC-E of 8 digits", bcUPC_E0, "42526145", true, cmModule10},
    };
    for (const Row& r : rows) {
        const TVQBarcodeEncoding e = Encode(r.Type, r.Text, r.CheckSum, r.Method);
        EXPECT_TRUE(e.Bars.empty()) << r.Name;
        EXPECT_TRUE(e.Invalid) << r.Name;
    }
    EXPECT_TRUE(Encode(static_cast<TVQBarcodeType>(kBarcodeTypeCount), "1").Bars.empty());
}

// A wrong element anywhere in a character table changes the symbol's width in modules.
TEST(BarcodeEncode, SymbolWidthsInModules) {
    std::string setB, code93;
    for (int c = 32; c <= 126; ++c)
        setB += static_cast<char>(c);
    struct Row {
        const char* Name;
        TVQBarcodeType Type;
        std::string Text;
        int64_t Modules;
    };
    const Row rows[] = {
        // start, 95 characters, check: 11 modules each; stop 13
        {"code 128 set B", bcCode128B, setB, 11 * 97 + 13},
        {"code 128 set C", bcCode128C, "00112233445566778899", 11 * 12 + 13},
        // start, 47 characters, C and K: 9 modules each; stop 10
        {"code 93 table", bcCode93, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}", 9 * 50 + 10},
        // 6 narrow and 3 wide elements and a gap: 13 modules; the stop has no gap
        {"code 39 table", bcCode39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", 13 * 44 + 12},
        // three narrow and two wide bars, each with a narrow space: 12 modules a digit
        {"industrial 2 of 5", bcCode2OF5Industry, "0123456789", 8 + 10 * 12 + 8},
        // a pair: three narrow and two wide bars and spaces: 14 modules
        {"interleaved 2 of 5", bcCode2OF5Interleaved, "0123456789", 4 + 5 * 14 + 4},
        // three narrow and two wide elements and a gap: 8 modules a digit
        {"matrix 2 of 5", bcCode2OF5Matrix, "0123456789", 8 + 10 * 8 + 7},
        // a bit is a narrow and a wide element: 3 modules; start 3, stop 4
        {"msi", bcMSI, "12", 3 + 12 * 3 + 4},
        {"EAN-13", bcEAN13, "0123456789012", 95},
        {"EAN-8", bcEAN8, "01234565", 67},
        {"UPC-A", bcUPC_A, "012345678905", 95},
        {"UPC-E", bcUPC_E0, "0123457", 51},
        {"add-on 2", bcUPC_Supp2, "99", 20},
        {"add-on 5", bcUPC_Supp5, "90000", 47},
    };
    for (const Row& r : rows) {
        const TVQBarcodeEncoding e = Encode(r.Type, r.Text);
        EXPECT_FALSE(e.Invalid) << r.Name;
        EXPECT_EQ(Modules(r.Type, e.Bars), r.Modules) << r.Name;
    }
    // Every EAN digit of sets A, B and C spans 7 modules: the parities of all first digits.
    for (char first = '0'; first <= '9'; ++first) {
        const std::string text = std::string(1, first) + "123456789012";
        EXPECT_EQ(Modules(bcEAN13, Encode(bcEAN13, text).Bars), 95) << text;
    }
}

TEST(BarcodeEncode, WidthClassesFollowTheRatioOnlyWhereTheStandardHasTwoWidths) {
    struct Row {
        const char* Name;
        TVQBarcodeType Type;
        int32_t Module;
        double Ratio;
        double Limited;
        TVQBarcodeModules Widths;
    };
    const Row rows[] = {
        {"largest module", bcCode39, 49, 3.0, 3.0, {49, 147, 220, 294}},
        {"code 39 below its limit", bcCode39, 1, 1.5, 2.0, {1, 2, 3, 4}},
        {"matrix 2 of 5 limit", bcCode2OF5Matrix, 4, 1.5, 2.25, {4, 9, 13, 18}},
        {"msi limit", bcMSI, 1, 3.5, 3.0, {1, 3, 4, 6}},
        {"half rounds to even", bcCode39, 1, 2.5, 2.5, {1, 2, 3, 4}},
        {"half rounds to even, up", bcCode39, 3, 2.5, 2.5, {3, 8, 12, 16}},
        {"postnet has no limit", bcPostNet, 2, 1.5, 1.5, {2, 3, 4, 6}},
        {"a huge ratio stays in 32 bits",
         bcPostNet,
         49,
         1e12,
         1e12,
         {49, INT32_MAX, INT32_MAX, INT32_MAX}},
        {"code 128 whole modules", bcCode128B, 2, 1.5, 1.5, {2, 4, 6, 8}},
        {"code 93 whole modules", bcCode93, 1, 3.0, 3.0, {1, 2, 3, 4}},
        {"EAN whole modules", bcEAN13, 3, 3.0, 3.0, {3, 6, 9, 12}},
    };
    for (const Row& r : rows) {
        const double limited = LimitedRatio(r.Type, r.Ratio);
        EXPECT_DOUBLE_EQ(limited, r.Limited) << r.Name;
        EXPECT_EQ(MakeBarcodeModules(r.Type, r.Module, limited), r.Widths) << r.Name;
    }
}

TEST(BarcodeEncode, CheckDigitsOfLongData) {
    // The mod-10 digit of EAN/UPC over any length, and refused for non-digits.
    EXPECT_EQ(Modulo10CheckDigit("590123412345"), 7);
    EXPECT_EQ(Modulo10CheckDigit(""), 0);
    EXPECT_EQ(Modulo10CheckDigit("12a"), -1);
    // MSI is computed digit by digit: 60 digits are far beyond any integer, and the check
    // of "1234" repeated is that of a digit sum taken the long way.
    std::string digits;
    for (int i = 0; i < 15; ++i)
        digits += "1234";
    const TVQBarcodeEncoding e = Encode(bcMSI, digits);
    EXPECT_FALSE(e.Invalid);
    // odd places from the right: 4 and 2 fifteen times, doubled: (8 + 4) x 15 = 180;
    // the others 3 and 1: 60; 240 mod 10 = 0, so the check digit is 0 (bits 0000)
    const std::string tail = e.Bars.substr(e.Bars.size() - 11);
    EXPECT_EQ(tail, "51515151"
                    "515");
}

} // namespace
} // namespace vq
