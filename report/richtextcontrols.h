// The rich-text controls: a memo whose lines, and a data memo whose field or formula, hold a
// Rich Text Format document, printed by the rich-text interpreter with the document's own
// fonts, styles, colours and paragraph alignments.
#pragma once

#include "kolvex/report/textcontrols.h"

#include <string>

namespace vq {

// What both controls share: measured, printed and painted by the interpreter rather than by
// the memo's line layout. Alignment and Layout have no effect: the document aligns itself.
template <class Base> class TVQRichTextControl : public Base {
public:
    explicit TVQRichTextControl(TComponent* owner = nullptr) : Base(owner) {}

    // The height the document takes at the width it prints at, plus drawn top and bottom
    // borders; an empty document takes none.
    void CalcSize(int32_t& width, int32_t& height) override;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

private:
    // The extent of the caption, measured once for each caption, font, width and wrapping.
    TPoint MeasuredExtent(const std::string& caption, int32_t width);

    std::string FMeasuredCaption;
    uint32_t FMeasuredFont = 0;
    int32_t FMeasuredWidth = 0;
    bool FMeasuredWrap = false;
    bool FMeasuredValid = false;
    TPoint FMeasured;
};

class TVQCustomRichText : public TVQRichTextControl<TVQCustomMemo> {
public:
    using TVQRichTextControl<TVQCustomMemo>::TVQRichTextControl;
    std::string ClassName() const override { return "TVQCustomRichText"; }
};

class TVQRichText : public TVQCustomRichText {
public:
    using TVQCustomRichText::TVQCustomRichText;
    std::string ClassName() const override { return "TVQRichText"; }
};

class TVQCustomDBRichText : public TVQRichTextControl<TVQCustomDBMemo> {
public:
    using TVQRichTextControl<TVQCustomDBMemo>::TVQRichTextControl;
    std::string ClassName() const override { return "TVQCustomDBRichText"; }
};

class TVQDBRichText : public TVQCustomDBRichText {
public:
    using TVQCustomDBRichText::TVQCustomDBRichText;
    std::string ClassName() const override { return "TVQDBRichText"; }
};

extern template class TVQRichTextControl<TVQCustomMemo>;
extern template class TVQRichTextControl<TVQCustomDBMemo>;

// Registers the published rich-text controls (called by RegisterReportClasses).
void RegisterRichTextControls();

} // namespace vq
