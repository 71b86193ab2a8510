// Controls: parent and children, bounds, colour and font following the parent.
#include "kolvex/platform/control.h"

#include <algorithm>

namespace vq {

// Maintains the parent and child links between controls and passes colour and font down them.
// Parenthood is separate from ownership: FControls holds plain pointers, and a destructor on
// either side cuts the link. A change of colour or font runs down through the children that follow
// their parent, with flags telling an inherited change from a direct one. Changes of bounds,
// visibility or alignment ask the parent to realign.
TControl::TControl(TComponent* owner) : TComponent(owner) {
    FFont.SetOnChange([this] { FontChange(); });
}

TControl::~TControl() {
    // The callback captures this, so it is removed before the control comes apart.
    FFont.SetOnChange(nullptr);
    if (FParent || !FControls.empty()) StructureChanged();
    // Children this control also owns are freed later, in the base destructor. With no parent set,
    // they do not reach back into the list destroyed by then.
    for (TControl* child : FControls)
        child->FParent = nullptr;
    FControls.clear();
    if (FParent) FParent->RemoveChild(this);
}

void TControl::SetParent(TControl* parent) {
    if (parent == FParent) return;
    // Climbing from the new parent finds both the control itself and its descendants, before any
    // link is changed.
    for (const TControl* p = parent; p; p = p->FParent)
        if (p == this) throw EInvalidOperation("A control cannot be its own parent");
    if (FParent) FParent->RemoveChild(this);
    StructureChanged();
    FParent = parent;
    if (parent) {
        parent->FControls.push_back(this);
        if (FParentColor) ParentColorChanged();
        if (FParentFont) ParentFontChanged();
        parent->RequestAlign();
    }
}

void TControl::RemoveChild(TControl* child) {
    // From the back: children usually go in the reverse of their creation.
    const auto rit = std::find(FControls.rbegin(), FControls.rend(), child);
    if (rit == FControls.rend()) return;
    FControls.erase(std::next(rit).base());
    StructureChanged();
    child->FParent = nullptr;
    // A parent being destroyed is not asked to lay out again.
    if (!InState(csDestroying)) RequestAlign();
}

TControl* TControl::GetControl(int index) const {
    if (index < 0 || index >= ControlCount()) RaiseListIndexError(index);
    return FControls[static_cast<size_t>(index)];
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FParent) FParent->RequestAlign();
    Invalidate();
}

void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    if (FParent) FParent->RequestAlign();
    Invalidate();
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Invalidate();
}

void TControl::SetAlign(TAlign v) {
    if (v == FAlign) return;
    FAlign = v;
    if (FParent) FParent->RequestAlign();
}

void TControl::SetColor(TColor v) {
    // Cleared even when the colour stays the same, so setting the current colour also stops
    // following the parent.
    FParentColor = false;
    if (v == FColor) return;
    FColor = v;
    ColorChanged();
    for (TControl* child : FControls)
        if (child->FParentColor) child->ParentColorChanged();
}

void TControl::SetParentColor(bool v) {
    if (v == FParentColor) return;
    FParentColor = v;
    // Without a parent only the flag is stored; SetParent takes the colour later.
    if (v && FParent) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    // An equal colour ends the descent here, without a notice.
    if (!FParent || FParent->FColor == FColor) return;
    FColor = FParent->FColor;
    FTakingColor = true;
    try {
        ColorChanged();
    } catch (...) {
        // Reset on an exception too, or later direct changes would pass for inherited ones.
        FTakingColor = false;
        throw;
    }
    FTakingColor = false;
    for (TControl* child : FControls)
        if (child->FParentColor) child->ParentColorChanged();
}

void TControl::SetParentFont(bool v) {
    if (v == FParentFont) return;
    FParentFont = v;
    if (v && FParent) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParent) return;
    FTakingFont = true;
    try {
        // A change reported by the font runs FontChange inside this call. The flag keeps
        // FParentFont set there, and the children that follow are updated before Assign returns.
        FFont.Assign(FParent->FFont);
    } catch (...) {
        FTakingFont = false;
        throw;
    }
    FTakingFont = false;
}

void TControl::FontChange() {
    if (!FTakingFont) FParentFont = false;
    FontChanged();
    for (TControl* child : FControls)
        if (child->FParentFont) child->ParentFontChanged();
}

bool TControl::PaintTo(TCanvas&) {
    return false;
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
}

} // namespace vq
