// The rich-text controls: sizes, printing and design painting through the interpreter.
#include "kolvex/report/richtextcontrols.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/report/richtext.h"

namespace vq {

// Measures, prints and design-paints controls whose caption is a rich-text document, converting
// the caption from UTF-8 to 8-bit text before each hand-over to the interpreter. Sizing goes
// through a cache holding one measured extent, while printing and painting interpret the document
// afresh. Both set the control's font on the target before rendering, because the interpreter
// takes the target's font as the document's default.
template <class Base>
TPoint TVQRichTextControl<Base>::MeasuredExtent(const std::string& caption, int32_t width) {
    const uint32_t font = this->GetFont().ChangeCount();
    if (FMeasuredValid && FMeasuredFont == font && FMeasuredWidth == width &&
        FMeasuredWrap == this->FWordWrap && FMeasuredCaption == caption)
        return FMeasured;
    FMeasured = MeasureRichText(Utf8ToAnsi(caption), this->GetFont(),
                                Rect(0, 0, width, this->GetHeight()), this->FWordWrap);
    // The key is stored only once the measurement has returned, so one that throws leaves the
    // earlier key and extent still paired.
    FMeasuredCaption = caption;
    FMeasuredFont = font;
    FMeasuredWidth = width;
    FMeasuredWrap = this->FWordWrap;
    FMeasuredValid = true;
    return FMeasured;
}

template <class Base> void TVQRichTextControl<Base>::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    if (!this->FAutoSize) return;
    std::string caption = this->GetCaption();
    // Outside preparing, an empty caption is measured as the control's name, so the control keeps
    // a height to be seen and grabbed by; while preparing it stays empty.
    if (caption.empty() && !this->IsPreparing()) caption = this->GetName();
    // Measured at the width printing wraps at, so that the measured lines are the printed ones.
    height = MeasuredExtent(caption, this->WrapWidth()).Y + this->BorderHeight();
}

template <class Base> void TVQRichTextControl<Base>::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect r;
    this->CalcPrintClientRect(r);
    TVQGraphicSurface& surface = *this->RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    surface.SetFont(this->GetFont());
    RenderRichText(Utf8ToAnsi(this->GetCaption()), surface, r, this->FWordWrap);
}

template <class Base> void TVQRichTextControl<Base>::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    canvas.Font().Assign(this->GetFont());
    RenderRichText(Utf8ToAnsi(this->GetCaption()), canvas, this->GetClientRect(), this->FWordWrap);
    const TVQReportFacts* report = this->FindReportFacts();
    // Without a report to ask, the bounds are drawn.
    if (!report || report->GetShowDesigners()) this->DrawBounds(canvas);
}

template class TVQRichTextControl<TVQCustomMemo>;
template class TVQRichTextControl<TVQCustomDBMemo>;

} // namespace vq
