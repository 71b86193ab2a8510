// The edit-mask formatter.
#include "kolvex/platform/formatmask.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// InC and InDe differ just where the mask holds a character that the locale supplies. In these
// rows that is the slash, which becomes a dot in German dates.
struct MaskRow {
    const char* Name;
    const char* Mask;
    const char* Value;
    const char* InC;
    const char* InDe;
};

// The flag after the first unescaped semicolon decides how literals in the value are read. With 0
// they are data: "12-34" under "00-00;0" puts its own hyphen in the third digit place and drops
// the 4, giving "12--3". Without the flag a matching hyphen is taken as the literal.
TEST(FormatMaskText, Masks) {
    const TFormatSettings c = TFormatSettings::Create("C");
    const TFormatSettings de = TFormatSettings::Create("de_DE");
    // Places without a character become blanks at the end, or at the front after "!": "12" under
    // "!(999);0" gives "( 12)".
    const MaskRow rows[] = {
        {"phone, literals inserted", "(999) 000-0000;0;_", "5551234567", "(555) 123-4567",
         "(555) 123-4567"},
        {"phone, literals in the value", "(999) 000-0000;1;_", "(555) 123-4567", "(555) 123-4567",
         "(555) 123-4567"},
        {"default keeps literals that are there", "000-000", "123-456", "123-456", "123-456"},
        {"default inserts missing literals", "000-000", "123456", "123-456", "123-456"},
        {"save 0 treats a literal as data", "00-00;0", "12-34", "12--3", "12--3"},
        {"missing characters are blanks", "000-000;0", "12", "12 -   ", "12 -   "},
        {"extra characters are dropped", "00;0", "1234", "12", "12"},
        {"upper then lower", ">LL<ll;0", "abCD", "ABcd", "ABcd"},
        {"case switch off", ">L<>l;0", "ab", "Ab", "Ab"},
        {"Unicode upper case", ">cc;0",
         "\xc3\xa9"
         "a",
         "\xc3\x89"
         "A",
         "\xc3\x89"
         "A"},
        {"right-aligned", "!999;0", "12", " 12", " 12"},
        {"right-aligned with literals", "!(999);0", "12", "( 12)", "( 12)"},
        {"escaped mask characters", "\\0\\L0;0", "5", "0L5", "0L5"},
        {"date separator", "00/00/0000;0", "05032024", "05/03/2024", "05.03.2024"},
        {"time separator", "00:00;0", "1407", "14:07", "14:07"},
        {"underscore is a blank", "00_00;0", "1234", "12 34", "12 34"},
        {"escaped semicolon is literal", "0\\;0;0", "12", "1;2", "1;2"},
        {"no picture keeps the value", "", "abc", "abc", "abc"},
    };
    for (const MaskRow& r : rows) {
        // The row name is added to each failure, and EXPECT lets later rows still run.
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(FormatMaskText(r.Mask, r.Value, c), r.InC);
        EXPECT_EQ(FormatMaskText(r.Mask, r.Value, de), r.InDe);
    }
}

} // namespace
} // namespace vq
