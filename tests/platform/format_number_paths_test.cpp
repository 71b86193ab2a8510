// The short path of plain number patterns against the general pattern formatter: the same text
// for every value, pattern and separator setting.
#include "kolvex/platform/formatnumber.h"
#include "kolvex/platform/formatnumber_p.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace vq {
namespace {

// C, a decimal comma with "." grouping, and separators of more than one byte or none at all.
std::vector<TFormatSettings> Settings() {
    // Every comparison runs under all four settings, so an added entry lengthens both comparison
    // tests by another full pass over patterns and values.
    std::vector<TFormatSettings> all{TFormatSettings::Create("C"),
                                     TFormatSettings::Create("de_DE")};
    // Both separators take two bytes in UTF-8, which catches code that reserves or writes a single
    // character for them.
    TFormatSettings wide = TFormatSettings::Create("C");
    wide.DecimalSeparator = "\xC2\xB7";  // middle dot
    wide.ThousandSeparator = "\xC2\xA0"; // no-break space
    all.push_back(wide);
    // Patterns with a comma still ask for grouping here, but there is nothing to insert between
    // the groups.
    TFormatSettings bare = TFormatSettings::Create("de_DE");
    bare.ThousandSeparator.clear();
    all.push_back(bare);
    return all;
}

// Each entry must be one that ReadPlainPattern accepts, as the first test checks at its end; a
// refused one would no longer exercise the short path in the comparisons. The last entry asks for
// 20 decimals, more than a double has significant digits.
const char* const kPlainPatterns[] = {"0",        "#,##0",
                                      "#,##0.00", "0.00",
                                      "#.##",     "0.0##",
                                      "000",      "#,0000.0",
                                      "#",        ",0",
                                      "0.",       "#,##0.000000",
                                      "##0.00##", "0,0.00000000000000000000"};

TEST(PlainPatterns, RecognisedOnlyWhenTheShortPathApplies) {
    // When Plain is false the remaining fields are placeholders and are not compared.
    struct Row {
        const char* Pattern;
        bool Plain;
        int IntForced, FracPlaces, FracForced;
        bool Thousands;
    };
    // In "0#.0#0#" the # after the first 0 counts as forced, giving 2 whole digits; there are 4
    // decimal places, and the last 0 is the third of them, so 3 are forced. Refused are an empty
    // pattern, one starting with the point, sections, quotes, exponents, literal text, a comma
    // after the point and a second point.
    const Row rows[] = {
        {"#,##0.00", true, 1, 2, 2, true}, {"0", true, 1, 0, 0, false},
        {"#,##0", true, 1, 0, 0, true},    {"#.##", true, 0, 2, 0, false},
        {"0#.0#0#", true, 2, 4, 3, false}, {"0.", true, 1, 0, 0, false},
        {"", false, 0, 0, 0, false},       {".00", false, 0, 0, 0, false},
        {"0;(0)", false, 0, 0, 0, false},  {"0.00;;zero", false, 0, 0, 0, false},
        {"'x'0", false, 0, 0, 0, false},   {"0.00E+00", false, 0, 0, 0, false},
        {"0 kg", false, 0, 0, 0, false},   {"$#,##0.00", false, 0, 0, 0, false},
        {"0.0,0", false, 0, 0, 0, false},  {"0.00.0", false, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        detail::TPlainPattern p;
        EXPECT_EQ(detail::ReadPlainPattern(r.Pattern, p), r.Plain) << r.Pattern;
        if (!r.Plain) continue;
        EXPECT_EQ(p.IntForced, r.IntForced) << r.Pattern;
        EXPECT_EQ(p.FracPlaces, r.FracPlaces) << r.Pattern;
        EXPECT_EQ(p.FracForced, r.FracForced) << r.Pattern;
        EXPECT_EQ(p.Thousands, r.Thousands) << r.Pattern;
    }
    for (const char* pattern : kPlainPatterns) {
        detail::TPlainPattern p;
        EXPECT_TRUE(detail::ReadPlainPattern(pattern, p)) << pattern;
    }
}

// Halves at every place, carries through nines, the edges of a double and the values whose
// binary form lies just below a decimal half.
std::vector<double> DoublesToCompare() {
    // The negative entries matter for the sign: -0.005 at one decimal rounds to zero and must lose
    // its minus. 9007199254740993.0 is not representable and is stored as the even neighbour
    // 9007199254740992.
    std::vector<double> v = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             2.5,
                             -2.5,
                             2.675,
                             -0.125,
                             0.005,
                             -0.005,
                             0.0049999999,
                             0.045,
                             1.005,
                             0.995,
                             9.995,
                             -9.995,
                             999.995,
                             999999.995,
                             0.0000001,
                             123456789.125,
                             1234567.891,
                             1e15,
                             1e16,
                             9007199254740992.0,
                             9007199254740993.0,
                             1e21,
                             1e22,
                             1.7976931348623157e308,
                             -1.7976931348623157e308,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -1e-300,
                             0.1 + 0.2,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    // A fixed seed lets a failure be repeated. The engine's sequence is set by the standard, but
    // the distributions are not, so another standard library may produce other values.
    std::mt19937_64 random(20270104);
    std::uniform_int_distribution<int> exponent(-12, 22), places(0, 6);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<std::int64_t> cents(-100000000000, 100000000000);
    for (int i = 0; i < 3000; ++i) {
        // Any bit pattern that is a finite double.
        const double bits = std::bit_cast<double>(random());
        // An exponent field of all ones means NaN or infinity; those are dropped here because the
        // fixed list already has them. Uniform bits land mostly on extreme magnitudes, which is
        // why the next two kinds of value are added.
        if (std::isfinite(bits)) v.push_back(bits);
        // Magnitudes a report shows, and outside them.
        const double m = mantissa(random) * std::pow(10.0, exponent(random));
        // The mantissa lies between 1 and 10, so the sign has to be drawn separately.
        v.push_back(random() % 2 ? m : -m);
        // Short decimals, and a half at the place after them.
        const double scale = std::pow(10.0, places(random));
        // With places 2 the scale is 100, and a draw of 12345 gives 123.45.
        const double d = static_cast<double>(cents(random)) / scale;
        v.push_back(d);
        // For 123.45 this adds 0.0005 and gives 123.4505, a tie when shown with three decimals.
        // The sum is itself rounded to binary, so the stored value may lie slightly to either
        // side.
        v.push_back(d + 0.5 / scale / 10);
    }
    return v;
}

// FormatFloat may take the short path, while FormatFloatGeneral is the yardstick. With 14
// patterns, 4 settings and up to about 12,000 values, ASSERT stops at the first difference instead
// of flooding the log. The bit pattern in the message identifies the exact double, including -0
// and a NaN.
TEST(PlainPatterns, DoublesGiveTheGeneralTexts) {
    const std::vector<double> values = DoublesToCompare();
    for (const TFormatSettings& fs : Settings())
        for (const char* pattern : kPlainPatterns)
            for (double value : values)
                ASSERT_EQ(FormatFloat(pattern, value, fs),
                          detail::FormatFloatGeneral(pattern, value, fs))
                    << pattern << " " << value << " (" << std::bit_cast<std::uint64_t>(value)
                    << ") decimal '" << fs.DecimalSeparator << "'";
}

TEST(PlainPatterns, IntegersAndCurrencyGiveTheGeneralTexts) {
    // The minimum has no positive counterpart in 64 bits, so negating it to get the digits would
    // overflow; the entry one above it is the largest magnitude that can be negated.
    std::vector<std::int64_t> values = {0,
                                        1,
                                        -1,
                                        5,
                                        -5,
                                        999,
                                        1000,
                                        -1000,
                                        12345,
                                        99995,
                                        100000,
                                        std::numeric_limits<std::int64_t>::max(),
                                        std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::min() + 1};
    std::mt19937_64 random(4711);
    // Full-range draws nearly all have 18 or 19 digits, so short numbers need a range of their
    // own.
    std::uniform_int_distribution<std::int64_t> small(-10000000, 10000000);
    for (int i = 0; i < 2000; ++i) {
        // The conversion from unsigned wraps, so the upper half of the engine's range becomes
        // negative numbers.
        values.push_back(static_cast<std::int64_t>(random()));
        values.push_back(small(random));
    }
    for (const TFormatSettings& fs : Settings())
        for (const char* pattern : kPlainPatterns)
            for (std::int64_t value : values) {
                ASSERT_EQ(FormatFloat(pattern, value, fs),
                          detail::FormatFloatGeneral(pattern, value, fs))
                    << pattern << " " << value;
                // The same integer is reused as a count of ten-thousandths: 12345 becomes 1.2345,
                // and 99995 becomes 9.9995, which carries to 10.00 at two decimals.
                const Currency c = Currency::FromScaled(value);
                ASSERT_EQ(FormatCurr(pattern, c, fs), detail::FormatCurrGeneral(pattern, c, fs))
                    << pattern << " currency scaled " << value;
            }
}

} // namespace
} // namespace vq
