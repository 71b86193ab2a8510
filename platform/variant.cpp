// Variant conversions, arithmetic and comparison.
#include "kolvex/platform/variant.h"

#include "kolvex/platform/exception.h"
#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/formatdecimal_p.h"
#include "kolvex/platform/formatnumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vq {

// ---- Currency -------------------------------------------------------------------------------

Currency Currency::FromDouble(double value) {
    // Holds the amount times 10000, so 1.2345 is stored as 12345. The finiteness test stands first
    // in the condition below and short-circuits, so NaN and the infinities never reach the decimal
    // conversion and end in the same overflow error as values too large for the scaled integer.
    std::int64_t scaled = 0;
    if (!std::isfinite(value) ||
        !detail::DecimalToScaled(detail::TDecimal::FromDouble(value), 4, scaled))
        throw EVariantOverflow("Variant overflow: " + FloatToStr(value) +
                               " does not fit into type (Currency)");
    return FromScaled(scaled);
}

// ---- Names and errors -----------------------------------------------------------------------

const char* VarTypeName(TVarType type) {
    switch (type) {
    case varEmpty:
        return "Empty";
    case varNull:
        return "Null";
    case varBoolean:
        return "Boolean";
    case varInteger:
        return "Integer";
    case varInt64:
        return "Int64";
    case varDouble:
        return "Double";
    case varCurrency:
        return "Currency";
    case varDate:
        return "Date";
    case varString:
        return "String";
    case varArray:
        return "Array";
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast. Every
    // result is a string literal, so callers never free it.
    return "Unknown";
}

namespace {

// Being noreturn, this can end the conversion functions below without a return statement after it.
// A text value is quoted in the message, cut to its first 40 bytes with "..." behind it when
// longer, so that a large text does not fill the error.
[[noreturn]] void CannotConvert(const Variant& v, TVarType to) {
    std::string msg = "Could not convert variant of type (";
    msg += VarTypeName(v.Type());
    msg += ")";
    if (v.Type() == varString) {
        std::string text = v.StringRef().substr(0, 40);
        msg += " \"" + text + (v.StringRef().size() > 40 ? "...\"" : "\"");
    }
    msg += " into type (";
    msg += VarTypeName(to);
    msg += ")";
    throw EVariantError(msg);
}

// The value is printed with VarToStr, so the message shows the number itself as well as the kind
// that could not hold it.
[[noreturn]] void Overflow(const Variant& v, TVarType to) {
    throw EVariantOverflow("Variant overflow: " + VarToStr(v) + " does not fit into type (" +
                           VarTypeName(to) + ")");
}

[[noreturn]] void InvalidOperation(const char* op, const Variant& a, const Variant& b) {
    throw EVariantError(std::string("Invalid variant operation: (") + VarTypeName(a.Type()) + ") " +
                        op + " (" + VarTypeName(b.Type()) + ")");
}

// Strips spaces and tabs only; line breaks stay. The result is a view into the caller's text and
// is valid only as long as that text is.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Folds only the letters A to Z. Other bytes, including those of multi-byte UTF-8 characters, must
// match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Accepts "true" and "false" in either case with blanks around them. On false, value is left
// untouched, so callers must not read it then.
bool TextToBoolean(std::string_view text, bool& value) {
    text = Trimmed(text);
    if (EqualsNoCase(text, "true")) {
        value = true;
        return true;
    }
    if (EqualsNoCase(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

// Halves to the even neighbour; false when the result leaves the int64 range.
bool RoundToInt64(double v, std::int64_t& out) {
    // NaN and the infinities have no integer value, and converting them would be undefined
    // behaviour.
    if (!std::isfinite(v)) return false;
    const double f = std::floor(v), diff = v - f;
    // floor works downwards for negatives too, so diff lies from 0 up to 1. 2.5 gives f = 2, which
    // is even, and stays 2; 3.5 gives f = 3 and becomes 4; -2.5 gives f = -3, which is odd, and
    // becomes -2.
    const double r = diff > 0.5 ? f + 1 : diff < 0.5 ? f : std::fmod(f, 2.0) == 0 ? f : f + 1;
    // The upper test uses >= because 2^63 is exact as a double while the largest int64, 2^63 - 1,
    // is not. The lower bound, -2^63, is itself a valid int64 and is let through.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

// Rounds a scaled currency to whole units without passing through a double, so large amounts stay
// exact. Division truncates towards zero and the remainder takes the sign of the amount, hence the
// two mirrored branches. 25000 (2.5) gives q = 2, r = 5000 and stays 2; 35000 gives q = 3 and
// becomes 4; -25000 stays -2.
std::int64_t RoundScaledHalfEven(std::int64_t scaled) {
    std::int64_t q = scaled / Currency::Scale, r = scaled % Currency::Scale;
    const std::int64_t half = Currency::Scale / 2;
    if (r > half || (r == half && (q & 1)))
        ++q;
    else if (r < -half || (r == -half && (q & 1)))
        --q;
    return q;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

Variant::Variant(const Variant& other)
    : FType(other.FType), FInt(other.FInt), FString(other.FString) {
    // Arrays are copied deeply, nested arrays included, because the vector copies its items with
    // this same constructor. Two variants never share an array.
    if (other.FArray) FArray = std::make_unique<std::vector<Variant>>(*other.FArray);
}

// Moving the pointer leaves the source without an array, so its kind must change too: an Array
// kind with no vector behind it would break ArrayCount. Being noexcept lets std::vector move its
// items rather than copy them when it grows.
Variant::Variant(Variant&& other) noexcept
    : FType(other.FType), FInt(other.FInt), FString(std::move(other.FString)),
      FArray(std::move(other.FArray)) {
    other.FType = varEmpty;
}

// Only texts and arrays hold memory of their own: a scalar over a scalar is a plain copy, and
// a text keeps this variant's buffer. Texts are empty in every other kind.
Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        FType = other.FType;
        FInt = other.FInt;
        if (other.FType == varString)
            FString = other.FString; // keeps this buffer when it is large enough
        else if (!FString.empty())
            FString.clear();
        // The new array is built in full before the old one is released, so a variant can be
        // assigned one of its own items. When neither side has an array, the test saves touching
        // the pointer.
        if (FArray || other.FArray)
            FArray = other.FArray ? std::make_unique<std::vector<Variant>>(*other.FArray) : nullptr;
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        FType = other.FType;
        FInt = other.FInt;
        // The source is emptied only after its kind has been copied; the steps below therefore
        // test this variant's FType, not the source's.
        other.FType = varEmpty;
        if (FType == varString) {
            FString = std::move(other.FString);
            // A moved-from string has unspecified contents, but an Empty variant must have an
            // empty text, since StringRef and VarCompare read it without looking at the kind.
            other.FString.clear();
        } else if (!FString.empty()) {
            FString.clear();
        }
        if (FArray || other.FArray) FArray = std::move(other.FArray);
    }
    return *this;
}

Variant::~Variant() = default;

Variant Variant::Array(std::vector<Variant> items) {
    Variant v;
    v.FType = varArray;
    v.FArray = std::make_unique<std::vector<Variant>>(std::move(items));
    return v;
}

void Variant::DropArray() noexcept {
    FArray.reset();
}

// The old array is freed before the text is copied, so text must not point into an item of this
// variant's own array.
void Variant::SetString(std::string_view text) {
    if (FArray) FArray.reset();
    FType = varString;
    FInt = 0;
    FString.assign(text.data(), text.size());
}

// The kind is String from this point on, so whatever the caller writes through the reference is
// the value at once. Any later setter or Clear empties the same buffer.
std::string& Variant::StringBuffer() {
    if (FArray) FArray.reset();
    FType = varString;
    FInt = 0;
    FString.clear();
    return FString;
}

// Swapping hands over the buffer without allocating, which is what allows noexcept. The call
// empties variants of every kind, so a number or array is lost and "" comes back.
std::string Variant::TakeString() noexcept {
    std::string text;
    if (FType == varString) text.swap(FString);
    Assign(varEmpty);
    return text;
}

void Variant::SetInt64(std::int64_t v) noexcept {
    if (FArray) FArray.reset();
    FString.clear();
    // The kind follows the value, not the argument's type: 2147483647 becomes Integer and
    // 2147483648 becomes Int64. AsType is the way to get a small value held as Int64.
    FType = v >= INT32_MIN && v <= INT32_MAX ? varInteger : varInt64;
    FInt = v;
}

void Variant::SetDouble(double v) noexcept {
    // Assign must come first: it zeroes FInt, which shares its storage with FDouble, and would
    // wipe a value written before it.
    Assign(varDouble);
    FDouble = v;
}

void Variant::SetDateTime(TDateTime v) noexcept {
    Assign(varDate);
    FDouble = v;
}

void Variant::SetBoolean(bool v) noexcept {
    Assign(varBoolean);
    FInt = v ? 1 : 0;
}

void Variant::SetCurrency(Currency v) noexcept {
    Assign(varCurrency);
    FInt = v.Scaled;
}

// ---- Conversions ----------------------------------------------------------------------------

bool Variant::AsBoolean() const {
    // Numbers are true when not zero and are not rounded first, so 0.5 is true. Text is tried as
    // "true" or "false", then as a number. Null and arrays take the default branch and raise.
    switch (FType) {
    case varEmpty:
        return false;
    case varBoolean:
    case varInteger:
    case varInt64:
    case varCurrency:
        return FInt != 0;
    case varDouble:
    case varDate:
        return FDouble != 0;
    case varString: {
        bool b;
        if (TextToBoolean(FString, b)) return b;
        double d;
        if (TryStrToFloat(FString, d)) return d != 0;
        break;
    }
    default:
        break;
    }
    CannotConvert(*this, varBoolean);
}

std::int64_t Variant::ConvertToInt64() const {
    switch (FType) {
    case varEmpty:
        return 0;
    case varBoolean:
    case varInteger:
    case varInt64:
        return FInt;
    case varCurrency:
        return RoundScaledHalfEven(FInt);
    case varDouble:
    case varDate: {
        std::int64_t r;
        if (!RoundToInt64(FDouble, r)) Overflow(*this, varInt64);
        return r;
    }
    case varString: {
        std::int64_t r;
        // Integer text is parsed directly before the double is tried, because a double holds whole
        // numbers exactly only up to 2^53 and longer ones would lose digits. Text that parses as
        // 2.5 takes the second way and rounds to 2.
        if (TryStrToInt64(FString, r)) return r;
        double d;
        if (TryStrToFloat(FString, d)) {
            if (!RoundToInt64(d, r)) Overflow(*this, varInt64);
            return r;
        }
        break;
    }
    default:
        break;
    }
    CannotConvert(*this, varInt64);
}

std::int32_t Variant::AsInteger() const {
    std::int64_t v;
    try {
        v = AsInt64();
    } catch (const EVariantOverflow&) {
        // The same failures, named for the 32-bit kind.
        Overflow(*this, varInteger);
    } catch (const EVariantError&) {
        CannotConvert(*this, varInteger);
    }
    // Values that fit 64 bits but not 32, such as 3000000000, pass the conversion above and are
    // stopped here, before the cast could cut them.
    if (v < INT32_MIN || v > INT32_MAX) Overflow(*this, varInteger);
    return static_cast<std::int32_t>(v);
}

double Variant::ConvertToDouble() const {
    switch (FType) {
    case varEmpty:
        return 0;
    case varBoolean:
    case varInteger:
    case varInt64:
        return static_cast<double>(FInt);
    case varCurrency:
        return static_cast<double>(FInt) / Currency::Scale;
    case varDouble:
    case varDate:
        return FDouble;
    case varString: {
        double d;
        if (TryStrToFloat(FString, d)) return d;
        break;
    }
    default:
        break;
    }
    CannotConvert(*this, varDouble);
}

Currency Variant::AsCurrency() const {
    switch (FType) {
    case varEmpty:
        return {};
    case varBoolean:
    case varInteger:
    case varInt64:
        // Dividing the limit avoids overflowing in the test itself. The largest whole amount
        // accepted is 922337203685477, whose scaled form 9223372036854770000 still fits an int64.
        if (FInt > INT64_MAX / Currency::Scale || FInt < INT64_MIN / Currency::Scale)
            Overflow(*this, varCurrency);
        return Currency::FromScaled(FInt * Currency::Scale);
    case varCurrency:
        return Currency::FromScaled(FInt);
    case varDouble:
    case varDate:
        if (!std::isfinite(FDouble)) Overflow(*this, varCurrency);
        return Currency::FromDouble(FDouble);
    case varString: {
        Currency c;
        if (TryStrToCurr(FString, c)) return c;
        break;
    }
    default:
        break;
    }
    CannotConvert(*this, varCurrency);
}

TDateTime Variant::AsDateTime() const {
    // Booleans have no case here and raise, although ConvertToDouble accepts them. Text is read as
    // a date first and only then as a plain number, the reverse of the order in ToNum.
    switch (FType) {
    case varEmpty:
        return 0;
    case varInteger:
    case varInt64:
        return static_cast<double>(FInt);
    case varCurrency:
        return static_cast<double>(FInt) / Currency::Scale;
    case varDouble:
    case varDate:
        return FDouble;
    case varString: {
        TDateTime d;
        if (TryStrToDateTime(FString, d)) return d;
        if (TryStrToFloat(FString, d)) return d;
        break;
    }
    default:
        break;
    }
    CannotConvert(*this, varDate);
}

std::string Variant::AsString() const {
    // Null and arrays end in the error below. VarToStr deals with both itself before it calls this
    // function.
    switch (FType) {
    case varEmpty:
        return {};
    case varBoolean:
        return FInt ? "True" : "False";
    case varInteger:
    case varInt64:
        return IntToStr(FInt);
    case varCurrency:
        return CurrToStr(Currency::FromScaled(FInt));
    case varDouble:
        return FloatToStr(FDouble);
    case varDate:
        return DateTimeToStr(FDouble);
    case varString:
        return FString;
    default:
        break;
    }
    CannotConvert(*this, varString);
}

Variant Variant::AsType(TVarType type) const {
    switch (type) {
    case varEmpty:
        return Variant();
    case varNull:
        return Null();
    case varBoolean:
        return Variant(AsBoolean());
    case varInteger:
        return Variant(AsInteger());
    case varInt64: {
        Variant v(AsInt64());
        // The constructor stores a small value as Integer, so 5 would come back with the wrong
        // kind. Both integer kinds keep their value in FInt, so changing the tag is enough.
        v.FType = varInt64;
        return v;
    }
    case varDouble:
        return Variant(AsDouble());
    case varCurrency:
        return Variant(AsCurrency());
    case varDate:
        return FromDateTime(AsDateTime());
    case varString:
        return Variant(AsString());
    case varArray:
        if (FType == varArray) return *this;
        break;
    }
    CannotConvert(*this, type);
}

std::size_t Variant::ArrayCount() const {
    if (FType != varArray)
        throw EVariantError(std::string("Variant is not an array: (") + VarTypeName(FType) + ")");
    return FArray->size();
}

const Variant& Variant::operator[](std::size_t index) const {
    // ArrayCount raises its own error for a non-array, so FArray is known to be set once this test
    // has passed.
    if (index >= ArrayCount())
        throw EVariantError("Variant array index out of bounds (" + std::to_string(index) + ")");
    return (*FArray)[index];
}

Variant& Variant::operator[](std::size_t index) {
    if (index >= ArrayCount())
        throw EVariantError("Variant array index out of bounds (" + std::to_string(index) + ")");
    return (*FArray)[index];
}

const std::vector<Variant>& Variant::Items() const {
    // Called only for its error on a non-array; the count is not needed.
    ArrayCount();
    return *FArray;
}

// Nested arrays are flattened by the recursion, and empty or null items leave nothing between
// their commas: an array of 1, Null and an array of 2 and 3 gives "1,,2,3".
std::string VarToStr(const Variant& v) {
    if (v.IsEmptyOrNull()) return {};
    if (v.IsArray()) {
        std::string s;
        for (size_t i = 0; i < v.ArrayCount(); ++i) {
            if (i) s += ',';
            s += VarToStr(v[i]);
        }
        return s;
    }
    return v.AsString();
}

// ---- Arithmetic -----------------------------------------------------------------------------

namespace {

enum TNumKind { nkInt, nkCurr, nkDouble, nkDate };

// An operand brought to a number: integers (with whether it was 64-bit), currency (scaled),
// double or date.
struct TNum {
    TNumKind Kind = nkInt;
    // Set for an Int64 operand and for integer text beyond 32 bits. It keeps the result Int64 even
    // when the value would fit an Integer.
    bool Wide = false;
    // The integer itself, or for nkCurr the amount times 10000. Doubles and dates use D instead.
    std::int64_t I = 0;
    double D = 0;
    double AsDouble() const {
        switch (Kind) {
        case nkInt:
            return static_cast<double>(I);
        case nkCurr:
            return static_cast<double>(I) / Currency::Scale;
        default:
            return D;
        }
    }
};

// Empty becomes integer 0 and a Boolean 0 or 1. Null and arrays raise, so the operators sort them
// out before calling this.
TNum ToNum(const Variant& v, bool dateContext) {
    TNum n;
    switch (v.Type()) {
    case varEmpty:
        return n;
    case varBoolean:
    case varInteger:
        n.I = v.AsInt64();
        return n;
    case varInt64:
        n.I = v.AsInt64();
        n.Wide = true;
        return n;
    case varCurrency:
        n.Kind = nkCurr;
        n.I = v.AsCurrency().Scaled;
        return n;
    case varDouble:
        n.Kind = nkDouble;
        n.D = v.AsDouble();
        return n;
    case varDate:
        n.Kind = nkDate;
        n.D = v.AsDouble();
        return n;
    case varString: {
        std::int64_t i;
        // The order of attempts decides the kind of the result: integer, then double, then date. A
        // date is tried only when the other operand is a date, and even then text that reads as a
        // number stays a number, such as "2" for two days.
        if (TryStrToInt64(v.StringRef(), i)) {
            n.I = i;
            n.Wide = i < INT32_MIN || i > INT32_MAX;
            return n;
        }
        double d;
        if (TryStrToFloat(v.StringRef(), d)) {
            n.Kind = nkDouble;
            n.D = d;
            return n;
        }
        if (dateContext && TryStrToDateTime(v.StringRef(), d)) {
            n.Kind = nkDate;
            n.D = d;
            return n;
        }
        CannotConvert(v, varDouble);
    }
    default:
        break;
    }
    CannotConvert(v, varDouble);
}

// Without wide the kind follows the size of the value: Integer 2147483647 plus Integer 1 gives
// Int64 2147483648. With wide, Int64 5 minus Integer 3 stays an Int64 2.
Variant IntResult(std::int64_t r, bool wide) {
    Variant v(r);
    return wide ? v.AsType(varInt64) : v;
}

Variant DoubleResult(double d) {
    return Variant(d);
}

enum TOp { opAdd, opSub, opMul };

Variant Arith(TOp op, const Variant& a, const Variant& b, const char* name) {
    // Null is tested before arrays, so Null beside an array gives Null and no error.
    if (a.IsNull() || b.IsNull()) return Variant::Null();
    if (a.IsArray() || b.IsArray()) InvalidOperation(name, a, b);
    const bool dateContext = a.Type() == varDate || b.Type() == varDate;
    const TNum x = ToNum(a, dateContext), y = ToNum(b, dateContext);
    if (x.Kind == nkInt && y.Kind == nkInt) {
        std::int64_t r;
        bool overflow = op == opAdd   ? __builtin_add_overflow(x.I, y.I, &r)
                        : op == opSub ? __builtin_sub_overflow(x.I, y.I, &r)
                                      : __builtin_mul_overflow(x.I, y.I, &r);
        // A result beyond 64 bits is computed again in doubles, trading exact digits for range. r
        // holds only the wrapped value here and must not be used.
        if (overflow) {
            const double dx = static_cast<double>(x.I), dy = static_cast<double>(y.I);
            return DoubleResult(op == opAdd ? dx + dy : op == opSub ? dx - dy : dx * dy);
        }
        return IntResult(r, x.Wide || y.Wide);
    }
    const bool currency =
        (x.Kind == nkCurr || x.Kind == nkInt) && (y.Kind == nkCurr || y.Kind == nkInt);
    if (currency) {
        // Both are currency or integer and at least one is currency.
        __int128 r;
        // An integer is brought to the currency scale in 128 bits because the scaled value may not
        // fit 64: 10^15 becomes 10^19. Only the final result has to fit, which the range test
        // below checks.
        const __int128 sx = x.Kind == nkCurr ? x.I : static_cast<__int128>(x.I) * Currency::Scale;
        const __int128 sy = y.Kind == nkCurr ? y.I : static_cast<__int128>(y.I) * Currency::Scale;
        if (op == opAdd)
            r = sx + sy;
        else if (op == opSub)
            r = sx - sy;
        else {
            // Scale of the product is 10^8; back to 10^4 with halves away from zero.
            __int128 p = sx * sy;
            // 1.5 times 0.0001 is 15000 * 1 = 15000, so q = 1 and rem = 5000, which rounds up to
            // 2, or 0.0002. The remainder has the sign of the product, so -15000 goes through the
            // other branch to -2.
            __int128 q = p / Currency::Scale, rem = p % Currency::Scale;
            if (rem >= Currency::Scale / 2)
                ++q;
            else if (rem <= -Currency::Scale / 2)
                --q;
            r = q;
        }
        if (r > INT64_MAX || r < INT64_MIN)
            throw EVariantOverflow(std::string("Variant overflow in currency operation ") + name);
        return Variant(Currency::FromScaled(static_cast<std::int64_t>(r)));
    }
    // Reached when at least one operand is a double or a date, so currency beside a double gives a
    // double.
    const double dx = x.AsDouble(), dy = y.AsDouble();
    const double r = op == opAdd ? dx + dy : op == opSub ? dx - dy : dx * dy;
    // A sum with a date on either side or both is a date; a difference is a date only when a
    // number is taken from a date. Number minus date, date minus date and every product with a
    // date are doubles.
    const bool date = (op == opAdd && (x.Kind == nkDate) != (y.Kind == nkDate)) ||
                      (op == opAdd && x.Kind == nkDate && y.Kind == nkDate) ||
                      (op == opSub && x.Kind == nkDate && y.Kind != nkDate);
    return date ? Variant::FromDateTime(r) : DoubleResult(r);
}

} // namespace

Variant operator+(const Variant& a, const Variant& b) {
    // Two texts are joined even when both look like numbers: "12" + "3" is "123", while "12" - "3"
    // is 9. An Empty right side adds its empty text, so the left text comes back unchanged. Text
    // beside Null goes on to Arith and gives Null.
    if (a.Type() == varString && (b.Type() == varString || b.IsEmpty())) {
        // A formula that doubles a text in a loop would otherwise take all memory.
        if (a.StringRef().size() + b.StringRef().size() > kMaxVariantStringBytes)
            throw EVariantOverflow("Variant overflow: a text of more than " +
                                   std::to_string(kMaxVariantStringBytes >> 20) +
                                   " MiB cannot be made");
        return Variant(a.StringRef() + b.StringRef());
    }
    if (b.Type() == varString && a.IsEmpty()) return b;
    return Arith(opAdd, a, b, "+");
}

Variant operator-(const Variant& a, const Variant& b) {
    return Arith(opSub, a, b, "-");
}
Variant operator*(const Variant& a, const Variant& b) {
    return Arith(opMul, a, b, "*");
}

Variant operator/(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return Variant::Null();
    if (a.IsArray() || b.IsArray()) InvalidOperation("/", a, b);
    // The divisor is converted first, so when neither operand is a number the error names the
    // right one. Empty counts as 0 and therefore raises as a divisor.
    const double y = ToNum(b, false).AsDouble();
    const double x = ToNum(a, false).AsDouble();
    if (y == 0) throw EVariantError("Division by zero");
    return Variant(x / y);
}

Variant operator-(const Variant& a) {
    if (a.IsNull()) return a;
    // The message form needs two operands, so the single one is passed twice.
    if (a.IsArray()) InvalidOperation("-", a, a);
    const TNum n = ToNum(a, false);
    switch (n.Kind) {
    case nkInt:
        // The smallest int64 has no positive counterpart, and negating it as an integer would
        // overflow. Integers move on to a double, while currency raises in the same situation to
        // stay exact.
        if (n.I == INT64_MIN) return Variant(-static_cast<double>(n.I));
        return IntResult(-n.I, n.Wide || n.I == INT32_MIN);
    case nkCurr:
        if (n.I == INT64_MIN) throw EVariantOverflow("Variant overflow in currency negation");
        return Variant(Currency::FromScaled(-n.I));
    case nkDouble:
        return Variant(-n.D);
    case nkDate:
        return Variant::FromDateTime(-n.D);
    }
    return {};
}

namespace {

// Booleans (and Boolean text) take part in logical operations; anything else as an integer.
bool LogicalOperand(const Variant& v, bool& b) {
    if (v.Type() == varBoolean) {
        b = v.AsBoolean();
        return true;
    }
    // b is set only when the result is true; callers fill it with AsBoolean otherwise.
    return v.Type() == varString && TextToBoolean(v.StringRef(), b);
}

std::int64_t BitOperand(const Variant& v, bool& wide) {
    // The flag is set but never cleared, so one flag passed for two operands ends up true when
    // either is Int64.
    if (v.Type() == varInt64) wide = true;
    return v.AsInt64();
}

template <typename F> Variant Logic(const Variant& a, const Variant& b, const char* name, F f) {
    if (a.IsNull() || b.IsNull()) return Variant::Null();
    if (a.IsArray() || b.IsArray()) InvalidOperation(name, a, b);
    bool x, y;
    const bool lx = LogicalOperand(a, x), ly = LogicalOperand(b, y);
    // One Boolean side makes the whole operation logical, and the other side is then converted by
    // AsBoolean. True and 2 gives True, where the bits 1 & 2 would give 0.
    if (lx || ly) {
        if (!lx) x = a.AsBoolean();
        if (!ly) y = b.AsBoolean();
        return Variant(static_cast<bool>(f(x ? 1 : 0, y ? 1 : 0) & 1));
    }
    bool wide = false;
    // Reals are rounded by AsInt64 before the bits are combined, so 6.5 takes part as 6.
    const std::int64_t i = BitOperand(a, wide), j = BitOperand(b, wide);
    return IntResult(f(i, j), wide);
}

} // namespace

Variant VarNot(const Variant& a) {
    if (a.IsNull()) return a;
    if (a.IsArray()) InvalidOperation("not", a, a);
    bool b;
    // Boolean text is negated as a Boolean too: "true" gives False, not an error.
    if (LogicalOperand(a, b)) return Variant(!b);
    bool wide = false;
    return IntResult(~BitOperand(a, wide), wide);
}

Variant VarAnd(const Variant& a, const Variant& b) {
    return Logic(a, b, "and", [](std::int64_t x, std::int64_t y) { return x & y; });
}
Variant VarOr(const Variant& a, const Variant& b) {
    return Logic(a, b, "or", [](std::int64_t x, std::int64_t y) { return x | y; });
}
Variant VarXor(const Variant& a, const Variant& b) {
    return Logic(a, b, "xor", [](std::int64_t x, std::int64_t y) { return x ^ y; });
}

// ---- Comparison -----------------------------------------------------------------------------

namespace {

std::strong_ordering CompareDoubles(double x, double y) {
    // NaN is given a fixed place, equal to itself and below every other number, because the plain
    // comparisons are all false for it and would report it equal to everything.
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny)
        return nx && ny ? std::strong_ordering::equal
               : nx     ? std::strong_ordering::less
                        : std::strong_ordering::greater;
    if (x < y) return std::strong_ordering::less;
    if (x > y) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

// Integers and currency are compared exactly, in 128 bits once scaling is needed. Beside a double
// or date both sides become doubles, so above 2^53 neighbours can compare equal: Int64
// 9007199254740993 equals the double 9007199254740992.
std::strong_ordering CompareNums(const TNum& x, const TNum& y) {
    if (x.Kind == nkInt && y.Kind == nkInt) return x.I <=> y.I;
    if ((x.Kind == nkInt || x.Kind == nkCurr) && (y.Kind == nkInt || y.Kind == nkCurr)) {
        const __int128 sx = x.Kind == nkCurr ? x.I : static_cast<__int128>(x.I) * Currency::Scale;
        const __int128 sy = y.Kind == nkCurr ? y.I : static_cast<__int128>(y.I) * Currency::Scale;
        return sx < sy   ? std::strong_ordering::less
               : sx > sy ? std::strong_ordering::greater
                         : std::strong_ordering::equal;
    }
    return CompareDoubles(x.AsDouble(), y.AsDouble());
}

} // namespace

std::strong_ordering VarCompare(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) {
        if (a.IsNull() && b.IsNull()) return std::strong_ordering::equal;
        return a.IsNull() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a.IsArray() || b.IsArray()) InvalidOperation("compare", a, b);
    const TVarType ta = a.Type(), tb = b.Type();
    if ((ta == varString || ta == varEmpty) && (tb == varString || tb == varEmpty)) {
        // An Empty variant has an empty text, so it equals "" and sorts before any other text. The
        // comparison goes byte by byte as unsigned values, which for UTF-8 is the same as code
        // point order.
        const int c = a.StringRef().compare(b.StringRef());
        return c < 0   ? std::strong_ordering::less
               : c > 0 ? std::strong_ordering::greater
                       : std::strong_ordering::equal;
    }
    // Tested before the numbers, so the other side is reduced to true or false: 5 equals True, and
    // Empty equals False. Text that is neither a Boolean nor a number raises.
    if (ta == varBoolean || tb == varBoolean) {
        const bool x = a.AsBoolean(), y = b.AsBoolean();
        return x <=> y;
    }
    const bool dateContext = ta == varDate || tb == varDate;
    return CompareNums(ToNum(a, dateContext), ToNum(b, dateContext));
}

// Equality raises wherever VarCompare does, for example for two arrays or for a number beside text
// that is not one.
bool VarEquals(const Variant& a, const Variant& b) {
    return VarCompare(a, b) == std::strong_ordering::equal;
}

} // namespace vq
