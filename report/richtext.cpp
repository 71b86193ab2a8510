// The rich-text interpreter: groups, the font and colour tables, the character and paragraph
// control words it knows, and runs of text handed to the layout. Every other control word is
// skipped, and so are destination groups (style sheets, document information, pictures, headers
// and footers, anything marked with \*), which hold no body text.
#include "kolvex/report/richtext.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/report/richlayout_p.h"
#include "kolvex/report/richstate_p.h"
#include "kolvex/report/richtokens_p.h"
#include "kolvex/utils/auxbitmap.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

namespace vq {

namespace {

// Replacement characters after \uN are at most this many (\ucN).
constexpr int32_t MaxUnicodeReplacement = 16;

// Groups whose first word is one of these hold no body text.
bool IsDestination(const TRichToken& t) {
    static constexpr std::array<std::string_view, 17> names = {
        "*",        "stylesheet", "info",      "pict",
        "header",   "headerl",    "headerr",   "headerf",
        "footer",   "footerl",    "footerr",   "footerf",
        "footnote", "object",     "listtable", "listoverridetable",
        "revtbl"};
    return t.Kind == rtControlWord &&
           std::find(names.begin(), names.end(), std::string_view(t.Text)) != names.end();
}

// The text \uN prints in place of its replacement characters. Recorded text is 8-bit, so for
// now it prints none and the replacement that follows stands in for the character.
bool UnicodeEscapeText(int32_t code, AnsiString& text) {
    (void)code;
    (void)text;
    return false;
}

TRichRGB ToRichRGB(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

class TRichInterpreter {
public:
    TRichInterpreter(const AnsiString& document, TRichTarget& target, const TRect& rect,
                     bool wordWrap)
        : FTokens(document), FTarget(target), FLayout(target, rect, wordWrap),
          FGroups(TRichFormat::FromFont(target.Font())) {}

    TPoint Run() {
        FTarget.ClearBrush();
        try {
            while (Step()) {
            }
        } catch (const std::exception&) {
            // A platform error ends the output quietly where it happened.
        }
        return FLayout.Extent();
    }

private:
    // One token; false when the document ends.
    bool Step() {
        TRichToken t = FTokens.Next();
        const bool groupStart = FGroupStart;
        FGroupStart = false;
        switch (t.Kind) {
        case rtEnd:
            return false;
        case rtGroupOpen:
            if (FGroups.IsFull()) {
                SkipRichGroup(FTokens);
                return true;
            }
            FGroups.Open();
            FGroupStart = true;
            return true;
        case rtGroupClose:
            return CloseGroup();
        case rtSeparator:
            // Only the tables separate with ";": in the body it is text.
            WriteText(AnsiString(1, ';'));
            return true;
        case rtText:
            WriteText(t.Text);
            return true;
        case rtControlWord:
            if (groupStart && IsDestination(t)) {
                SkipRichGroup(FTokens);
                return CloseGroup();
            }
            return ControlWord(t);
        case rtOther:
            return true;
        }
        return true;
    }

    // The close of the outermost group ends the document.
    bool CloseGroup() { return FGroups.Close() && FGroups.Depth() >= 1; }

    // Joins the text tokens that follow and writes them as one run.
    void WriteText(AnsiString run, bool replaceable = true) {
        if (replaceable) Replace(run);
        for (;;) {
            TRichToken next = FTokens.Next();
            if (next.Kind == rtText || next.Kind == rtSeparator) {
                AnsiString more = next.Kind == rtText ? std::move(next.Text) : AnsiString(1, ';');
                Replace(more);
                run += more;
                continue;
            }
            // A character escape inside a word leaves the run whole.
            if (next.Is("u")) {
                run += UnicodeEscape(next.Number);
                continue;
            }
            FTokens.HoldBack(std::move(next));
            break;
        }
        if (run.empty()) return;
        FGroups.Format().ApplyTo(FTarget.Font());
        FLayout.WriteRun(run, FGroups.Alignment());
    }

    // The text of \uN; the replacement characters that follow it are dropped when it has one.
    AnsiString UnicodeEscape(int32_t n) {
        AnsiString text;
        // Parameters above 32767 are written as negative 16-bit numbers.
        if (!UnicodeEscapeText(n < 0 ? n + 65536 : n, text)) return AnsiString();
        FReplacementLeft = FReplacementCount;
        return text;
    }

    // Drops the replacement characters of a \uN that printed its own text.
    void Replace(AnsiString& text) {
        const size_t n = std::min(text.size(), static_cast<size_t>(FReplacementLeft));
        text.erase(0, n);
        FReplacementLeft -= static_cast<int32_t>(n);
    }

    bool ControlWord(const TRichToken& t) {
        TRichFormat& format = FGroups.Format();
        const std::string& w = t.Text;
        const int32_t n = t.Number;
        // These compare the whole word: \b1 is none of them.
        auto is = [&](std::string_view name, bool zero) {
            return w == name && t.HasNumber == zero && (!zero || n == 0);
        };
        if (w == "fonttbl") {
            ReadRichFontTable(FTokens, FFonts, {format.Name, format.Charset});
            return CloseGroup();
        }
        if (w == "colortbl") {
            ReadRichColorTable(FTokens, FColors, ToRichRGB(format.Color));
            return CloseGroup();
        }
        if (w == "par" || w == "line") {
            FLayout.NewLine();
        } else if (w == "pard") {
            FLayout.NewLine();
            FGroups.Alignment() = raLeft;
        } else if (w == "plain") {
            format = FGroups.Base();
        } else if (w == "tab") {
            FLayout.Tab();
        } else if (w == "f") {
            // A font the table lacks is the default font.
            const TRichFont* font = FFonts.Find(n);
            format.Name = font ? font->Name : FGroups.Base().Name;
            format.Charset = font ? font->Charset : FGroups.Base().Charset;
        } else if (is("b", false) || is("b", true)) {
            if (t.HasNumber)
                format.Style.Exclude(fsBold);
            else
                format.Style.Include(fsBold);
        } else if (is("i", false) || is("i", true)) {
            if (t.HasNumber)
                format.Style.Exclude(fsItalic);
            else
                format.Style.Include(fsItalic);
        } else if (is("ul", false)) {
            format.Style.Include(fsUnderline);
        } else if (is("ulnone", false)) {
            format.Style.Exclude(fsUnderline);
        } else if (w == "fs") {
            format.Size = std::clamp<int32_t>(n / 2, 1, MaxRichFontSize);
        } else if (w == "cf") {
            const TRichRGB* c = FColors.Find(n);
            format.Color = c ? RGB(c->Red, c->Green, c->Blue) : FGroups.Base().Color;
        } else if (w == "ql") {
            FGroups.Alignment() = raLeft;
        } else if (w == "qr") {
            FGroups.Alignment() = raRight;
        } else if (w == "qc") {
            FGroups.Alignment() = raCenter;
        } else if (w == "qj") {
            FGroups.Alignment() = raJustify;
        } else if (w == "uc") {
            FReplacementCount = std::clamp<int32_t>(n, 0, MaxUnicodeReplacement);
        } else if (w == "u") {
            AnsiString text = UnicodeEscape(n);
            if (!text.empty()) WriteText(std::move(text), false);
        }
        return true;
    }

    TRichTokenizer FTokens;
    TRichTarget& FTarget;
    TRichLayout FLayout;
    TRichGroups FGroups;
    TRichFontTable FFonts;
    TRichColorTable FColors;
    bool FGroupStart = false;
    int32_t FReplacementCount = 1;
    int32_t FReplacementLeft = 0;
};

} // namespace

TPoint RenderRichText(const AnsiString& document, TCanvas& target, const TRect& rect,
                      bool wordWrap) {
    TRichCanvasTarget canvas(target);
    return TRichInterpreter(document, canvas, rect, wordWrap).Run();
}

TPoint RenderRichText(const AnsiString& document, TVQGraphicSurface& target, const TRect& rect,
                      bool wordWrap) {
    TRichSurfaceTarget surface(target);
    return TRichInterpreter(document, surface, rect, wordWrap).Run();
}

TPoint MeasureRichText(const AnsiString& document, const TFont& font, const TRect& rect,
                       bool wordWrap) {
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(font);
    TRichMeasureTarget measure(canvas);
    return TRichInterpreter(document, measure, rect, wordWrap).Run();
}

} // namespace vq
