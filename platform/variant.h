// Variants: the dynamically typed values of expressions and data fields (unassigned, null,
// Boolean, integers, double, currency, date-time, text and arrays) with the platform's
// arithmetic, comparison and conversion rules.
#pragma once

#include "kolvex/platform/datetime.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

// Fixed-point money: four decimals, kept as an integer scaled by 10000.
struct Currency {
    static constexpr std::int64_t Scale = 10000;
    std::int64_t Scaled = 0;

    static constexpr Currency FromScaled(std::int64_t scaled) { return Currency{scaled}; }
    // Rounded to four decimals with halves away from zero; EVariantError when out of range.
    static Currency FromDouble(double value);
    double ToDouble() const { return static_cast<double>(Scaled) / Scale; }
    friend bool operator==(Currency, Currency) = default;
    friend auto operator<=>(Currency, Currency) = default;
};

enum TVarType : std::uint8_t {
    varEmpty, // unassigned
    varNull,
    varBoolean,
    varInteger, // 32-bit
    varInt64,
    varDouble,
    varCurrency,
    varDate,
    varString, // UTF-8 text (large-object fields keep their bytes here too)
    varArray   // one-dimensional, indexed from 0
};

// The platform's name of a kind, as error messages show it: "Empty", "Null", "Integer"...
const char* VarTypeName(TVarType type);

class Variant {
public:
    Variant() noexcept : FType(varEmpty), FInt(0) {}
    Variant(bool v) noexcept : FType(varBoolean), FInt(v ? 1 : 0) {}
    Variant(int v) noexcept : FType(varInteger), FInt(v) {}
    Variant(long v) noexcept { SetInt64(v); }
    Variant(long long v) noexcept { SetInt64(v); }
    Variant(unsigned v) noexcept { SetInt64(static_cast<std::int64_t>(v)); }
    Variant(unsigned long v) noexcept { SetInt64(static_cast<std::int64_t>(v)); }
    Variant(double v) noexcept : FType(varDouble), FDouble(v) {}
    Variant(Currency v) noexcept : FType(varCurrency), FInt(v.Scaled) {}
    Variant(const char* v) : FType(varString), FInt(0), FString(v ? v : "") {}
    Variant(std::string v) noexcept : FType(varString), FInt(0), FString(std::move(v)) {}
    Variant(std::string_view v) : FType(varString), FInt(0), FString(v) {}
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant Null() {
        Variant v;
        v.FType = varNull;
        return v;
    }
    static Variant FromDateTime(TDateTime value) {
        Variant v;
        v.FType = varDate;
        v.FDouble = value;
        return v;
    }
    static Variant Array(std::vector<Variant> items);

    TVarType Type() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    bool IsEmptyOrNull() const { return FType <= varNull; }
    bool IsArray() const { return FType == varArray; }
    // Integers, double and currency (not dates, Booleans or text).
    bool IsNumeric() const {
        return FType == varInteger || FType == varInt64 || FType == varDouble ||
               FType == varCurrency;
    }
    bool IsInteger() const { return FType == varInteger || FType == varInt64; }

    // Conversions; EVariantError when the value cannot be converted. Unassigned converts to
    // false, 0 and ""; null to nothing (use VarToStr for "" from null). Integers from reals
    // round halves to the even neighbour. True is 1 as a number.
    bool AsBoolean() const;
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const { return IsInteger() ? FInt : ConvertToInt64(); }
    double AsDouble() const { return FType == varDouble ? FDouble : ConvertToDouble(); }
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    std::string AsString() const;

    // Array items; EVariantError for a non-array or an index out of bounds.
    std::size_t ArrayCount() const;
    const Variant& operator[](std::size_t index) const;
    Variant& operator[](std::size_t index);
    const std::vector<Variant>& Items() const;

    void Clear() { Assign(varEmpty); }
    void SetNull() { Assign(varNull); }
    // Replace the value in place, keeping the text buffer (for per-record reading).
    void SetString(std::string_view text);
    // Makes this an empty string and returns its buffer (capacity kept) to be written in place.
    std::string& StringBuffer();
    // Moves the text of a string variant out (empty for other kinds) and leaves it unassigned.
    std::string TakeString() noexcept;
    void SetInt64(std::int64_t v) noexcept;
    void SetDouble(double v) noexcept;
    void SetDateTime(TDateTime v) noexcept;
    void SetBoolean(bool v) noexcept;
    void SetCurrency(Currency v) noexcept;
    // Text of a string variant without copying (empty for other kinds).
    const std::string& StringRef() const { return FString; }

    Variant AsType(TVarType type) const;

private:
    // Inline for the per-record setters; only an array needs freeing.
    void Assign(TVarType type) noexcept {
        FType = type;
        FInt = 0;
        FString.clear();
        if (FArray) DropArray();
    }
    void DropArray() noexcept;
    double ConvertToDouble() const;
    std::int64_t ConvertToInt64() const;

    TVarType FType;
    union {
        std::int64_t FInt; // Boolean, integers, currency (scaled)
        double FDouble;    // double, date
    };
    std::string FString;
    std::unique_ptr<std::vector<Variant>> FArray;
};

// Arithmetic. Null in either operand gives null; unassigned counts as 0 (or "" beside text).
// Text + text concatenates; text beside a number is converted to a number first (integer text
// to an integer), raising EVariantError when it is not one. Integers stay integers (widening to
// 64 bits, then to double on overflow); currency stays currency beside integers and currency;
// a date plus or minus a number is a date, a date minus a date a double. "/" always gives a
// double; dividing by zero raises EVariantError. Joined texts are at most
// kMaxVariantStringBytes long (EVariantOverflow beyond).
constexpr size_t kMaxVariantStringBytes = size_t{64} << 20;
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator-(const Variant& a);
// Logical on Booleans, bitwise on integers (reals and numeric text are rounded to integers).
Variant VarNot(const Variant& a);
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);

// Comparison: numbers (and dates, Booleans) numerically, texts by code point, text beside a
// number converted to a number (EVariantError when it is not one), text beside a date read as
// a date. Null equals null only and sorts before every other value; unassigned compares as 0,
// "" or false beside the other kind.
std::strong_ordering VarCompare(const Variant& a, const Variant& b);
bool VarEquals(const Variant& a, const Variant& b);
inline bool operator==(const Variant& a, const Variant& b) {
    return VarEquals(a, b);
}
inline std::strong_ordering operator<=>(const Variant& a, const Variant& b) {
    return VarCompare(a, b);
}

// Text of any variant: "" for unassigned and null, the items joined by "," for arrays.
std::string VarToStr(const Variant& v);

} // namespace vq
