// Sites: elements that hold others. A site aligns its children by their Align values in a
// fixed order, keeps anchored children in place when it resizes, sizes itself to its
// contents, and owns a recording surface that its children print onto and that it copies
// onto its parent's surface with its background, gradient, picture and borders.
#pragma once

#include "kolvex/metafile/surface.h"
#include "kolvex/report/appearance.h"
#include "kolvex/report/control.h"

#include <memory>
#include <string>

namespace vq {

class TVQCustomSite : public TVQCustomControl {
public:
    explicit TVQCustomSite(TComponent* owner = nullptr);
    ~TVQCustomSite() override;
    std::string ClassName() const override { return "TVQCustomSite"; }

    TVQGraphicSurface* GetSiteSurface() const override { return FSurface.get(); }

    TVQBackground& GetBackground() const { return *FBackground; }
    void SetBackground(std::unique_ptr<TVQBackground> background);
    TVQDegradeEffect& GetDegrade() const { return *FDegrade; }
    void SetDegrade(std::unique_ptr<TVQDegradeEffect> degrade);
    TVQMargins& GetInsideMargins() const { return *FInsideMargins; }
    void SetInsideMargins(const TVQMargins& margins) { FInsideMargins->Assign(margins); }
    TVQMargins& GetMargins() const { return *FMargins; }
    void SetMargins(const TVQMargins& margins) { FMargins->Assign(margins); }
    TPoint GetPrintPosition() const { return FPrintPosition; }
    TPoint GetPrintSize() const { return FPrintSize; }
    void SetPrintPosition(TPoint p) { FPrintPosition = p; }
    void SetPrintSize(TPoint s) { FPrintSize = s; }

    TVQOnDrawEvent OnDraw;

    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void RealignControls() override;
    void RealignForChild(const TVQCustomControl* child) override;
    void Loaded() override;
    void OpenSurface();
    void CloseSurface();
    // Repaints the site and every element inside it.
    void InvalidateAll();

    // Overridden dynamic operations of elements.
    bool CanPrint() override;
    void CalcSize(int32_t& width, int32_t& height) override;
    void DrawBounds(TCanvas& canvas) const override;
    void CalcWastedPixels(TRect& pixels) const override;
    void CalcPrintClientRect(TRect& rect) const override;
    void CalcPrintBoundsRect(TRect& rect) const override;
    void CalcPrintSizeRect(TRect& rect) const override;
    void Initialize() override;
    void ComputeDetail(TPersistent* caller) override;
    void InternalPrint() override;
    void InternalMeasureHeight() override;
    TRect GetClientRect() const override;
    void Paint(TCanvas& canvas) override;

    // The rectangles, from outside in: size, marginal (less Margins), borders (less the drawn
    // border widths), client (less InsideMargins); the print chain starts from the print size.
    TRect CalcMarginalRect() const;
    TRect CalcBordersRect() const;
    TRect CalcBordersPixels() const;
    TRect CalcClientPixels() const;
    TRect CalcPrintWastedPixels() const;
    TRect CalcPrintMarginalRect() const;
    TRect CalcPrintMarginalPixels() const;
    TRect CalcPrintBordersRect() const;
    TRect CalcPrintBordersPixels() const;
    TRect CalcPrintClientPixels() const;
    // The print position plus that of every enclosing site.
    TPoint CalcGlobalPrintPosition() const;
    // The print wasted pixels plus those of every enclosing pager, side by side.
    TRect CalcPrintWastedPixelsSum() const;

    // Places the children inside rect by the alignment rules.
    void AlignControls(const TRect& rect);
    // When no shown child is aligned (the usual band of cells), only anchored children can
    // move: they do, and the answer is true; else nothing is done.
    bool AlignFreeChildren();

protected:
    // A cast of an enclosing element, kept for that element until the structure changes:
    // printing asks for them per band or record.
    template <class T> struct TKeptCast {
        const TVQCustomControl* From = nullptr;
        uint64_t Generation = UINT64_MAX;
        T* To = nullptr;
        T* operator()(const TVQCustomControl* element) {
            const uint64_t generation = StructureGeneration();
            if (element != From || generation != Generation) {
                From = element;
                Generation = generation;
                To = const_cast<T*>(dynamic_cast<const T*>(element));
            }
            return To;
        }
    };

    // Site dynamic operations, in their fixed order.
    virtual void SurfaceOpening() {}
    virtual void SurfaceBeginDraw() { PrintStatics(); }
    virtual void SurfaceOpened() {}
    virtual void WriteSurface() {}
    virtual void SurfaceEndDraw() {}
    virtual void SurfaceClosed() {}
    virtual void TruncateSurface() {}
    virtual void MarkPrintPosition();
    virtual void ThrowSurface();
    virtual void PrepareBackgroundSurface(TVQGraphicSurface& surface, const TRect& rect);
    virtual void DrawClient(TCanvas& canvas) const;
    virtual void DrawBackground(TCanvas& canvas, const TRect& rect);
    virtual void CalcEffectiveRect(TRect& rect) const;
    virtual void CalcMarginalPixels(TRect& pixels) const;

    void DoOnDraw(TVQGraphicSurface& surface, const TRect& rect);
    // Design-time drawing helpers.
    void DrawFrame(TCanvas& canvas, const TRect& rect, TColor color, bool rounded) const;
    void DrawTracks(TCanvas& canvas) const;
    void DrawUnusedRect(TCanvas& canvas, const TRect& rect) const;
    void Signup(TCanvas& canvas, const std::string& text, bool large) const;

    std::unique_ptr<TVQBackground> FBackground;
    std::unique_ptr<TVQDegradeEffect> FDegrade;
    std::unique_ptr<TVQMargins> FInsideMargins;
    std::unique_ptr<TVQMargins> FMargins;
    std::unique_ptr<TVQGraphicSurface> FSurface;
    TPoint FPrintPosition;
    TPoint FPrintSize;

private:
    TVQCustomSite* EnclosingSite() const { return FParentSiteCast(FindParentSite()); }
    mutable TKeptCast<TVQCustomSite> FParentSiteCast;
    mutable TKeptCast<TVQCustomSite> FParentPagerCast;

    // Inline: the rectangles of a print are built from it several times a band.
    static TRect Inset(TRect r, const TRect& by) {
        r.Left += by.Left;
        r.Top += by.Top;
        r.Right -= by.Right;
        r.Bottom -= by.Bottom;
        return r;
    }
    // Anchored children move by the change of size since the last alignment.
    void AnchorChildren(const std::vector<TVQChild>& unaligned, bool shownOnly);
    // The size the children were last aligned for: anchored children move by the change
    // since then (none before the first alignment).
    TPoint FAlignedSize;
    bool FAligned = false;
};

class TVQCustomPanel : public TVQCustomSite {
public:
    explicit TVQCustomPanel(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomPanel"; }
    void DrawBounds(TCanvas& canvas) const override { TVQCustomControl::DrawBounds(canvas); }
};

class TVQPanel : public TVQCustomPanel {
public:
    using TVQCustomPanel::TVQCustomPanel;
    std::string ClassName() const override { return "TVQPanel"; }
};

} // namespace vq
