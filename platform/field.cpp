// Field classes: value access and the display and edit texts of each class.
#include "kolvex/platform/field.h"

#include "kolvex/platform/dataset.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/formatmask.h"
#include "kolvex/platform/formatnumber.h"

#include <cmath>

namespace vq {

// Turns the stored value of a field into typed results and texts. Reads go through CurrentValue,
// which has the data set fill the field's own buffer. The typed getters convert that value, while
// the text getters pass it to the virtual TextOf, for display or editing, or to AsStringOf, for
// the plain string value; the field classes override these. An OnGetText handler takes the place
// of this path for GetText and GetDisplayText. CreateField chooses the class that fits a column
// type.
const char* FieldTypeName(TFieldType type) {
    // The enum value is the index, so the names must keep the order of TFieldType; a type inserted
    // there needs its name at the same place here.
    static const char* const kNames[] = {
        "ftUnknown",   "ftString",   "ftSmallint",   "ftInteger",  "ftWord",      "ftBoolean",
        "ftFloat",     "ftCurrency", "ftBCD",        "ftDate",     "ftTime",      "ftDateTime",
        "ftBytes",     "ftVarBytes", "ftAutoInc",    "ftBlob",     "ftMemo",      "ftGraphic",
        "ftFmtMemo",   "ftLargeint", "ftWideString", "ftWideMemo", "ftTimeStamp", "ftVariant",
        "ftInterface", "ftGuid"};
    const auto i = static_cast<size_t>(type);
    // A value past the table gives "ftUnknown" instead of reading beyond its end.
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "ftUnknown";
}

// ---- TField ---------------------------------------------------------------------------------

TField::TField(TFieldType dataType, std::string fieldName)
    : FDataType(dataType), FFieldName(std::move(fieldName)) {}

TField::~TField() = default;

const std::string& TField::GetDisplayLabel() const {
    return FDisplayLabel.empty() ? FFieldName : FDisplayLabel;
}

// The result refers to FBuffer, which the next read of the same field overwrites; copy the value
// to keep it longer. A field without a data set raises EDatabaseError.
const Variant& TField::CurrentValue() const {
    if (!FDataSet) throw EDatabaseError("Field '" + FFieldName + "' has no data set");
    FDataSet->ReadFieldValue(*this, FBuffer);
    return FBuffer;
}

std::string TField::TextOfCurrent(bool displayText) const {
    const Variant& v = CurrentValue();
    if (v.IsEmptyOrNull()) return NullText();
    // The buffer is read anew for every question: its text is handed out instead of copied.
    if (v.Type() == varString && ShowsTextAsStored(displayText)) return FBuffer.TakeString();
    return TextOf(v, displayText);
}

std::string TField::TextOf(const Variant& value, bool) const {
    return VarToStr(value);
}

// By default the string value equals the edit text. Classes whose TextOf applies formats or
// placeholders override this to return the value itself.
std::string TField::AsStringOf(const Variant& value) const {
    return TextOf(value, false);
}

std::string TField::GetText() const {
    // The handler gets an empty text and must fill it, since the stored value is not read on this
    // path. The last argument tells it whether the display text is wanted.
    if (OnGetText) {
        std::string text;
        OnGetText(const_cast<TField&>(*this), text, false);
        return text;
    }
    return TextOfCurrent(false);
}

std::string TField::GetDisplayText() const {
    if (OnGetText) {
        std::string text;
        OnGetText(const_cast<TField&>(*this), text, true);
        return text;
    }
    return TextOfCurrent(true);
}

namespace {

// Conversion failures name the field they happened in.
template <typename F> auto Converted(const TField& field, F f) -> decltype(f()) {
    // EVariantOverflow is caught too, as it derives from EVariantError. EConvertError does not
    // derive from that class, so callers must catch it separately. The EDatabaseError of a missing
    // data set passes through unchanged.
    try {
        return f();
    } catch (const EVariantError& e) {
        throw EConvertError("Field '" + field.GetFieldName() + "': " + e.what());
    }
}

} // namespace

std::string TField::GetAsString() const {
    const Variant& v = CurrentValue();
    // Null gives an empty string here and not NullText, so a null blob has a placeholder as its
    // text but no content as its string.
    return v.IsEmptyOrNull() ? std::string() : AsStringOf(v);
}

std::int32_t TField::GetAsInteger() const {
    return Converted(*this, [this] {
        const Variant& v = CurrentValue();
        // Null reads as 0, as in the typed getters below with their own zero or false; a caller
        // who must tell null from a stored zero has to test for it separately.
        return v.IsNull() ? 0 : v.AsInteger();
    });
}

std::int64_t TField::GetAsLargeInt() const {
    return Converted(*this, [this] {
        const Variant& v = CurrentValue();
        return v.IsNull() ? std::int64_t{0} : v.AsInt64();
    });
}

double TField::GetAsFloat() const {
    return Converted(*this, [this] {
        const Variant& v = CurrentValue();
        return v.IsNull() ? 0.0 : v.AsDouble();
    });
}

Currency TField::GetAsCurrency() const {
    return Converted(*this, [this] {
        const Variant& v = CurrentValue();
        return v.IsNull() ? Currency{} : v.AsCurrency();
    });
}

TDateTime TField::GetAsDateTime() const {
    return Converted(*this, [this] {
        const Variant& v = CurrentValue();
        return v.IsNull() ? 0.0 : v.AsDateTime();
    });
}

bool TField::GetAsBoolean() const {
    return Converted(*this, [this] {
        const Variant& v = CurrentValue();
        return v.IsNull() ? false : v.AsBoolean();
    });
}

// ---- Classes --------------------------------------------------------------------------------

std::string TStringField::TextOf(const Variant& value, bool displayText) const {
    if (value.Type() != varString) {
        const std::string text = VarToStr(value);
        return displayText && !GetEditMask().empty() ? FormatMaskText(GetEditMask(), text) : text;
    }
    if (displayText && !GetEditMask().empty())
        return FormatMaskText(GetEditMask(), value.StringRef());
    return value.StringRef();
}

const std::string& TNumericField::FormatFor(bool displayText) const {
    // The edit text falls back to the display format when no edit format is set. With display
    // format "0.00" and no edit format both texts use "0.00"; with edit format "0" only the
    // display text keeps the decimals.
    return displayText || GetEditFormat().empty() ? GetDisplayFormat() : GetEditFormat();
}

std::string TIntegerField::TextOf(const Variant& value, bool displayText) const {
    // A value the column's type cannot hold (text in a number column) shows as stored.
    if (!value.IsNumeric() && value.Type() != varBoolean) return VarToStr(value);
    const std::string& format = FormatFor(displayText);
    if (!format.empty()) return FormatNumber(format, value);
    // A double in an integer column keeps its fraction instead of being forced through AsInt64.
    if (value.Type() == varDouble) return FloatToStr(value.AsDouble());
    return IntToStr(value.AsInt64());
}

// Leaves the display and edit formats out, so a change of format does not alter the string value.
std::string TIntegerField::AsStringOf(const Variant& value) const {
    if (value.IsInteger() || value.Type() == varBoolean) return IntToStr(value.AsInt64());
    return VarToStr(value);
}

// Uses neither formats nor the field's precision. Currency is tested first so that it is converted
// by its own routine and not by way of a double.
std::string TFloatField::AsStringOf(const Variant& value) const {
    if (value.Type() == varCurrency) return CurrToStr(value.AsCurrency());
    if (value.IsInteger()) return IntToStr(value.AsInt64());
    if (value.Type() == varDouble) return FloatToStr(value.AsDouble());
    return VarToStr(value);
}

std::string TFloatField::TextOf(const Variant& value, bool displayText) const {
    if (!value.IsNumeric()) return VarToStr(value);
    const std::string& format = FormatFor(displayText);
    // An explicit format wins over the currency flag and the precision handled below.
    if (!format.empty()) return FormatNumber(format, value);
    const bool exact = value.Type() == varCurrency;
    if (GetCurrency()) {
        // The currency form is for display; the edit text takes the fixed form with the same
        // number of decimals.
        const TFloatFormat form = displayText ? ffCurrency : ffFixed;
        const int digits = FormatSettings().CurrencyDecimals;
        return exact ? CurrToStrF(value.AsCurrency(), form, digits)
                     : FloatToStrF(value.AsDouble(), form, GetPrecision(), digits);
    }
    if (exact) return CurrToStr(value.AsCurrency());
    if (value.IsInteger()) return IntToStr(value.AsInt64());
    return FloatToStrF(value.AsDouble(), ffGeneral, GetPrecision(), 0);
}

// Splits at the first semicolon: "Yes;No" gives "Yes" and "No", "Yes" alone leaves the false text
// empty, and "A;B;C" gives "A" and "B;C".
void TBooleanField::SetDisplayValues(std::string values) {
    FDisplayValues = std::move(values);
    const size_t semi = FDisplayValues.find(';');
    FTrueText = FDisplayValues.substr(0, semi);
    FFalseText = semi == std::string::npos ? std::string() : FDisplayValues.substr(semi + 1);
}

std::string TBooleanField::TextOf(const Variant& value, bool) const {
    if (value.Type() == varString) {
        bool b;
        try {
            b = value.AsBoolean();
        } catch (const EVariantError&) {
            // Text that does not read as a boolean is shown as stored instead of failing.
            return value.StringRef();
        }
        return b ? FTrueText : FFalseText;
    }
    return value.AsBoolean() ? FTrueText : FFalseText;
}

std::string TDateTimeField::TextOf(const Variant& value, bool displayText) const {
    if (value.Type() == varString)
        return value.StringRef(); // a text the column could not read as a date
    // The display format does not affect the edit text, which uses the default format of the
    // class.
    const std::string_view format = displayText && !GetDisplayFormat().empty()
                                        ? std::string_view(GetDisplayFormat())
                                        : DefaultFormat();
    return FormatDateTime(format, value.AsDateTime());
}

// Read from the settings at each call, so a changed setting applies to the next text.
std::string_view TDateField::DefaultFormat() const {
    return FormatSettings().ShortDateFormat;
}
std::string_view TTimeField::DefaultFormat() const {
    return FormatSettings().LongTimeFormat;
}

// Shows a placeholder, not the content: the kind in capitals when there is a value, as KindName
// spells it when null (see NullText). A kind named "Memo" would give "(MEMO)" and "(Memo)".
std::string TBlobField::TextOf(const Variant&, bool) const {
    std::string kind = KindName();
    for (char& c : kind)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return "(" + kind + ")";
}

std::string TBlobField::NullText() const {
    return std::string("(") + KindName() + ")";
}

// Here the content itself is returned, unlike in TextOf; GetAsBytes relies on that.
std::string TBlobField::AsStringOf(const Variant& value) const {
    return value.Type() == varString ? value.StringRef() : VarToStr(value);
}

std::string TBlobField::GetAsBytes() const {
    return GetAsString();
}

// Classes that serve several column types are also given the type, so the field still reports the
// one it was created for.
std::unique_ptr<TField> CreateField(TFieldType type, std::string name) {
    switch (type) {
    case ftSmallint:
        return std::make_unique<TSmallintField>(std::move(name));
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return std::make_unique<TIntegerField>(std::move(name), type);
    case ftLargeint:
        return std::make_unique<TLargeintField>(std::move(name));
    case ftFloat:
    case ftBCD:
        return std::make_unique<TFloatField>(std::move(name), type);
    case ftCurrency:
        return std::make_unique<TCurrencyField>(std::move(name));
    case ftBoolean:
        return std::make_unique<TBooleanField>(std::move(name));
    case ftDate:
        return std::make_unique<TDateField>(std::move(name));
    case ftTime:
        return std::make_unique<TTimeField>(std::move(name));
    case ftDateTime:
    case ftTimeStamp:
        return std::make_unique<TDateTimeField>(std::move(name), type);
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
        return std::make_unique<TBlobField>(std::move(name), type);
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        return std::make_unique<TMemoField>(std::move(name), type);
    case ftGraphic:
        return std::make_unique<TGraphicField>(std::move(name));
    // Besides the string types this takes the ones without a class of their own, such as ftVariant
    // and ftGuid, so the result is never null.
    default:
        return std::make_unique<TStringField>(std::move(name), type);
    }
}

} // namespace vq
