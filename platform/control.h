// Visual controls of the platform layer: a component with a parent, children, bounds,
// visibility, colour and font that may follow the parent's, and repaint requests. Report
// elements are controls so that they can be placed and edited like any other; nothing here
// draws by itself.
#pragma once

#include "kolvex/platform/component.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <vector>

namespace vq {

class TCanvas;

// The options of a form window, as the preview options store them.
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

// The platform's own alignment of a control inside its parent (report elements keep theirs
// at alNone and align themselves).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Controls are owned by their owner (TComponent) and shown in their parent: the parent lists
// its children in z-order but does not own them. A parent that goes away first leaves its
// children without a parent; a child that goes away leaves its parent's list.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;

    std::string ClassName() const override { return "TControl"; }

    TControl* GetParent() const { return FParent; }
    // Moves the control to the end of the new parent's children. EInvalidOperation for a
    // parent that is the control itself or one of its children.
    virtual void SetParent(TControl* parent);
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // Children in z-order; index errors raise EListError.
    TControl* GetControl(int index) const;
    const std::vector<TControl*>& Controls() const { return FControls; }

    int32_t GetLeft() const { return FLeft; }
    int32_t GetTop() const { return FTop; }
    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }
    void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
    TRect GetBoundsRect() const { return Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // Every change of position or size comes here; the platform version stores the values,
    // asks the parent to realign (RequestAlign) and repaints.
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

    // The area for children, in the control's own coordinates (the whole control here).
    virtual TRect GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }
    int32_t ClientWidth() const { return GetClientRect().Width(); }
    int32_t ClientHeight() const { return GetClientRect().Height(); }

    bool GetVisible() const { return FVisible; }
    void SetVisible(bool v);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool v);
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign v);

    // The colour; setting it clears ParentColor. ParentColor takes the parent's colour now and
    // whenever it changes.
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    // The font; changing it (also through its own setters) clears ParentFont. ParentFont takes
    // the parent's font now and whenever it changes.
    TFont& GetFont() { return FFont; }
    const TFont& GetFont() const { return FFont; }
    void SetFont(const TFont& font) { FFont.Assign(font); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool v);

    // Repaint requests; a control without a window only counts them.
    virtual void Invalidate() { ++FRepaintCount; }
    void Repaint() { Invalidate(); }
    int RepaintCount() const { return FRepaintCount; }

    // Paints the control's face onto canvas at (0, 0); false when it cannot paint itself.
    virtual bool PaintTo(TCanvas& canvas);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // Notices: the colour or the font changed (also when taken from the parent).
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    // A child's position, size or visibility changed; the platform aligns nothing itself.
    virtual void RequestAlign() {}
    // The colour and font a child takes when it follows its parent.
    void ParentColorChanged();
    void ParentFontChanged();
    // True while the colour or font is being taken from the parent.
    bool TakingParentColor() const { return FTakingColor; }
    bool TakingParentFont() const { return FTakingFont; }

private:
    void RemoveChild(TControl* child);
    void FontChange();

    TControl* FParent = nullptr;
    std::vector<TControl*> FControls;
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    // Set while the font is taken from the parent, so that change does not clear ParentFont.
    bool FTakingFont = false;
    bool FTakingColor = false;
    int FRepaintCount = 0;
};

} // namespace vq
