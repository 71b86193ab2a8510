// Locale settings: built from names with Qt's locale data, and from the environment.
#include "kolvex/platform/formatnumber.h"
#include "kolvex/platform/formatsettings.h"
#include "support/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace vq {
namespace {

using ScopedLocaleEnv = test::ScopedLocaleEnvironment;

// Each group of settings picks its own locale: LC_ALL if it is set and not empty, then the LC_
// variable of that group, then LANG. One result can therefore mix locales, such as German dates
// with US numbers. Names that are unknown, C or POSIX give the C settings, which have no currency
// symbol.
TEST(FormatSettings, EnvironmentPrecedence) {
    struct Row {
        const char* Name;
        std::map<std::string, std::string> Env;
        const char* Decimal;
        const char* ShortDate;
        const char* Currency;
    } rows[] = {
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, ",", "dd.mm.yyyy", "\xe2\x82\xac"},
        {"LC_NUMERIC for numbers only",
         {{"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}},
         ".",
         "dd.mm.yyyy",
         "\xe2\x82\xac"},
        {"LC_TIME for dates only",
         {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}},
         ".",
         "dd.mm.yyyy",
         "$"},
        {"LC_MONETARY for currency only",
         {{"LANG", "de_DE.UTF-8"}, {"LC_MONETARY", "en_US.UTF-8"}},
         ",",
         "dd.mm.yyyy",
         "$"},
        {"LC_ALL over everything",
         {{"LANG", "de_DE"}, {"LC_NUMERIC", "en_US"}, {"LC_TIME", "en_US"}, {"LC_ALL", "fr_FR"}},
         ",",
         "dd/mm/yyyy",
         "\xe2\x82\xac"},
        {"empty LC_ALL is unset",
         {{"LC_ALL", ""}, {"LANG", "de_DE"}},
         ",",
         "dd.mm.yyyy",
         "\xe2\x82\xac"},
        {"nothing set", {}, ".", "d mmm yyyy", ""},
        {"C.UTF-8", {{"LANG", "C.UTF-8"}}, ".", "d mmm yyyy", ""},
        {"POSIX", {{"LC_ALL", "POSIX"}}, ".", "d mmm yyyy", ""},
        {"unknown locale", {{"LANG", "xx_YY.UTF-8"}}, ".", "d mmm yyyy", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // The guard must exist before FromEnvironment reads the variables, and it lasts until the
        // end of this pass. The row with an empty map also relies on it to hide what the machine
        // itself has set.
        ScopedLocaleEnv env(r.Env);
        const TFormatSettings s = TFormatSettings::FromEnvironment();
        EXPECT_EQ(s.DecimalSeparator, r.Decimal);
        EXPECT_EQ(s.ShortDateFormat, r.ShortDate);
        EXPECT_EQ(s.CurrencyString, r.Currency);
    }
}

TEST(FormatSettings, NamedLocalesDoNotDependOnTheEnvironment) {
    // The environment names US English on purpose: if it leaked into the German settings, the
    // decimal separator below would be a point.
    ScopedLocaleEnv env(std::map<std::string, std::string>{{"LC_ALL", "en_US.UTF-8"}});
    const TFormatSettings de = TFormatSettings::Create("de_DE");
    EXPECT_EQ(de.DecimalSeparator, ",");
    EXPECT_EQ(de.ThousandSeparator, ".");
    EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
    // Month names count from zero, so index 2 is March; day names start with Sunday.
    EXPECT_EQ(de.LongMonthNames[2], "M\xc3\xa4rz");
    EXPECT_EQ(de.LongDayNames[0], "Sonntag");
    // These two codes lead to the German placement, amount, blank, symbol, with any minus in
    // front.
    EXPECT_EQ(de.CurrencyFormat, 3);
    EXPECT_EQ(de.NegCurrFormat, 8);
    EXPECT_EQ(de.CurrencyDecimals, 2);
    // French groups with a narrow no-break space.
    const TFormatSettings fr = TFormatSettings::Create("fr_FR.UTF-8");
    // The separator takes three bytes, so it can't be kept in a single char. The literal is split
    // because a hex escape would otherwise swallow the digits that follow it.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5, fr), "1\xe2\x80\xaf"
                                                      "234\xe2\x80\xaf"
                                                      "567,50");
    const TFormatSettings us = TFormatSettings::Create("en_US");
    EXPECT_EQ(us.ShortTimeFormat, "h:nn ampm");
    EXPECT_EQ(us.TimeAMString, "AM");
    EXPECT_EQ(us.DateSeparator, "/");
}

// Qt writes months as M and minutes as m, while here m is the month and n the minute, so "mm"
// becomes "nn" and "MM" becomes "mm". The time zone letter is dropped along with the blank before
// it. Quoted text changes to double quotes, and a doubled apostrophe becomes a single one.
TEST(FormatSettings, QtFormatsBecomeFormatDateTimeTokens) {
    struct Row {
        const char* Qt;
        const char* Expected;
    } rows[] = {
        {"dd.MM.yy", "dd.mm.yy"},
        {"h:mm AP", "h:nn ampm"},
        {"HH:mm:ss t", "hh:nn:ss"},
        {"d MMM yyyy", "d mmm yyyy"},
        {"dddd, d MMMM yyyy 'r'.", "dddd, d mmmm yyyy \"r\"."},
        {"d 'de' MMMM", "d \"de\" mmmm"},
        {"h 'o''clock'", "h \"o'clock\""},
        {"''", "\"'\""},
        {"H.mm.ss.zzz", "h.nn.ss.zzz"},
        {"x d", "\"x\" d"}, // letters that are no Qt token stay literal
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Qt);
        EXPECT_EQ(QtToDateTimeFormat(r.Qt), r.Expected);
    }
}

} // namespace
} // namespace vq
