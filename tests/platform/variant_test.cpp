// Variant arithmetic, comparison and conversion rules.
#include "kolvex/platform/exception.h"
#include "kolvex/platform/variant.h"
#include "support/locale.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vq {
namespace {

// Dates are day numbers with the time as the fraction: 45356 is 5 March 2024, and 45356.75 is
// 18:00 on that day.
Variant Date(double d) {
    return Variant::FromDateTime(d);
}
Variant Curr(double d) {
    return Variant(Currency::FromDouble(d));
}
// AsType forces the Int64 kind even for a small value such as 5, which the rows need to tell kept
// kinds from widened ones.
Variant I64(long long v) {
    return Variant(v).AsType(varInt64);
}

class VariantTest : public ::testing::Test {
    // The texts and the parsing below depend on the decimal separator. As a member it is set up
    // anew for each test and undone after it.
    test::ScopedFormatSettings FSettings{"C"};
};

struct ArithRow {
    const char* Name;
    Variant A, B;
    char Op;
    // Checked apart from the value, because 4 and 4.0 compare equal and the value alone would not
    // show a wrong kind.
    TVarType Type;
    Variant Expected;
};

// Lets a table row name its operator by a character, with the letters &, | and ^ standing for the
// functions VarAnd, VarOr and VarXor.
Variant Apply(char op, const Variant& a, const Variant& b) {
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    case '/':
        return a / b;
    case '&':
        return VarAnd(a, b);
    case '|':
        return VarOr(a, b);
    case '^':
        return VarXor(a, b);
    }
    // An unknown character gives an empty variant, a kind that no row expects, so a mistyped row
    // fails.
    return {};
}

TEST_F(VariantTest, ArithmeticKeepsOrWidensKinds) {
    // Results widen only when they must: INT32_MAX + 1 is 2147483648 and becomes Int64, and
    // INT64_MAX + 1 is 2^63 and becomes a double. 1.0001 squared is 1.00020001, which currency
    // cuts to 1.0002. In bits, 12 is 1100 and 10 is 1010, so "and" gives 1000 (8) and "or" gives
    // 1110 (14); a Boolean on either side makes the operation logical.
    const ArithRow rows[] = {
        {"int plus int", 2, 3, '+', varInteger, 5},
        {"int overflow widens to int64", INT32_MAX, 1, '+', varInt64, I64(2147483648LL)},
        {"int64 stays int64", I64(5), 1, '+', varInt64, I64(6)},
        {"int64 overflow goes to double", I64(INT64_MAX), 1, '+', varDouble, 9223372036854775808.0},
        {"int times int", 6, 7, '*', varInteger, 42},
        {"divide gives double", 7, 2, '/', varDouble, 3.5},
        {"divide exact still double", 8, 2, '/', varDouble, 4.0},
        {"int plus double", 1, 0.5, '+', varDouble, 1.5},
        {"currency plus currency stays exact", Curr(0.1), Curr(0.2), '+', varCurrency, Curr(0.3)},
        {"currency times int", Curr(1.25), 3, '*', varCurrency, Curr(3.75)},
        {"currency times currency rounds to 4 places", Curr(1.0001), Curr(1.0001), '*', varCurrency,
         Curr(1.0002)},
        {"currency plus double is double", Curr(1.5), 0.25, '+', varDouble, 1.75},
        {"date plus days is a date", Date(45000), 2, '+', varDate, Date(45002)},
        {"days plus date is a date", 1.5, Date(45000), '+', varDate, Date(45001.5)},
        {"date minus date is days", Date(45010), Date(45000), '-', varDouble, 10.0},
        {"date minus days is a date", Date(45010), 10, '-', varDate, Date(45000)},
        {"text plus text concatenates", "ab", "cd", '+', varString, "abcd"},
        {"unassigned plus text is the text", Variant(), "x", '+', varString, "x"},
        {"integer text plus int is int", "12", 3, '+', varInteger, 15},
        {"real text plus int is double", "1.5", 1, '+', varDouble, 2.5},
        {"text minus text is numeric", "10", "4", '-', varInteger, 6},
        {"unassigned counts as zero", 1, Variant(), '+', varInteger, 1},
        {"true counts as one", true, 1, '+', varInteger, 2},
        {"null propagates (left)", Variant::Null(), 1, '+', varNull, Variant::Null()},
        {"null propagates (right)", 1, Variant::Null(), '*', varNull, Variant::Null()},
        {"null propagates in division", 1, Variant::Null(), '/', varNull, Variant::Null()},
        {"and on Booleans is logical", true, false, '&', varBoolean, false},
        {"or on Booleans is logical", true, false, '|', varBoolean, true},
        {"xor on Booleans is logical", true, true, '^', varBoolean, false},
        {"and on integers is bitwise", 12, 10, '&', varInteger, 8},
        {"or on integers is bitwise", 12, 10, '|', varInteger, 14},
        {"Boolean with integer is logical", true, 2, '&', varBoolean, true},
        {"Boolean text is logical", "true", false, '|', varBoolean, true},
    };
    for (const ArithRow& r : rows) {
        SCOPED_TRACE(r.Name);
        const Variant v = Apply(r.Op, r.A, r.B);
        EXPECT_EQ(v.Type(), r.Type) << VarTypeName(v.Type());
        // Null counts as equal to null here, which the rows on propagation rely on.
        EXPECT_TRUE(VarEquals(v, r.Expected)) << VarToStr(v) << " vs " << VarToStr(r.Expected);
    }
}

TEST_F(VariantTest, UnaryOperations) {
    EXPECT_TRUE(VarEquals(-Variant(5), Variant(-5)));
    // The negative range reaches one further than the positive, so 2147483648 does not fit 32 bits
    // and the result widens.
    EXPECT_EQ((-Variant(INT32_MIN)).Type(), varInt64);
    EXPECT_EQ((-Variant(INT32_MIN)).AsInt64(), 2147483648LL);
    // The same one size up: 2^63 is beyond Int64, and the next wider kind is double.
    EXPECT_EQ((-I64(INT64_MIN)).Type(), varDouble);
    EXPECT_EQ((-Curr(2.5)).AsCurrency(), Currency::FromScaled(-25000));
    EXPECT_EQ((-Date(3)).Type(), varDate);
    EXPECT_TRUE((-Variant::Null()).IsNull());
    EXPECT_EQ(VarNot(Variant(true)).AsBoolean(), false);
    // Integers are inverted bit by bit, so 0 turns into all ones, which is -1. The Boolean above
    // and the text "false" below are negated logically instead.
    EXPECT_EQ(VarNot(Variant(0)).AsInteger(), -1);
    EXPECT_EQ(VarNot(Variant(5)).AsInteger(), ~5);
    EXPECT_TRUE(VarNot(Variant::Null()).IsNull());
    EXPECT_EQ(VarNot(Variant("false")).AsBoolean(), true);
}

TEST_F(VariantTest, FailedOperationsRaise) {
    // The operation is wrapped in a function so that it runs, and throws, inside the try block and
    // not while the table is built.
    struct Row {
        const char* Name;
        std::function<Variant()> F;
        const char* Message;
    } rows[] = {
        {"text that is no number", [] { return Variant("abc") + Variant(1); },
         "Could not convert variant of type (String) \"abc\" into type (Double)"},
        {"division by zero", [] { return Variant(1) / Variant(0); }, "Division by zero"},
        {"division by zero real", [] { return Variant(1.5) / Variant(0.0); }, "Division by zero"},
        {"array in arithmetic", [] { return Variant::Array({1}) + Variant(1); },
         "Invalid variant operation: (Array) + (Integer)"},
        {"currency overflow",
         [] { return Variant(Currency::FromScaled(INT64_MAX)) + Variant(Currency::FromScaled(1)); },
         "Variant overflow in currency operation +"},
        {"text past the bound",
         [] {
             // Each half is 33 MiB and stays below the bound of 64, so making it succeeds; only
             // the joined 66 MiB must fail.
             const Variant half(std::string(size_t{33} << 20, 'x'));
             return half + half;
         },
         "Variant overflow: a text of more than 64 MiB cannot be made"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        try {
            r.F();
            ADD_FAILURE() << "no error";
        } catch (const EVariantError& e) {
            // The whole message is compared, so its wording is part of what is fixed here.
            EXPECT_EQ(std::string(e.what()), r.Message);
            // Overflow is a type of its own, not only a message.
            EXPECT_EQ(dynamic_cast<const EVariantOverflow*>(&e) != nullptr,
                      std::string_view(r.Message).starts_with("Variant overflow"));
        }
    }
}

struct CompareRow {
    const char* Name;
    Variant A, B;
    // Says how A stands to B: -1 before, 0 equal, 1 after.
    int Expected; // -1, 0, 1
};

TEST_F(VariantTest, Comparison) {
    // 9007199254740993 and 9007199254740992 are the same number as doubles, so Int64 values must
    // be compared as integers. Texts go by code and not by dictionary: B (66) comes before a (97),
    // and the first UTF-8 byte 0xC3 comes after z only when bytes are compared unsigned. Null
    // sorts before everything else, while an unassigned value acts as zero or as empty text,
    // depending on the other side.
    const CompareRow rows[] = {
        {"ints", 1, 2, -1},
        {"int and double equal", 2, 2.0, 0},
        {"int64 beyond double precision", I64(9007199254740993LL), I64(9007199254740992LL), 1},
        {"currency against int", Curr(2.5), 2, 1},
        {"currency exact equality", Curr(0.3), Curr(0.1) + Curr(0.2), 0},
        {"texts by code point", "B", "a", -1},
        {"texts equal", "abc", "abc", 0},
        {"UTF-8 text after ASCII", "\xc3\xa9", "z", 1},
        {"numeric text against number", "10", 9, 1},
        {"Booleans", false, true, -1},
        {"dates", Date(1), Date(2), -1},
        {"date against ISO text", Date(45356), "2024-03-05", 0},
        {"null equals null", Variant::Null(), Variant::Null(), 0},
        {"null before numbers", Variant::Null(), -1000, -1},
        {"null before texts", "", Variant::Null(), 1},
        {"unassigned as zero", Variant(), 0, 0},
        {"unassigned as empty text", Variant(), "", 0},
        {"unassigned before text", Variant(), "a", -1},
    };
    for (const CompareRow& r : rows) {
        SCOPED_TRACE(r.Name);
        const auto c = VarCompare(r.A, r.B);
        // Only the sign of the result has a meaning, so it is brought to -1, 0 or 1 before
        // comparing.
        const int got = c < 0 ? -1 : c > 0 ? 1 : 0;
        EXPECT_EQ(got, r.Expected);
        // Swapping the sides must turn the sign round, so each row also covers its mirror image,
        // such as number against text.
        const auto back = VarCompare(r.B, r.A);
        EXPECT_EQ(back < 0 ? -1 : back > 0 ? 1 : 0, -r.Expected) << "not antisymmetric";
    }
    // A text that is no number has no place in an order of numbers, so the comparison raises
    // instead of picking a side.
    EXPECT_THROW(VarCompare(Variant("abc"), Variant(1)), EVariantError);
}

struct ConvertRow {
    const char* Name;
    Variant Value;
    TVarType To;
    // Success and failure share this field: the catch block compares it with the message, the
    // normal path with the text of the result.
    const char* Expected; // text of the result, or the error message
    bool Fails = false;
};

TEST_F(VariantTest, Conversions) {
    // Two rounding rules meet here. To an integer, halves go to the even neighbour: 2.5 gives 2,
    // 3.5 gives 4, -2.5 gives -2. To currency, halves go away from zero: 0.00005 is half of the
    // smallest unit and gives 0.0001. Text may hold a real number on its way to an integer, so
    // "41.7" gives 42. 1LL << 40 is 1099511627776, too large for 32 bits.
    const ConvertRow rows[] = {
        {"double to integer rounds half to even (down)", 2.5, varInteger, "2"},
        {"double to integer rounds half to even (up)", 3.5, varInteger, "4"},
        {"negative half", -2.5, varInteger, "-2"},
        {"currency to integer half even", Curr(0.5), varInteger, "0"},
        {"text to integer", " 42 ", varInteger, "42"},
        {"real text to integer", "41.7", varInteger, "42"},
        {"integer overflow", I64(1LL << 40), varInteger,
         "Variant overflow: 1099511627776 does not fit into type (Integer)", true},
        {"double beyond 64 bits to integer", 1e300, varInteger,
         "Variant overflow: 1E300 does not fit into type (Integer)", true},
        {"text beyond 64 bits to integer", "1E300", varInteger,
         "Variant overflow: 1E300 does not fit into type (Integer)", true},
        {"text no number", "4x", varInteger,
         "Could not convert variant of type (String) \"4x\" into type (Integer)", true},
        {"null to integer", Variant::Null(), varInteger,
         "Could not convert variant of type (Null) into type (Integer)", true},
        {"unassigned to integer", Variant(), varInteger, "0"},
        {"true to integer", true, varInteger, "1"},
        {"text true to Boolean", "TRUE", varBoolean, "True"},
        {"number text to Boolean", "0", varBoolean, "False"},
        {"bad Boolean text", "yes", varBoolean,
         "Could not convert variant of type (String) \"yes\" into type (Boolean)", true},
        {"double to text", 3.5, varString, "3.5"},
        {"large double to text", 1e20, varString, "1E20"},
        {"third to text, 15 digits", 1.0 / 3, varString, "0.333333333333333"},
        {"currency to text", Curr(12.5), varString, "12.5"},
        {"date to text", Date(45356), varString, "5 Mar 2024"},
        {"date-time to text", Date(45356.75), varString, "5 Mar 2024 18:00:00"},
        {"time to text", Date(0.25), varString, "06:00:00"},
        {"Boolean to text", false, varString, "False"},
        {"double to currency rounds half away", 0.00005, varCurrency, "0.0001"},
        {"negative to currency", -0.00005, varCurrency, "-0.0001"},
        {"text to currency exactly", "1234.56785", varCurrency, "1234.5679"},
        {"ISO text to date", "2024-03-05 06:00", varDate, "5 Mar 2024 06:00:00"},
        {"number to date", 45356, varDate, "5 Mar 2024"},
        {"null to text", Variant::Null(), varString,
         "Could not convert variant of type (Null) into type (String)", true},
        {"array to double", Variant::Array({1, 2}), varDouble,
         "Could not convert variant of type (Array) into type (Double)", true},
        {"infinite to currency", std::numeric_limits<double>::infinity(), varCurrency,
         "Variant overflow: INF does not fit into type (Currency)", true},
    };
    for (const ConvertRow& r : rows) {
        SCOPED_TRACE(r.Name);
        try {
            const Variant v = r.Value.AsType(r.To);
            // Reached only when nothing was thrown, so a row that should have failed is reported
            // here together with what it turned into.
            EXPECT_FALSE(r.Fails) << "converted to " << VarToStr(v);
            EXPECT_EQ(v.Type(), r.To);
            EXPECT_EQ(VarToStr(v), r.Expected);
        } catch (const EVariantError& e) {
            EXPECT_TRUE(r.Fails) << e.what();
            EXPECT_EQ(std::string(e.what()), r.Expected);
            // The type of the error must agree with its message: code that catches
            // EVariantOverflow sees exactly the overflow cases.
            EXPECT_EQ(dynamic_cast<const EVariantOverflow*>(&e) != nullptr,
                      std::string_view(r.Expected).starts_with("Variant overflow"));
        }
    }
}

TEST_F(VariantTest, TextConversionsFollowTheLocale) {
    // Takes the place of the fixture's settings for this test. As a local it is destroyed before
    // the fixture, so the two scopes are undone in the reverse order.
    test::ScopedFormatSettings de("de_DE");
    EXPECT_EQ(Variant(3.5).AsString(), "3,5");
    EXPECT_DOUBLE_EQ(Variant("2,25").AsDouble(), 2.25);
    EXPECT_THROW(Variant("2.25").AsDouble(), EVariantError); // "." is no decimal separator here
    EXPECT_EQ(Date(45356).AsString(), "05.03.2024");
    EXPECT_DOUBLE_EQ(Variant("05.03.2024").AsDateTime(), 45356);
    // Arithmetic parses its texts by the same settings: "1,5" is one and a half, and adding 1
    // gives 2.5.
    EXPECT_TRUE(VarEquals(Variant("1,5") + Variant(1), Variant(2.5)));
}

TEST_F(VariantTest, ArraysAndCopies) {
    Variant a = Variant::Array({1, "two", Variant::Null()});
    EXPECT_EQ(a.ArrayCount(), 3u);
    // Elements are joined with commas and null adds no text, which leaves the comma at the end.
    EXPECT_EQ(VarToStr(a), "1,two,");
    Variant b = a; // deep copy
    // Writing through the copy must not show in the original, which is read right after.
    b[0] = 10;
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(b[0].AsInteger(), 10);
    // Index 3 is one past the last of three elements and raises instead of reading beyond the
    // array.
    EXPECT_THROW(a[3], EVariantError);
    EXPECT_THROW(Variant(1).ArrayCount(), EVariantError);
    Variant moved = std::move(b);
    EXPECT_EQ(moved[0].AsInteger(), 10);
    // A variant that was moved from is a defined, empty value and may be used again.
    EXPECT_TRUE(b.IsEmpty());
    // Text buffers are reused in place when a value is replaced.
    Variant s("a long enough text to leave the small-string buffer");
    // The text in place is longer than the new one, so nothing of it may remain behind the new
    // end.
    s.SetString("short");
    EXPECT_EQ(s.StringRef(), "short");
    s.SetInt64(7);
    // The kind follows the size of the number: 7 fits 32 bits, so even SetInt64 gives Integer.
    EXPECT_EQ(s.Type(), varInteger);
    EXPECT_TRUE(s.StringRef().empty());
}

// Assignment over every kind: the scalar short path must leave no text behind, and texts and
// arrays must come across whole, copied and moved.
TEST_F(VariantTest, AssignmentAcrossKinds) {
    // Both a long and a short text are here, since they are stored differently, the long one on
    // the heap. Every value is assigned over every other and over its own kind, 81 pairs in all.
    const std::vector<Variant> kinds = {
        Variant("a long enough text to leave the small-string buffer"),
        Variant("short"),
        Variant(42),
        Variant(2.5),
        Variant(Currency::FromDouble(1.25)),
        Variant::FromDateTime(45000.5),
        Variant::Null(),
        Variant(),
        Variant::Array({1, "two"}),
    };
    for (const Variant& from : kinds) {
        for (const Variant& start : kinds) {
            SCOPED_TRACE(VarToStr(start) + " <- " + VarToStr(from));
            // Starts from a fresh copy for each pair, so the table stays as it is and every
            // assignment meets the old content it is meant to replace.
            Variant copied = start;
            copied = from;
            EXPECT_EQ(copied.Type(), from.Type());
            EXPECT_EQ(VarToStr(copied), VarToStr(from));
            // Kind and printed form would not show a text left behind under a number; reading the
            // text buffer itself does.
            EXPECT_EQ(copied.StringRef(), from.StringRef());
            // The table is constant and still needed for later rounds, so the move takes from a
            // copy.
            Variant source = from;
            Variant moved = start;
            moved = std::move(source);
            EXPECT_EQ(moved.Type(), from.Type());
            EXPECT_EQ(VarToStr(moved), VarToStr(from));
            EXPECT_EQ(moved.StringRef(), from.StringRef());
            EXPECT_TRUE(source.IsEmpty());
            EXPECT_TRUE(source.StringRef().empty());
        }
    }
    Variant text("handed out");
    // The text is handed out and not copied, so the variant is empty afterwards.
    EXPECT_EQ(text.TakeString(), "handed out");
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(Variant(3).TakeString(), "");
}

} // namespace
} // namespace vq
