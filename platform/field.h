// Data fields: the typed columns of a data set's current record, with their value, edit and
// display texts and the formats that shape those texts.
#pragma once

#include "kolvex/platform/variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vq {

class TDataSet;

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftLargeint,
    ftWideString,
    ftWideMemo,
    ftTimeStamp,
    ftVariant,
    ftInterface,
    ftGuid
};

// "ftString", "ftInteger"...
const char* FieldTypeName(TFieldType type);

class TField {
public:
    // Replaces the text of a field: Sender, the text (empty on entry), whether the display text
    // is asked for (else the edit text).
    using TFieldGetTextEvent =
        std::function<void(TField& Sender, std::string& Text, bool DisplayText)>;

    TField(TFieldType dataType, std::string fieldName);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    virtual std::string ClassName() const { return "TField"; }
    TFieldType GetDataType() const { return FDataType; }
    const std::string& GetFieldName() const { return FFieldName; }
    // The field name unless a label was set.
    const std::string& GetDisplayLabel() const;
    void SetDisplayLabel(std::string label) { FDisplayLabel = std::move(label); }
    // Position in the data set's fields, -1 when not in one.
    int GetIndex() const { return FIndex; }
    TDataSet* GetDataSet() const { return FDataSet; }
    int GetSize() const { return FSize; }
    void SetSize(int size) { FSize = size; }

    // Number patterns for numeric fields, date-time patterns for date-time fields.
    const std::string& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(std::string format) { FDisplayFormat = std::move(format); }
    const std::string& GetEditFormat() const { return FEditFormat; }
    void SetEditFormat(std::string format) { FEditFormat = std::move(format); }
    // Applied to the display text of string fields.
    const std::string& GetEditMask() const { return FEditMask; }
    void SetEditMask(std::string mask) { FEditMask = std::move(mask); }
    // Floating-point fields: show as money when no format is set.
    bool GetCurrency() const { return FCurrency; }
    // Currency and fixed-point decimal fields, and fields marked Currency: their values are
    // the currency variant, so sums and products of amounts are exact to four places.
    bool HoldsCurrency() const {
        return FCurrency || FDataType == ftCurrency || FDataType == ftBCD;
    }
    void SetCurrency(bool currency) { FCurrency = currency; }
    // Significant digits of floating-point fields in the general form.
    int GetPrecision() const { return FPrecision; }
    void SetPrecision(int precision) { FPrecision = precision; }

    TFieldGetTextEvent OnGetText;
    bool HasOnGetText() const { return static_cast<bool>(OnGetText); }

    // Memos, binary large objects and pictures.
    virtual bool IsBlob() const { return false; }
    // Integer, floating-point and currency fields.
    virtual bool IsNumeric() const { return false; }

    // The value of the current record: null at the end of the data set; EDatabaseError when the
    // data set is not active.
    Variant GetValue() const { return CurrentValue(); }
    bool IsNull() const { return CurrentValue().IsNull(); }
    std::string GetAsString() const;
    std::int32_t GetAsInteger() const;
    std::int64_t GetAsLargeInt() const;
    double GetAsFloat() const;
    Currency GetAsCurrency() const;
    TDateTime GetAsDateTime() const;
    bool GetAsBoolean() const;
    // The edit text and the display text, through OnGetText when it is set.
    std::string GetText() const;
    std::string GetDisplayText() const;

protected:
    // The class's text of a non-null value.
    virtual std::string TextOf(const Variant& value, bool displayText) const;
    // The class's plain string form of a non-null value.
    virtual std::string AsStringOf(const Variant& value) const;
    // The text of a null value.
    virtual std::string NullText() const { return {}; }
    // True when TextOf gives a text value exactly as stored.
    virtual bool ShowsTextAsStored(bool) const { return false; }
    const Variant& CurrentValue() const;

private:
    friend class TDataSet;
    std::string TextOfCurrent(bool displayText) const;

    TFieldType FDataType;
    std::string FFieldName;
    std::string FDisplayLabel;
    std::string FDisplayFormat;
    std::string FEditFormat;
    std::string FEditMask;
    bool FCurrency = false;
    int FPrecision = 15;
    int FSize = 0;
    int FIndex = -1;
    TDataSet* FDataSet = nullptr;
    mutable Variant FBuffer; // the value last read, kept to reuse its text buffer
};

class TStringField : public TField {
public:
    explicit TStringField(std::string name, TFieldType type = ftString)
        : TField(type, std::move(name)) {}
    std::string ClassName() const override { return "TStringField"; }

protected:
    std::string TextOf(const Variant& value, bool displayText) const override;
    bool ShowsTextAsStored(bool displayText) const override {
        return !displayText || GetEditMask().empty();
    }
};

class TNumericField : public TField {
public:
    using TField::TField;
    std::string ClassName() const override { return "TNumericField"; }
    bool IsNumeric() const override { return true; }

protected:
    // The display format for display texts, else the edit format (or the display format when
    // there is none).
    const std::string& FormatFor(bool displayText) const;
};

class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(std::string name, TFieldType type = ftInteger)
        : TNumericField(type, std::move(name)) {}
    std::string ClassName() const override { return "TIntegerField"; }

protected:
    std::string TextOf(const Variant& value, bool displayText) const override;
    // The plain number, whatever the formats.
    std::string AsStringOf(const Variant& value) const override;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(std::string name) : TIntegerField(std::move(name), ftSmallint) {}
    std::string ClassName() const override { return "TSmallintField"; }
};

class TLargeintField : public TIntegerField {
public:
    explicit TLargeintField(std::string name) : TIntegerField(std::move(name), ftLargeint) {}
    std::string ClassName() const override { return "TLargeintField"; }
};

class TFloatField : public TNumericField {
public:
    explicit TFloatField(std::string name, TFieldType type = ftFloat)
        : TNumericField(type, std::move(name)) {}
    std::string ClassName() const override { return "TFloatField"; }

protected:
    std::string TextOf(const Variant& value, bool displayText) const override;
    std::string AsStringOf(const Variant& value) const override;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(std::string name) : TFloatField(std::move(name), ftCurrency) {
        SetCurrency(true);
    }
    std::string ClassName() const override { return "TCurrencyField"; }
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(std::string name) : TField(ftBoolean, std::move(name)) {}
    std::string ClassName() const override { return "TBooleanField"; }
    // "true text;false text", default "True;False".
    const std::string& GetDisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(std::string values);

protected:
    std::string TextOf(const Variant& value, bool displayText) const override;

private:
    std::string FDisplayValues = "True;False";
    std::string FTrueText = "True", FFalseText = "False";
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(std::string name, TFieldType type = ftDateTime)
        : TField(type, std::move(name)) {}
    std::string ClassName() const override { return "TDateTimeField"; }

protected:
    std::string TextOf(const Variant& value, bool displayText) const override;
    // The format used when no display format applies.
    virtual std::string_view DefaultFormat() const { return "c"; }
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(std::string name) : TDateTimeField(std::move(name), ftDate) {}
    std::string ClassName() const override { return "TDateField"; }

protected:
    std::string_view DefaultFormat() const override;
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(std::string name) : TDateTimeField(std::move(name), ftTime) {}
    std::string ClassName() const override { return "TTimeField"; }

protected:
    std::string_view DefaultFormat() const override;
};

// Large objects: the text names the kind ("(BLOB)", or "(Blob)" when null); the value as a
// string is the content.
class TBlobField : public TField {
public:
    explicit TBlobField(std::string name, TFieldType type = ftBlob)
        : TField(type, std::move(name)) {}
    std::string ClassName() const override { return "TBlobField"; }
    bool IsBlob() const override { return true; }
    // The stored bytes (empty when null).
    std::string GetAsBytes() const;

protected:
    std::string TextOf(const Variant& value, bool displayText) const override;
    std::string AsStringOf(const Variant& value) const override;
    std::string NullText() const override;
    // "Blob", "Memo", "Graphic".
    virtual const char* KindName() const { return "Blob"; }
};

class TMemoField : public TBlobField {
public:
    explicit TMemoField(std::string name, TFieldType type = ftMemo)
        : TBlobField(std::move(name), type) {}
    std::string ClassName() const override { return "TMemoField"; }

protected:
    const char* KindName() const override { return "Memo"; }
};

// Picture bytes in any format the picture loader reads.
class TGraphicField : public TBlobField {
public:
    explicit TGraphicField(std::string name) : TBlobField(std::move(name), ftGraphic) {}
    std::string ClassName() const override { return "TGraphicField"; }

protected:
    const char* KindName() const override { return "Graphic"; }
};

// The field class the platform uses for a data type (string fields for types without a class).
std::unique_ptr<TField> CreateField(TFieldType type, std::string name);

} // namespace vq
