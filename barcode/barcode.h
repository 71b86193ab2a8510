// The barcode controls: TVQBarcode, whose data is its caption, and TVQDBBarcode, whose data is
// a field or a formula of the current record. Each encodes its data (encode.h), draws the bar
// data (barcodedraw.h) and records it onto its site's surface as one image, or bar by bar as
// rectangles with VectorBars.
#pragma once

#include "kolvex/barcode/barcodedraw.h"
#include "kolvex/barcode/encode.h"
#include "kolvex/report/textcontrols.h"

#include <memory>
#include <string>

namespace vq {

class TBitmap;

class TVQCustomBarcode : public TVQCustomControl {
public:
    explicit TVQCustomBarcode(TComponent* owner = nullptr);
    ~TVQCustomBarcode() override;
    std::string ClassName() const override { return "TVQCustomBarcode"; }

    TColor GetBarColor() const { return FBarColor; }
    void SetBarColor(TColor value);
    TVQBarcodeTextOption GetShowText() const { return FShowText; }
    void SetShowText(TVQBarcodeTextOption value);
    TVQBarcodeOrientation GetOrientation() const { return FOrientation; }
    // Between horizontal and vertical the width and height are exchanged first.
    void SetOrientation(TVQBarcodeOrientation value);
    TVQMargins& GetMargins() const { return *FMargins; }
    void SetMargins(const TVQMargins& value);
    int32_t GetModule() const { return FModule; }
    // Only 1 to 49 are taken.
    void SetModule(int32_t value);
    double GetRatio() const { return FRatio; }
    void SetRatio(double value);
    TVQBarcodeType GetBarcodeType() const { return FBarcodeType; }
    void SetBarcodeType(TVQBarcodeType value);
    bool GetCheckSum() const { return FCheckSum; }
    void SetCheckSum(bool value);
    TVQBarcodeCheckSumMethod GetCheckSumMethod() const { return FCheckSumMethod; }
    void SetCheckSumMethod(TVQBarcodeCheckSumMethod value);
    TVQBarcodeInvalidCode GetInvalidCode() const { return FInvalidCode; }
    void SetInvalidCode(TVQBarcodeInvalidCode value);
    // Bars recorded as filled rectangles instead of a bitmap, sharp at any resolution.
    bool GetVectorBars() const { return FVectorBars; }
    void SetVectorBars(bool value);
    const TVQBarcodeModules& GetModules() const { return FModules; }
    // The last encoding met data it could not encode.
    bool GetInvalid() const { return FInvalid; }

    // The bar data of the current caption; sets or clears Invalid.
    std::string GetBarData();
    int32_t GetImageWidth(const std::string& bars) const;
    TVQBarInfo GetBarInfo(char c) const { return BarInfo(c, FModules); }
    std::string GetTypeText() const { return BarcodeTypeText(FBarcodeType); }
    // Limits Ratio for the symbology (written back) and fills Modules.
    void MakeModules();
    // The text with the mod-10 check digit when CheckSum and cmModule10 ask for it.
    std::string DoCheckSumming(const std::string& text) const;
    // A new bitmap of the bars of the given text (owned by the caller).
    std::unique_ptr<TBitmap> CreateBitmap(const std::string& text, int32_t width, int32_t height);
    // The caption's barcode as it goes into a client rectangle: the margins taken off, turned
    // for the orientation, and where Alignment and Layout place it. No bitmap when no room is
    // left.
    struct TPlacedBitmap {
        std::unique_ptr<TBitmap> Bitmap;
        TPoint At;
    };
    TPlacedBitmap CreatePlacedBitmap(const TRect& client);

    bool CanPrint() override;
    std::string InternalMakeCaption() override;
    void CalcSize(int32_t& width, int32_t& height) override;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

protected:
    // The bar data of a text, and the look it is drawn with.
    std::string EncodeText(const std::string& text);
    TVQBarcodeLook MakeLook(const std::string& caption) const;
    // The client rectangle without the margins.
    TRect BarcodeRect(const TRect& client) const;
    // The bars' frame in a client rectangle (bars running left to right, before the turn) and
    // where the turned frame goes.
    struct TFrame {
        int32_t Width = 0, Height = 0;
        TPoint At;
        bool Empty() const { return Width <= 0 || Height <= 0; }
    };
    TFrame Frame(const TRect& client) const;

    TColor FBarColor = clBlack;
    TVQBarcodeTextOption FShowText = boNone;
    TVQBarcodeOrientation FOrientation = boLeftToRight;
    std::unique_ptr<TVQMargins> FMargins;
    int32_t FModule = 1;
    double FRatio = 2.0;
    TVQBarcodeType FBarcodeType = bcCode2OF5Interleaved;
    bool FCheckSum = false;
    TVQBarcodeCheckSumMethod FCheckSumMethod = cmModule10;
    TVQBarcodeModules FModules{1, 2, 3, 4};
    bool FInvalid = false;
    TVQBarcodeInvalidCode FInvalidCode = icEmptyRect;
    bool FVectorBars = false;

private:
    TVQCaptionSource FSource;
};

class TVQBarcode : public TVQCustomBarcode {
public:
    using TVQCustomBarcode::TVQCustomBarcode;
    std::string ClassName() const override { return "TVQBarcode"; }
};

class TVQCustomDBBarcode : public TVQDataBound<TVQCustomBarcode> {
public:
    using TVQDataBound<TVQCustomBarcode>::TVQDataBound;
    std::string ClassName() const override { return "TVQCustomDBBarcode"; }

    // The field named DataField, or none without a data set or DataField; "Not found:
    // <name>.DataField "<field>"" when the data set has no such field.
    TField* GetField();
    std::string GetFieldLabel() const;
    // While preparing the field's display text or the formula's value; else a design text.
    std::string GetFieldText();

    bool CanPrint() override { return TVQCustomControl::CanPrint(); }
    std::string InternalMakeCaption() override { return GetFieldText(); }
};

class TVQDBBarcode : public TVQCustomDBBarcode {
public:
    using TVQCustomDBBarcode::TVQCustomDBBarcode;
    std::string ClassName() const override { return "TVQDBBarcode"; }
};

// Registers the published barcode classes with the property registry (once).
void RegisterBarcodeClasses();

} // namespace vq
