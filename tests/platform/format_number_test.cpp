// Number patterns, the fixed forms and number parsing, in the C locale and with decimal commas.
#include "kolvex/platform/exception.h"
#include "kolvex/platform/formatnumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace vq {
namespace {

// Built on first use and kept for the whole run, so the reference stays valid and the tests share
// one instance without creating it for every call.
const TFormatSettings& C() {
    static const TFormatSettings s = TFormatSettings::Create("C");
    return s;
}
const TFormatSettings& De() {
    static const TFormatSettings s = TFormatSettings::Create("de_DE");
    return s;
}

// Patterns are written with "." for the decimal point and "," for grouping whatever the locale;
// only the output changes, which is why one pattern has two expected texts.
struct PatternRow {
    const char* Name;
    const char* Pattern;
    double Value;
    const char* InC;
    const char* InDe;
};

// The section is chosen after rounding: 0.001 under "0.00;(0.00);zero" becomes 0.00 and so takes
// the zero section. An empty negative section falls back to the positive one with a minus, so
// -1.25 under "0.0;;'nil'" gives -1.3.
TEST(FormatFloat, Patterns) {
    // Digit places fill from the right across literals, so "000-00" turns 12345 into 123-45. In
    // scientific patterns the whole places set the exponent: "00.0E+0" keeps two whole digits of
    // 1234.5, giving 12.3E+2, and "#,##0.0E+00" keeps four of 12345, giving 1,234.5E+01. The
    // double nearest 2.675 lies just below it, yet the text is 2.68 because rounding starts from
    // the shortest digits.
    const PatternRow rows[] = {
        {"grouping and two decimals", "#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"grouping of a small number", "#,##0.00", 12.5, "12.50", "12,50"},
        {"comma placement does not matter", "0,0", 1234567, "1,234,567", "1.234.567"},
        {"optional digits", "#.##", 1.5, "1.5", "1,5"},
        {"optional whole part below one", "#.##", 0.5, ".5", ",5"},
        {"optional digits of zero", "#", 0, "", ""},
        {"forced whole digits", "000", 7, "007", "007"},
        {"forced then optional decimals", "0.0##", 1.5, "1.5", "1,5"},
        {"decimals trimmed down to the forced ones", "0.00##", 1.23004, "1.23", "1,23"},
        {"whole digits beyond the pattern", "0", 123456, "123456", "123456"},
        {"literal between digits", "000-00", 12345, "123-45", "123-45"},
        {"quoted literal", "'No. '0", 12, "No. 12", "No. 12"},
        {"double-quoted literal with ;", "\"a;b\" 0", 3, "a;b 3", "a;b 3"},
        {"unquoted literal text", "0 kg", 3, "3 kg", "3 kg"},
        {"minus before literals", "$#,##0.00", -5, "-$5.00", "-$5,00"},
        {"scientific", "0.00E+00", 1234.5, "1.23E+03", "1,23E+03"},
        {"scientific two whole digits", "00.0E+0", 1234.5, "12.3E+2", "12,3E+2"},
        {"scientific negative exponent", "0.0E-00", 0.000123, "1.2E-04", "1,2E-04"},
        {"scientific E- hides plus", "0.0E-0", 1234, "1.2E3", "1,2E3"},
        {"scientific lower-case", "0.0e+0", 1234, "1.2e+3", "1,2e+3"},
        {"scientific of zero", "0.00E+00", 0, "0.00E+00", "0,00E+00"},
        {"scientific rounding carries", "0.0E+0", 9.96, "1.0E+1", "1,0E+1"},
        {"E without sign is literal", "0E", 5, "5E", "5E"},
        {"grouped scientific mantissa", "#,##0.0E+00", 12345, "1,234.5E+01", "1.234,5E+01"},
        // Rounding: halves away from zero, from the shortest digits that give the double back.
        {"half up", "0", 2.5, "3", "3"},
        {"half away from zero", "0", -2.5, "-3", "-3"},
        {"binary 2.675 rounds as written", "0.00", 2.675, "2.68", "2,68"},
        {"exact binary half", "0.00", 0.125, "0.13", "0,13"},
        {"rounding carries into the whole part", "0.0", 9.96, "10.0", "10,0"},
        {"rounding carries a new group", "#,##0", 999999.5, "1,000,000", "1.000.000"},
        {"big value keeps its digits", "0", 1e20, "100000000000000000000", "100000000000000000000"},
        {"sixteen digits and a half", "0", 4503599627370495.5, "4503599627370496",
         "4503599627370496"},
        {"two to the 53rd", "0", 9007199254740992.0, "9007199254740992", "9007199254740992"},
        {"seventeen significant digits", "0.########", 123456789.12345679, "123456789.12345679",
         "123456789,12345679"},
        {"shortest digits round as a decimal", "0.0", 0.35, "0.4", "0,4"},
        {"general form keeps 15 digits", "", 0.1 + 0.2, "0.3", "0,3"},
        // Sections.
        {"negative section", "0.00;(0.00)", -5, "(5.00)", "(5,00)"},
        {"positive with negative section", "0.00;(0.00)", 5, "5.00", "5,00"},
        {"zero section", "0.00;(0.00);zero", 0, "zero", "zero"},
        {"rounds to zero uses zero section", "0.00;(0.00);zero", 0.001, "zero", "zero"},
        {"negative rounds to zero uses zero section", "0.00;(0.00);zero", -0.001, "zero", "zero"},
        {"negative rounding to zero never shows -0", "#,##0.00", -0.004, "0.00", "0,00"},
        {"negative rounding to zero with two sections", "0.0;(0.0)", -0.01, "0.0", "0,0"},
        {"empty negative section uses positive with minus", "0.0;;'nil'", -1.25, "-1.3", "-1,3"},
        {"zero section without digits", "0.00;-0.00;'-'", 0, "-", "-"},
        {"empty zero section falls back", "0.0;(0.0);", 0, "0.0", "0,0"},
        {"negative zero is zero", "0.0;(0.0);zero", -0.0, "zero", "zero"},
        {"fourth section is ignored", "0;(0);z;x", -1, "(1)", "(1)"},
        {"empty pattern is the general form", "", 1234.5, "1234.5", "1234,5"},
        {"empty positive section is the general form", ";(0)", 3.25, "3.25", "3,25"},
        {"empty positive section, negative section", ";(0)", -3, "(3)", "(3)"},
    };
    for (const PatternRow& r : rows) {
        // Names the row in a failure message, since a loop reports the same source line for all
        // rows.
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(FormatFloat(r.Pattern, r.Value, C()), r.InC) << r.Pattern;
        EXPECT_EQ(FormatFloat(r.Pattern, r.Value, De()), r.InDe) << r.Pattern;
    }
}

// With room for every digit a pattern shows a double in digits that read back as that double,
// and never more of them than that takes.
TEST(FormatFloat, EnoughPlacesGiveTheDoubleBack) {
    // The largest magnitudes stay below 1e13 and the pattern offers 24 decimals, leaving room for
    // the 17 significant digits a double may need, even for values well below 0.001.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-3, 12);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        // Needs the C settings because from_chars accepts just "." as the decimal point; the
        // pattern has no comma, so no grouping gets in its way either.
        const std::string text = FormatFloat("0.########################", v, C());
        // If nothing can be parsed, this stays 0 and the comparison fails.
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, v) << text;
        char shortest[64];
        // Without a precision, to_chars writes the shortest fixed text that reads back as the same
        // double, so its length is the upper limit for the formatted text.
        const auto r =
            std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::fixed);
        ASSERT_LE(text.size(), static_cast<size_t>(r.ptr - shortest)) << text;
    }
}

// The pattern plays no part for these values: no decimals are added, and negative infinity keeps
// its sign.
TEST(FormatFloat, SpecialValues) {
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN(), C()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity(), C()), "INF");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity(), C()), "-INF");
}

// The overload matters here: an int64_t argument must reach the formatter as an integer.
// 9007199254740993 is 2^53 + 1, which a double would turn into ...992.
TEST(FormatFloat, IntegersAndCurrencyUseExactDigits) {
    // Beyond 2^53 a double would lose the last digit.
    EXPECT_EQ(FormatFloat("#,##0", std::int64_t{9007199254740993}, C()), "9,007,199,254,740,993");
    // The magnitude of this value does not fit a positive int64_t, so the digits cannot be had by
    // simple negation.
    EXPECT_EQ(FormatFloat("0", std::int64_t{INT64_MIN}, C()), "-9223372036854775808");
    EXPECT_EQ(FormatFloat("0.00", 5, C()), "5.00");
    // The scaled value is 9223372036854775807, the largest int64_t. Its fraction .5807 rounds to
    // .58 with all whole digits intact.
    EXPECT_EQ(FormatCurr("#,##0.00", Currency::FromScaled(922337203685477LL * 10000 + 5807), C()),
              "922,337,203,685,477.58");
    EXPECT_EQ(FormatCurr("0.000", Currency::FromScaled(-12345), De()), "-1,235"); // -1.2345
    // An empty pattern drops trailing zeros: 12500 ten-thousandths is 1.2500 and shows as 1.25.
    EXPECT_EQ(FormatCurr("", Currency::FromScaled(12500), C()), "1.25");
    // A string variant is converted to a number first, and a currency variant keeps its scale, so
    // 5 means 0.0005 and rounds to 0.0. Null is an error, not zero.
    EXPECT_EQ(FormatNumber("0.0", Variant("7"), C()), "7.0");
    EXPECT_EQ(FormatNumber("0.0", Variant(Currency::FromScaled(5)), C()), "0.0");
    EXPECT_THROW(FormatNumber("0", Variant::Null(), C()), EVariantError);
}

struct FixedRow {
    const char* Name;
    double Value;
    TFloatFormat Format;
    // Precision counts significant digits. Digits depends on the form: decimals for ffFixed and
    // ffNumber, the least number of exponent digits for ffGeneral and ffExponent, so 1e20 with 3
    // gives 1E020.
    int Precision, Digits;
    const char* InC;
    const char* InDe;
};

// Precision is applied before the decimals: 1.23456789 with precision 3 becomes 1.23 and is then
// padded to 1.23000. If the whole part alone needs more digits than the precision, the form turns
// scientific, as 123456 with precision 3 gives 1.23E5. The general form goes scientific below
// 0.0001, so 0.00001 is written 1E-5.
TEST(FloatToStrF, Forms) {
    const FixedRow rows[] = {
        {"general", 1234.5678, ffGeneral, 15, 0, "1234.5678", "1234,5678"},
        {"general with precision", 1234.5678, ffGeneral, 6, 0, "1234.57", "1234,57"},
        {"general switches to exponent", 1234567.0, ffGeneral, 4, 0, "1.235E6", "1,235E6"},
        {"general small", 0.00001, ffGeneral, 15, 0, "1E-5", "1E-5"},
        {"general just above the limit", 0.0001, ffGeneral, 15, 0, "0.0001", "0,0001"},
        {"general exponent digits", 1e20, ffGeneral, 15, 3, "1E020", "1E020"},
        {"general negative", -0.5, ffGeneral, 15, 0, "-0.5", "-0,5"},
        {"exponent", 1234.5678, ffExponent, 4, 2, "1.235E+03", "1,235E+03"},
        {"exponent negative", -0.00012, ffExponent, 3, 0, "-1.20E-4", "-1,20E-4"},
        {"fixed", 1234.5678, ffFixed, 15, 2, "1234.57", "1234,57"},
        {"fixed pads", 2, ffFixed, 15, 3, "2.000", "2,000"},
        {"fixed no decimals rounds half away", -2.5, ffFixed, 15, 0, "-3", "-3"},
        {"fixed limited by precision", 1.23456789, ffFixed, 3, 5, "1.23000", "1,23000"},
        {"fixed beyond precision is scientific", 123456.0, ffFixed, 3, 2, "1.23E5", "1,23E5"},
        {"fixed negative to zero", -0.001, ffFixed, 15, 2, "0.00", "0,00"},
        {"number groups", 1234567.891, ffNumber, 15, 2, "1,234,567.89", "1.234.567,89"},
        {"number negative", -1234.5, ffNumber, 15, 1, "-1,234.5", "-1.234,5"},
    };
    for (const FixedRow& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(FloatToStrF(r.Value, r.Format, r.Precision, r.Digits, C()), r.InC);
        EXPECT_EQ(FloatToStrF(r.Value, r.Format, r.Precision, r.Digits, De()), r.InDe);
    }
}

// The place of the symbol, the way a negative is shown and the number of decimals all come from
// the settings: en_US puts -1234.5 in parentheses, de_DE uses a minus and a trailing symbol, and C
// has no symbol at all.
TEST(FloatToStrF, CurrencyPlacementFollowsTheLocale) {
    // The pound and yen texts are split into two literals because a hex escape takes in every hex
    // digit that follows; joined up, "\xa3" and "0.50" would be read as the single escape \xa30.
    struct Row {
        const char* Locale;
        double Value;
        const char* Expected;
    } rows[] = {
        {"de_DE", 1234.5, "1.234,50 \xe2\x82\xac"},
        {"de_DE", -1234.5, "-1.234,50 \xe2\x82\xac"},
        {"en_US", 1234.5, "$1,234.50"},
        {"en_US", -1234.5, "($1,234.50)"},
        {"en_GB", -0.5,
         "(\xc2\xa3"
         "0.50)"},
        {"ja_JP", 1234.5,
         "\xef\xbf\xa5"
         "1,235"}, // no decimals for yen
        {"C", -3, "-3.00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Locale) + " " + std::to_string(r.Value));
        const TFormatSettings fs = TFormatSettings::Create(r.Locale);
        // The decimals are passed in from the settings, as FloatToStrF takes them as an argument.
        // For ja_JP this makes 1234.5 round away from zero to 1,235.
        EXPECT_EQ(FloatToStrF(r.Value, ffCurrency, 15, fs.CurrencyDecimals, fs), r.Expected);
    }
    // The scaled value is -1234.5678, and the caller's 2 decimals round it to -1.234,57.
    EXPECT_EQ(CurrToStrF(Currency::FromScaled(-12345678), ffCurrency, 2, De()),
              "-1.234,57 \xe2\x82\xac");
}

// Fifteen significant digits are the limit: 123456789012345 is still written in full, while the
// sixteen digits of 1234567890123456 are rounded and switch to an exponent. The same limit turns
// 0.1 + 0.2 into 0.3, and negative zero loses its sign.
TEST(FloatToStr, GeneralForm) {
    EXPECT_EQ(FloatToStr(0, C()), "0");
    EXPECT_EQ(FloatToStr(-0.0, C()), "0");
    EXPECT_EQ(FloatToStr(0.1 + 0.2, C()), "0.3");
    EXPECT_EQ(FloatToStr(123456789012345.0, C()), "123456789012345");
    EXPECT_EQ(FloatToStr(1234567890123456.0, C()), "1.23456789012346E15");
    EXPECT_EQ(FloatToStr(-1.5e-7, C()), "-1.5E-7");
    // Minus 50 ten-thousandths is -0.0050, shown without its trailing zero.
    EXPECT_EQ(CurrToStr(Currency::FromScaled(-50), C()), "-0.005");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    // Either side of fifteen characters, where the text stops fitting a short string.
    const std::pair<std::int64_t, const char*> ints[] = {
        {0, "0"},
        {-7, "-7"},
        {999999999999999, "999999999999999"},
        {1000000000000000, "1000000000000000"},
        {-99999999999999, "-99999999999999"},
        {-100000000000000, "-100000000000000"},
        {INT64_MAX, "9223372036854775807"},
    };
    for (const auto& [value, text] : ints)
        EXPECT_EQ(IntToStr(value), text);
}

// The general form, checked against std::to_chars with 15 digits (an independent rounding),
// across magnitudes and near rounding boundaries: the digits come from the shortest form when
// it is short enough, which must give the same text.
std::string Reference(double v, const std::string& point) {
    char buf[64];
    // General format with a precision follows the rules of printf's %.15g: trailing zeros are
    // dropped, and an exponent appears below 0.0001 or from 1e15 upwards.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string t(buf, res.ptr);
    // to_chars keeps the sign of negative zero, but the expected form does not.
    if (t == "-0") return "0";
    const size_t e = t.find('e');
    std::string exponent;
    if (e != std::string::npos) {
        // to_chars writes a sign and at least two exponent digits. Going through an integer drops
        // the plus and the padding: "e+16" becomes E16 and "e-07" becomes E-7.
        const int x = std::stoi(t.substr(e + 1));
        exponent = "E" + std::to_string(x);
        // The exponent is cut off before the point is replaced and put back at the end, so a
        // separator of another length cannot shift it.
        t.resize(e);
    }
    const size_t dot = t.find('.');
    // Whole numbers have no point, and then there is nothing to replace.
    if (dot != std::string::npos) t.replace(dot, 1, point);
    return t + exponent;
}

// Three quarters of the values are steered towards hard cases; the rest, where i % 4 is 3, keep
// all their random digits. The fixed seed lets a failing value be found again.
TEST(FloatToStr, AgreesWithFifteenDigitRounding) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-8, 18);
    for (int i = 0; i < 20000; ++i) {
        double v = mantissa(random) * std::pow(10.0, exponent(random));
        if (i % 4 == 0) v = std::round(v * 1000) / 1000;                    // short decimals
        // Rounds to a multiple of one half and then steps to the next double above it; 1e300 gives
        // just the direction. A value like 2.5 becomes its upper neighbour, which fifteen digits
        // must bring back to 2.5.
        if (i % 4 == 1) v = std::nextafter(0.5 * std::round(v * 2), 1e300); // near halves
        // Steps one double towards zero from a two-decimal value, so the digits end in a run of
        // nines that has to carry.
        if (i % 4 == 2) v = std::nextafter(std::round(v * 100) / 100, 0.0); // just below
        // FloatToStr and ffGeneral with precision 15 must give the same text, so both are held
        // against one reference, each with a different decimal separator.
        ASSERT_EQ(FloatToStr(v, De()), Reference(v, ",")) << v;
        ASSERT_EQ(FloatToStrF(v, ffGeneral, 15, 0, C()), Reference(v, ".")) << v;
    }
}

// InC and InDe tell whether the text is accepted under those settings; the value beside a false
// flag is a placeholder and is not read.
struct ParseRow {
    const char* Name;
    const char* Text;
    bool InC;
    double ValueC;
    bool InDe;
    double ValueDe;
};

// Too large and too small are treated differently: 1e999 is refused, while 1e-999 is accepted as
// 0. Thousand separators are refused under both settings, so "1,234.5" is not a number in either.
TEST(StrToFloat, Parsing) {
    const ParseRow rows[] = {
        {"plain", "12.5", true, 12.5, false, 0},
        {"decimal comma", "12,5", false, 0, true, 12.5},
        {"blanks and sign", "  -3 ", true, -3, true, -3},
        {"plus sign", "+4", true, 4, true, 4},
        {"exponent", "1.5e3", true, 1500, false, 0},
        {"exponent with decimal comma", "1,5E-2", false, 0, true, 0.015},
        {"leading separator", ".5", true, 0.5, false, 0},
        {"trailing separator", "5.", true, 5, false, 0},
        {"thousand separators are not accepted", "1,234.5", false, 0, false, 0},
        {"empty", "", false, 0, false, 0},
        {"sign only", "-", false, 0, false, 0},
        {"exponent without digits", "1e", false, 0, false, 0},
        {"text", "abc", false, 0, false, 0},
        {"hexadecimal is no float", "0x10", false, 0, false, 0},
        {"infinity words are not numbers", "inf", false, 0, false, 0},
        {"overflow", "1e999", false, 0, false, 0},
        {"underflow is zero", "1e-999", true, 0, true, 0},
    };
    for (const ParseRow& r : rows) {
        SCOPED_TRACE(r.Name);
        // No row expects -1, so an accepted text that left the variable unset would show up, the
        // underflow row with its expected 0 included.
        double v = -1;
        EXPECT_EQ(TryStrToFloat(r.Text, v, C()), r.InC);
        if (r.InC) {
            EXPECT_DOUBLE_EQ(v, r.ValueC);
        }
        EXPECT_EQ(TryStrToFloat(r.Text, v, De()), r.InDe);
        if (r.InDe) {
            EXPECT_DOUBLE_EQ(v, r.ValueDe);
        }
    }
    try {
        // The dot is not the decimal separator here, and it is not skipped as a grouping mark
        // either, which would have given 15.
        StrToFloat("1.5", De());
        // Reached just when nothing was thrown; without it a missing exception would let the test
        // pass.
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.5' is not a valid floating point value");
    }
}

TEST(StrToInt, Parsing) {
    std::int64_t v;
    EXPECT_TRUE(TryStrToInt64(" 42", v));
    EXPECT_EQ(v, 42);
    // The lowest value has to be parsed without first building its positive magnitude, which is
    // one more than int64_t can hold. The same digits without the minus are refused below.
    EXPECT_TRUE(TryStrToInt64("-9223372036854775808", v));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_FALSE(TryStrToInt64("9223372036854775808", v));
    // A fraction is refused even when it is zero, and so is a second sign.
    EXPECT_FALSE(TryStrToInt64("4.0", v));
    EXPECT_FALSE(TryStrToInt64("+-4", v));
    EXPECT_FALSE(TryStrToInt64("", v));
    // The number fits 64 bits but exceeds the 32-bit limit of 2147483647; it must throw and not
    // wrap to a negative value.
    EXPECT_THROW(StrToInt("3000000000"), EConvertError);
    try {
        StrToInt64("x1");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
    }
    Currency c;
    // 0.00005 is half of the smallest unit, 0.0001, and rounds away from zero to one unit.
    EXPECT_TRUE(TryStrToCurr("0.00005", c, C()));
    EXPECT_EQ(c.Scaled, 1); // exact: no binary rounding on the way
    // -1.23456 is -12345.6 units, which rounds to -12346.
    EXPECT_TRUE(TryStrToCurr("-1,23456", c, De()));
    EXPECT_EQ(c.Scaled, -12346);
    // A 64-bit count of ten-thousandths ends near 9.2e14, so 1e30 has to be reported as a failure.
    EXPECT_FALSE(TryStrToCurr("1e30", c, C()));
}

} // namespace
} // namespace vq
