// Display texts, edit texts and string values of every field class, and field access rules.
#include "kolvex/data/memorydataset.h"
#include "kolvex/platform/exception.h"
#include "support/locale.h"

#include <gtest/gtest.h>

#include <functional>

namespace vq {
namespace {

// One case of the tables below: a field type, the value stored in it, and what the opened field
// must answer. The null check has no column because CheckRow derives it from Value.
struct FieldRow {
    const char* Name;
    TFieldType Type;
    Variant Value;
    // Runs after the data set is open, so a changed format or mask must take effect on the next
    // read without reopening. It must hold a callable, as CheckRow calls it unconditionally.
    std::function<void(TField&)> Setup;
    const char* ClassName;
    const char* DisplayText;
    // The edit text. For numbers it follows the edit format, or the display format when no edit
    // format is set; for dates and times it ignores the display format, so dd/mm/yyyy shows
    // 05/03/2024 but still edits as 3/5/2024.
    const char* Text;
    // A std::string rather than a C string, because the blob row expects three bytes starting with
    // a zero byte, and a C string would end there.
    std::string AsString;
};

// Fills the Setup column of rows that test the defaults; an empty std::function would throw
// std::bad_function_call when called.
void NoSetup(TField&) {}

// One record with one field of the row's type, read through a memory data set.
void CheckRow(const FieldRow& r) {
    // The rows share the same expectations, so only this trace tells which row failed.
    SCOPED_TRACE(r.Name);
    TVQMemoryDataSet ds;
    TField& f = ds.DefineField("F", r.Type);
    ds.AppendRecord({r.Value});
    ds.Open();
    r.Setup(f);
    EXPECT_EQ(f.ClassName(), r.ClassName);
    EXPECT_EQ(f.GetDisplayText(), r.DisplayText);
    EXPECT_EQ(f.GetText(), r.Text);
    EXPECT_EQ(f.GetAsString(), r.AsString);
    // Compared with the stored value and not with the texts: a null memo must report null although
    // it displays "(Memo)".
    EXPECT_EQ(f.IsNull(), r.Value.IsEmptyOrNull());
    // A text handed out of the field's buffer is read anew for the next question.
    EXPECT_EQ(f.GetText(), r.Text);
    // The three kinds of text are asked for in mixed order, and this one twice running, so an
    // answer left over from another kind would show. In the row with an edit format, "1234567" has
    // just been read and "1,234,567" must come back both times.
    EXPECT_EQ(f.GetDisplayText(), r.DisplayText);
    EXPECT_EQ(f.GetDisplayText(), r.DisplayText);
    EXPECT_EQ(f.GetAsString(), r.AsString);
}

const TDateTime kDay = 45356;                      // 2024-03-05
// The whole part counts days and the fraction is the share of a day: 14 * 3600 + 6 * 60 + 9 =
// 50769 seconds. Subtracting kDay leaves the time alone for the ftTime rows.
const TDateTime kMoment = 45356 + 50769.0 / 86400; // 14:06:09

TEST(FieldText, EveryClassInUsEnglish) {
    // Lives until the end of the test, because separators, currency signs and date order in the
    // expected texts depend on these settings both when values are converted and when they are
    // read.
    test::ScopedFormatSettings us("en_US");
    // Some rows sit on an edge. 9007199254740993 is 2^53 + 1, the first whole number a double
    // cannot hold, so a detour through double would end in 992. The currency text "0.00005" reads
    // back as 0.0001 yet displays $0.00, since display rounds to two decimals. A memo or graphic
    // shows its type in capitals when it has a value and in mixed case when null. Boolean display
    // values are split at the semicolon into true and false texts, and they replace the string
    // value too.
    const FieldRow rows[] = {
        {"string", ftString, "abc", NoSetup, "TStringField", "abc", "abc", "abc"},
        {"null string", ftString, Variant::Null(), NoSetup, "TStringField", "", "", ""},
        {"string beyond the short buffer", ftString, "a text longer than a short string holds",
         NoSetup, "TStringField", "a text longer than a short string holds",
         "a text longer than a short string holds", "a text longer than a short string holds"},
        {"string with edit mask", ftString, "5551234567",
         [](TField& f) { f.SetEditMask("(999) 000-0000;0;_"); }, "TStringField", "(555) 123-4567",
         "5551234567", "5551234567"},
        {"small integer", ftSmallint, -12, NoSetup, "TSmallintField", "-12", "-12", "-12"},
        {"integer", ftInteger, 1234567, NoSetup, "TIntegerField", "1234567", "1234567", "1234567"},
        {"integer with display format", ftInteger, 1234567,
         [](TField& f) { f.SetDisplayFormat("#,##0"); }, "TIntegerField", "1,234,567", "1,234,567",
         "1234567"},
        {"integer with edit format", ftInteger, 1234567,
         [](TField& f) {
             f.SetDisplayFormat("#,##0");
             f.SetEditFormat("0");
         },
         "TIntegerField", "1,234,567", "1234567", "1234567"},
        {"integer negative section", ftInteger, -5,
         [](TField& f) { f.SetDisplayFormat("0;(0);'-'"); }, "TIntegerField", "(5)", "(5)", "-5"},
        {"integer zero section", ftInteger, 0, [](TField& f) { f.SetDisplayFormat("0;(0);'-'"); },
         "TIntegerField", "-", "-", "0"},
        {"large integer keeps every digit", ftLargeint, 9007199254740993LL,
         [](TField& f) { f.SetDisplayFormat("#,##0"); }, "TLargeintField", "9,007,199,254,740,993",
         "9,007,199,254,740,993", "9007199254740993"},
        {"float", ftFloat, 1234.5678, NoSetup, "TFloatField", "1234.5678", "1234.5678",
         "1234.5678"},
        {"float with precision", ftFloat, 1234.5678, [](TField& f) { f.SetPrecision(6); },
         "TFloatField", "1234.57", "1234.57", "1234.5678"},
        {"float with display format", ftFloat, 1234.5678,
         [](TField& f) { f.SetDisplayFormat("#,##0.00"); }, "TFloatField", "1,234.57", "1,234.57",
         "1234.5678"},
        {"float marked as currency", ftFloat, 1234.5678, [](TField& f) { f.SetCurrency(true); },
         "TFloatField", "$1,234.57", "1234.57", "1234.5678"},
        {"null float", ftFloat, Variant::Null(), NoSetup, "TFloatField", "", "", ""},
        {"currency", ftCurrency, 1234.5, NoSetup, "TCurrencyField", "$1,234.50", "1234.50",
         "1234.5"},
        {"negative currency", ftCurrency, -2, NoSetup, "TCurrencyField", "($2.00)", "-2.00", "-2"},
        {"currency keeps four decimals", ftCurrency, "0.00005", NoSetup, "TCurrencyField", "$0.00",
         "0.00", "0.0001"},
        {"currency with display format", ftCurrency, 1234.5,
         [](TField& f) { f.SetDisplayFormat("0.0"); }, "TCurrencyField", "1234.5", "1234.5",
         "1234.5"},
        {"currency flag off", ftCurrency, 1234.5, [](TField& f) { f.SetCurrency(false); },
         "TCurrencyField", "1234.5", "1234.5", "1234.5"},
        {"Boolean", ftBoolean, true, NoSetup, "TBooleanField", "True", "True", "True"},
        {"Boolean display values", ftBoolean, false,
         [](TField& f) { static_cast<TBooleanField&>(f).SetDisplayValues("Yes;No"); },
         "TBooleanField", "No", "No", "No"},
        {"Boolean without false text", ftBoolean, false,
         [](TField& f) { static_cast<TBooleanField&>(f).SetDisplayValues("Yes"); }, "TBooleanField",
         "", "", ""},
        {"date", ftDate, Variant::FromDateTime(kDay), NoSetup, "TDateField", "3/5/2024", "3/5/2024",
         "3/5/2024"},
        {"date from ISO text", ftDate, "2024-03-05", NoSetup, "TDateField", "3/5/2024", "3/5/2024",
         "3/5/2024"},
        {"date with display format", ftDate, Variant::FromDateTime(kDay),
         [](TField& f) { f.SetDisplayFormat("dd/mm/yyyy"); }, "TDateField", "05/03/2024",
         "3/5/2024", "3/5/2024"},
        {"time", ftTime, Variant::FromDateTime(kMoment - kDay), NoSetup, "TTimeField", "2:06:09 PM",
         "2:06:09 PM", "2:06:09 PM"},
        {"time with display format", ftTime, Variant::FromDateTime(kMoment - kDay),
         [](TField& f) { f.SetDisplayFormat("hh:nn"); }, "TTimeField", "14:06", "2:06:09 PM",
         "2:06:09 PM"},
        {"date-time", ftDateTime, Variant::FromDateTime(kMoment), NoSetup, "TDateTimeField",
         "3/5/2024 2:06:09 PM", "3/5/2024 2:06:09 PM", "3/5/2024 2:06:09 PM"},
        {"date-time at midnight", ftDateTime, Variant::FromDateTime(kDay), NoSetup,
         "TDateTimeField", "3/5/2024", "3/5/2024", "3/5/2024"},
        {"memo", ftMemo, "line 1\nline 2", NoSetup, "TMemoField", "(MEMO)", "(MEMO)",
         "line 1\nline 2"},
        {"null memo", ftMemo, Variant::Null(), NoSetup, "TMemoField", "(Memo)", "(Memo)", ""},
        {"blob", ftBlob, std::string("\x00\x01\xff", 3), NoSetup, "TBlobField", "(BLOB)", "(BLOB)",
         std::string("\x00\x01\xff", 3)},
        {"graphic", ftGraphic, "\x89PNG", NoSetup, "TGraphicField", "(GRAPHIC)", "(GRAPHIC)",
         "\x89PNG"},
        {"null graphic", ftGraphic, Variant::Null(), NoSetup, "TGraphicField", "(Graphic)",
         "(Graphic)", ""},
    };
    // CheckRow builds a new data set for each row, so formats set by one Setup cannot reach the
    // next.
    for (const FieldRow& r : rows)
        CheckRow(r);
}

TEST(FieldText, DecimalCommaLocale) {
    test::ScopedFormatSettings de("de_DE");
    // Format strings and masks are written the same way in any locale; only the output changes.
    // "#,##0.00" gives 1.234,50 and the slashes of the date mask come out as dots. Input follows
    // the locale as well: "2,5" is read as two and a half. The escaped bytes are UTF-8 for the
    // euro sign and the umlaut in the month name.
    const FieldRow rows[] = {
        {"float", ftFloat, 1234.5, NoSetup, "TFloatField", "1234,5", "1234,5", "1234,5"},
        {"float with display format", ftFloat, 1234.5,
         [](TField& f) { f.SetDisplayFormat("#,##0.00"); }, "TFloatField", "1.234,50", "1.234,50",
         "1234,5"},
        {"currency", ftCurrency, -1234.5, NoSetup, "TCurrencyField", "-1.234,50 \xe2\x82\xac",
         "-1234,50", "-1234,5"},
        {"currency from text with decimal comma", ftCurrency, "2,5", NoSetup, "TCurrencyField",
         "2,50 \xe2\x82\xac", "2,50", "2,5"},
        {"date", ftDate, Variant::FromDateTime(kDay), NoSetup, "TDateField", "05.03.2024",
         "05.03.2024", "05.03.2024"},
        {"date from German text", ftDate, "5.3.2024", NoSetup, "TDateField", "05.03.2024",
         "05.03.2024", "05.03.2024"},
        {"time", ftTime, Variant::FromDateTime(kMoment - kDay), NoSetup, "TTimeField", "14:06:09",
         "14:06:09", "14:06:09"},
        {"date-time with day names", ftDateTime, Variant::FromDateTime(kMoment),
         [](TField& f) { f.SetDisplayFormat("dddd, d. mmmm yyyy"); }, "TDateTimeField",
         "Dienstag, 5. M\xc3\xa4rz 2024", "05.03.2024 14:06:09", "05.03.2024 14:06:09"},
        {"string with date mask", ftString, "05032024",
         [](TField& f) { f.SetEditMask("00/00/0000;0;_"); }, "TStringField", "05.03.2024",
         "05032024", "05032024"},
    };
    for (const FieldRow& r : rows)
        CheckRow(r);
}

// Uses a memo because its own text would be "(MEMO)", so "<body>" can only come from the handler.
TEST(FieldText, TextEventReplacesBothTexts) {
    TVQMemoryDataSet ds;
    TField& f = ds.DefineField("Name", ftMemo);
    ds.AppendRecord({"body"});
    ds.Open();
    EXPECT_FALSE(f.HasOnGetText());
    std::vector<bool> asked;
    // The handler holds a reference to the local list above, so the field's texts may be read only
    // while that list exists.
    f.OnGetText = [&asked](TField& sender, std::string& text, bool displayText) {
        asked.push_back(displayText);
        // The text arrives empty, not filled with the default, so the handler has to supply all of
        // it.
        EXPECT_TRUE(text.empty());
        text.assign(1, '<');
        // Reading the string value here must not raise the event again, or the handler would call
        // itself without end.
        text += sender.GetAsString();
        text += '>';
    };
    EXPECT_TRUE(f.HasOnGetText());
    EXPECT_EQ(f.GetDisplayText(), "<body>");
    EXPECT_EQ(f.GetText(), "<body>");
    // Comparing the whole list also proves that each question raised the event exactly once, with
    // true for the display text and false for the edit text.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.GetAsString(), "body"); // the value is not the event's
}

TEST(FieldAccess, KindsAndConversions) {
    TVQMemoryDataSet ds;
    TField& name = ds.DefineField("Name", ftString, 20);
    TField& memo = ds.DefineField("Memo", ftMemo);
    TField& amount = ds.DefineField("Amount", ftCurrency);
    // Values are matched to fields in the order of definition, so 2.5 goes to Amount at index 2.
    ds.AppendRecord({"x", "m", 2.5});
    EXPECT_TRUE(memo.IsBlob());
    EXPECT_FALSE(name.IsBlob());
    EXPECT_TRUE(amount.IsNumeric());
    EXPECT_FALSE(name.IsNumeric());
    // Until a label is set, the field name serves as the label.
    EXPECT_EQ(name.GetDisplayLabel(), "Name");
    name.SetDisplayLabel("Customer");
    EXPECT_EQ(name.GetDisplayLabel(), "Customer");
    EXPECT_EQ(name.GetSize(), 20);
    EXPECT_EQ(amount.GetIndex(), 2);
    EXPECT_EQ(amount.GetDataSet(), &ds);

    // The record already exists, but values can be read only once the data set is open. The try
    // block is used instead of EXPECT_THROW because the message is checked too.
    try {
        name.GetValue();
        ADD_FAILURE() << "read from a closed data set";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
    }
    ds.Open();
    // Currency is scaled by 10000, so 2.5 is 25000.
    EXPECT_EQ(amount.GetAsCurrency(), Currency::FromScaled(25000));
    EXPECT_EQ(amount.GetAsInteger(), 2); // half to even
    try {
        name.GetAsInteger();
        ADD_FAILURE() << "text read as a number";
    } catch (const EConvertError& e) {
        // The message names the field as well as the value and both types, so a user can tell
        // which column failed.
        EXPECT_STREQ(e.what(),
                     "Field 'Name': Could not convert variant of type (String) \"x\" into type "
                     "(Integer)");
    }
    ds.Next();
    // Stops the test if the single record was not passed, since the checks below mean something
    // only at the end.
    ASSERT_TRUE(ds.Eof());
    EXPECT_TRUE(name.IsNull()); // past the end every field is null
    EXPECT_EQ(name.GetDisplayText(), "");
    // A null number reads as 0 instead of throwing, so only IsNull tells it from a stored zero.
    EXPECT_EQ(amount.GetAsFloat(), 0);
}

} // namespace
} // namespace vq
