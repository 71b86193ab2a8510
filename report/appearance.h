// The settings objects of report elements: borders, margins, page setup, real bounds,
// background picture, colour gradient, sorted band lists, preview and composite options. Each
// tells its element when a setting changes; borders, background and gradient paint themselves
// on a canvas and on a recording surface by the same rules.
#pragma once

#include "kolvex/filters/types.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/control.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/persistent.h"
#include "kolvex/platform/types.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TCanvas;
class TVQCustomControl;
class TVQGraphicSurface;

// Alignment of an element inside its parent site (placement rules: sites).
enum TVQControlAlign {
    faNone,
    faLeft,
    faTop,
    faRight,
    faBottom,
    faLeftMost,
    faRightMost,
    faClient,
    faLeftTop,
    faRightTop,
    faLeftBottom,
    faRightBottom,
    faCenter,
    faCenterLeft,
    faCenterTop,
    faCenterRight,
    faCenterBottom,
    faClientLeft,
    faClientTop,
    faClientRight,
    faClientBottom,
    faHeight,
    faWidth,
    faLeftOnly,
    faRightOnly,
    faTopOnly,
    faBottomOnly
};
constexpr int ControlAlignCount = faBottomOnly + 1;

enum TVQBandType {
    btHeader,
    btTitle,
    btColumnHeader,
    btDetail,
    btColumnFooter,
    btSummary,
    btFooter
};
constexpr int BandTypeCount = btFooter + 1;

enum TVQBorderSides { sdCustom, sdNone, sdAll };
enum TVQRealBoundsUnit { buNone, buMilimeters, buInches };
enum TVQImageArrange { baAligned, baSidebySide, baCenter, baDistributed };
enum TVQDegradeDirection { ddNone, ddHorizontal, ddVertical };
enum TVQPreviewOptionsDefaults { pdUseDefaults, pdIgnoreDefaults };

// What a setting change asks of its element.
enum TVQSettingsChange {
    scRepaint,   // repaint only
    scBounds,    // adjust the bounds, then repaint
    scPageSetup, // reload the printer metrics, adjust the bounds, repaint (the report)
};

// Millimetres as layout pixels (96 per inch), rounded with halves to even.
int32_t MmToPixels(double mm);

// The largest position or size, in layout pixels (about 17 km), that a control may be given:
// the layout adds and multiplies a few of them in 32 bits, which must not overflow.
constexpr int64_t kMaxLayoutExtent = int64_t{1} << 26;
// The same in millimetres.
constexpr double kMaxLayoutExtentMm = double(kMaxLayoutExtent) * 25.4 / 96.0;
// Raise EInvalidOperation naming the property when the value lies outside
// ±kMaxLayoutExtent (pixels) or ±kMaxLayoutExtentMm (millimetres, NaN included).
void CheckLayoutExtent(const char* property, int64_t pixels);
void CheckLayoutExtentMm(const char* property, double mm);

// What a settings object asks of the element that owns it. Defined with the elements
// (control.cpp), so that the settings need not know the element's class.
void ElementSettingsChanged(TVQCustomControl* AElement, TVQSettingsChange AChange);
// Whether the master report of AElement prints every feature (pqFullFeature); false without one.
bool ElementPrintsFullFeature(const TVQCustomControl* AElement);

class TVQBorders : public TPersistent {
public:
    explicit TVQBorders(TVQCustomControl* owner = nullptr) : FParentControl(owner) {}
    std::string ClassName() const override { return "TVQBorders"; }

    TVQCustomControl* GetParentControl() const { return FParentControl; }
    void SetParentControl(TVQCustomControl* owner) { FParentControl = owner; }

    bool GetDrawLeft() const { return FDrawLeft; }
    bool GetDrawTop() const { return FDrawTop; }
    bool GetDrawRight() const { return FDrawRight; }
    bool GetDrawBottom() const { return FDrawBottom; }
    void SetDrawLeft(bool v) { SetDraw(FDrawLeft, FFixedLeft, v); }
    void SetDrawTop(bool v) { SetDraw(FDrawTop, FFixedTop, v); }
    void SetDrawRight(bool v) { SetDraw(FDrawRight, FFixedRight, v); }
    void SetDrawBottom(bool v) { SetDraw(FDrawBottom, FFixedBottom, v); }
    bool GetFixedLeft() const { return FFixedLeft; }
    bool GetFixedTop() const { return FFixedTop; }
    bool GetFixedRight() const { return FFixedRight; }
    bool GetFixedBottom() const { return FFixedBottom; }
    void SetFixedLeft(bool v) { SetFixed(FFixedLeft, FDrawLeft, v); }
    void SetFixedTop(bool v) { SetFixed(FFixedTop, FDrawTop, v); }
    void SetFixedRight(bool v) { SetFixed(FFixedRight, FDrawRight, v); }
    void SetFixedBottom(bool v) { SetFixed(FFixedBottom, FDrawBottom, v); }
    int32_t GetWidth() const { return FWidth; }
    // Negative widths are ignored.
    void SetWidth(int32_t v);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle v);
    TVQBorderSides GetSides() const { return FSides; }
    void SetSides(TVQBorderSides v);

    // A side draws when its flag is set and it is fixed or the element's master report prints
    // in full feature (outside any report only fixed sides draw).
    bool CanDrawLeft() const { return CanDraw(FDrawLeft, FFixedLeft); }
    bool CanDrawTop() const { return CanDraw(FDrawTop, FFixedTop); }
    bool CanDrawRight() const { return CanDraw(FDrawRight, FFixedRight); }
    bool CanDrawBottom() const { return CanDraw(FDrawBottom, FFixedBottom); }
    // Filled bars of the border width inside r, left, top, right, bottom; nothing for width <= 0.
    void PaintTo(TCanvas& canvas, const TRect& r) const;
    void PaintTo(TVQGraphicSurface& surface, const TRect& r) const;

private:
    void SetDraw(bool& draw, bool& fixed, bool v);
    void SetFixed(bool& fixed, bool& draw, bool v);
    bool CanDraw(bool draw, bool fixed) const;
    void Changed(TVQSettingsChange change) const;
    template <class Target> void Paint(Target& target, const TRect& r) const;

    TVQCustomControl* FParentControl;
    bool FDrawLeft = false;
    bool FDrawTop = false;
    bool FDrawRight = false;
    bool FDrawBottom = false;
    int32_t FWidth = 1;
    TColor FColor = clBlack;
    TBrushStyle FStyle = bsSolid;
    TVQBorderSides FSides = sdNone;
    bool FFixedLeft = false;
    bool FFixedTop = false;
    bool FFixedRight = false;
    bool FFixedBottom = false;
};

// Each drawn border side (flag set, width above 0) adds its width and one pixel of room.
void AddDrawnBorders(const TVQBorders& borders, int32_t& width, int32_t& height);

class TVQMargins : public TPersistent {
public:
    explicit TVQMargins(TVQCustomControl* owner = nullptr) : FParentControl(owner) {}
    std::string ClassName() const override { return "TVQMargins"; }

    double GetLeftMargin() const { return FLeftMargin; }
    double GetTopMargin() const { return FTopMargin; }
    double GetRightMargin() const { return FRightMargin; }
    double GetBottomMargin() const { return FBottomMargin; }
    void SetLeftMargin(double v) { Set(FLeftMargin, v); }
    void SetTopMargin(double v) { Set(FTopMargin, v); }
    void SetRightMargin(double v) { Set(FRightMargin, v); }
    void SetBottomMargin(double v) { Set(FBottomMargin, v); }
    double GetDefaultLeftMargin() const { return FDefaultLeftMargin; }
    double GetDefaultTopMargin() const { return FDefaultTopMargin; }
    double GetDefaultRightMargin() const { return FDefaultRightMargin; }
    double GetDefaultBottomMargin() const { return FDefaultBottomMargin; }
    // Sets the defaults and the values.
    void SetDefaults(double left, double top, double right, double bottom);
    void Assign(const TVQMargins& other);
    // The four margins in layout pixels, as a rectangle of side widths.
    TRect Pixels() const { return FPixels; }

private:
    void Set(double& field, double v);

    TVQCustomControl* FParentControl;
    double FLeftMargin = 0, FTopMargin = 0, FRightMargin = 0, FBottomMargin = 0;
    double FDefaultLeftMargin = 0, FDefaultTopMargin = 0, FDefaultRightMargin = 0,
           FDefaultBottomMargin = 0;
    // Converted when a margin is set: sites ask for it several times a band.
    TRect FPixels = Rect(0, 0, 0, 0);
};

class TVQPageSetup : public TPersistent {
public:
    explicit TVQPageSetup(TVQCustomControl* report = nullptr);
    std::string ClassName() const override { return "TVQPageSetup"; }

    TVQPaperSize GetPaperSize() const { return FPaperSize; }
    void SetPaperSize(TVQPaperSize v);
    TVQPageOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TVQPageOrientation v);
    double GetPaperWidth() const { return FPaperWidth; }
    double GetPaperHeight() const { return FPaperHeight; }
    // Only for a custom paper size and values greater than 0.
    void SetPaperWidth(double v);
    void SetPaperHeight(double v);
    bool GetForceEmulation() const { return FForceEmulation; }
    void SetForceEmulation(bool v) { FForceEmulation = v; }
    bool IsCustomPaperSize() const { return FPaperSize == fpCustom; }
    // Width and height as the page is turned; setting them stores without checks or notice.
    double GetOrientedWidth() const;
    double GetOrientedHeight() const;
    void SetOrientedWidth(double v);
    void SetOrientedHeight(double v);
    void Assign(const TVQPageSetup& other);

private:
    void Changed() const;

    TVQCustomControl* FParentReport;
    double FPaperHeight = 0;
    double FPaperWidth = 0;
    TVQPaperSize FPaperSize = fpA4;
    TVQPageOrientation FOrientation = poPortrait;
    bool FForceEmulation = false;
};

// Position and size in real units, kept with the element; no effect on layout.
class TVQRealBounds : public TPersistent {
public:
    explicit TVQRealBounds(TVQCustomControl* owner = nullptr) : FParentControl(owner) {}
    std::string ClassName() const override { return "TVQRealBounds"; }
    TVQCustomControl* GetParentControl() const { return FParentControl; }
    void SetParentControl(TVQCustomControl* owner) { FParentControl = owner; }

    TVQRealBoundsUnit GetUsedUnit() const { return FUsedUnit; }
    void SetUsedUnit(TVQRealBoundsUnit v) { FUsedUnit = v; }
    double GetLeft() const { return FLeft; }
    void SetLeft(double v) { FLeft = v; }
    double GetTop() const { return FTop; }
    void SetTop(double v) { FTop = v; }
    double GetHeight() const { return FHeight; }
    void SetHeight(double v) { FHeight = v; }
    double GetWidth() const { return FWidth; }
    void SetWidth(double v) { FWidth = v; }

private:
    TVQCustomControl* FParentControl;
    TVQRealBoundsUnit FUsedUnit = buNone;
    double FLeft = 0, FTop = 0, FHeight = 0, FWidth = 0;
};

class TVQBackground : public TPersistent {
public:
    explicit TVQBackground(TVQCustomControl* site = nullptr) : FParentSite(site) {}
    std::string ClassName() const override { return "TVQBackground"; }
    TVQCustomControl* GetParentSite() const { return FParentSite; }
    void SetParentSite(TVQCustomControl* site) { FParentSite = site; }

    TVQControlAlign GetAlign() const { return FAlign; }
    void SetAlign(TVQControlAlign v);
    TVQImageArrange GetArrange() const { return FArrange; }
    void SetArrange(TVQImageArrange v);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    int32_t GetHeight() const { return FHeight; }
    void SetHeight(int32_t v);
    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t v);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool v);
    const TPicture& GetPicture() const { return FPicture; }
    // Copies the picture; with AutoSize the box takes its size.
    void SetPicture(const TPicture& picture);

    // The rectangle the picture goes to for baAligned and baCenter (before the picture's own
    // size replaces the box's without Stretch).
    TRect AlignedRect(const TRect& r) const;
    void PaintTo(TCanvas& canvas, const TRect& r) const;
    void PaintTo(TVQGraphicSurface& surface, const TRect& r) const;

private:
    void Changed() const;
    // The picture tiled side by side or distributed into a bitmap of r's size; none when the
    // box has no positive width and height (the tiles would not advance).
    std::unique_ptr<TBitmap> Tiled(const TRect& r) const;
    // Where the picture goes, for the aligned and centred arrangements.
    TRect Target(const TRect& r) const;

    TVQCustomControl* FParentSite;
    TVQControlAlign FAlign = faClient;
    TVQImageArrange FArrange = baAligned;
    bool FAutoSize = true;
    int32_t FHeight = 40;
    TPicture FPicture;
    bool FStretch = false;
    int32_t FWidth = 40;
};

class TVQDegradeEffect : public TPersistent {
public:
    explicit TVQDegradeEffect(TVQCustomControl* site = nullptr) : FParentSite(site) {}
    std::string ClassName() const override { return "TVQDegradeEffect"; }
    TVQCustomControl* GetParentSite() const { return FParentSite; }
    void SetParentSite(TVQCustomControl* site) { FParentSite = site; }

    TColor GetOppositeColor() const { return FOppositeColor; }
    void SetOppositeColor(TColor v);
    TVQDegradeDirection GetDirection() const { return FDirection; }
    void SetDirection(TVQDegradeDirection v);
    int32_t GetGranularity() const { return FGranularity; }
    // Stored as given; painting treats values below 1 as 1.
    void SetGranularity(int32_t v);

    // The strips from start towards the opposite colour, filled solid.
    void PaintTo(TCanvas& canvas, const TRect& r, TColor start) const;
    void PaintTo(TVQGraphicSurface& surface, const TRect& r, TColor start) const;

private:
    void Changed() const;
    template <class Target> void Paint(Target& target, const TRect& r, TColor start) const;

    TVQCustomControl* FParentSite;
    TColor FOppositeColor = clBlack;
    TVQDegradeDirection FDirection = ddNone;
    int32_t FGranularity = 1;
};

class TVQPreviewOptions : public TPersistent {
public:
    explicit TVQPreviewOptions(TVQCustomControl* report = nullptr);
    std::string ClassName() const override { return "TVQPreviewOptions"; }

    TVQPreviewOptionsDefaults GetDefaults() const { return FDefaults; }
    void SetDefaults(TVQPreviewOptionsDefaults v) { FDefaults = v; }
    bool GetShowModal() const { return FShowModal; }
    void SetShowModal(bool v) { FShowModal = v; }
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle v) { FFormStyle = v; }
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition v) { FPosition = v; }
    TWindowState GetWindowState() const { return FWindowState; }
    void SetWindowState(TWindowState v) { FWindowState = v; }
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons v) { FBorderIcons = v; }
    const std::string& GetHelpFile() const { return FHelpFile; }
    void SetHelpFile(const std::string& v) { FHelpFile = v; }
    int32_t GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t v) { FHelpContext = v; }
    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    void Assign(const TVQPreviewOptions& other);

private:
    TVQCustomControl* FParentReport;
    TVQPreviewOptionsDefaults FDefaults = pdUseDefaults;
    bool FShowModal = false;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poScreenCenter;
    TWindowState FWindowState = wsMaximized;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    std::string FHelpFile;
    int32_t FHelpContext = 0;
    std::string FCaption;
};

class TVQCompositeOptions : public TPersistent {
public:
    explicit TVQCompositeOptions(TVQCustomControl* report = nullptr) : FParentReport(report) {}
    std::string ClassName() const override { return "TVQCompositeOptions"; }
    bool GetResetPageNumber() const { return FResetPageNumber; }
    void SetResetPageNumber(bool v) { FResetPageNumber = v; }
    bool GetNumberPages() const { return FNumberPages; }
    void SetNumberPages(bool v) { FNumberPages = v; }
    void Assign(const TVQCompositeOptions& other);

private:
    TVQCustomControl* FParentReport;
    bool FResetPageNumber = false;
    bool FNumberPages = true;
};

} // namespace vq
