// Text search over the pages' text objects.
#include "kolvex/preview/preview.h"
#include "kolvex/preview/preview_p.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"

namespace vq {

// Searches the text objects of the pages from the current page on, in either direction, and shows
// the first match. FindText keeps the last match and its search terms, so repeated calls with the
// same terms move on from object to object; changed terms start over. TextHolds decides per
// object, on text that SearchForm has put into the same case as the needle.
bool TextHolds(const QString& AText, const QString& ANeedle, bool AWholeWords) {
    if (ANeedle.isEmpty()) return false;
    // Advancing by one keeps later candidates in play: whole word "one" in "stone one" fails at 2,
    // after a "t", and holds at 6.
    for (qsizetype at = AText.indexOf(ANeedle); at >= 0; at = AText.indexOf(ANeedle, at + 1)) {
        if (!AWholeWords) return true;
        const qsizetype end = at + ANeedle.size();
        const bool openBefore = at == 0 || !AText.at(at - 1).isLetterOrNumber();
        const bool openAfter = end >= AText.size() || !AText.at(end).isLetterOrNumber();
        if (openBefore && openAfter) return true;
    }
    return false;
}

namespace {

QString SearchForm(const QString& AText, bool AMatchCase) {
    return AMatchCase ? AText : AText.toUpper();
}

} // namespace

bool TVQPreview::FindText(const std::string& AText, bool AWholeWords, bool AMatchCase,
                          bool AFindBackward) {
    const int count = GetPageCount();
    if (count == 0 || FPageIndex < 0) return false;
    if (AText != FLastFindText || AWholeWords != FLastFindWholeWords ||
        AMatchCase != FLastFindMatchCase) {
        FLastFind = TVQPreviewLastFind();
        FLastFindText = AText;
        FLastFindWholeWords = AWholeWords;
        FLastFindMatchCase = AMatchCase;
    }
    const QString needle = SearchForm(QString::fromStdString(AText), AMatchCase);
    if (needle.isEmpty()) return false;
    const int step = AFindBackward ? -1 : 1;
    for (int p = FPageIndex; p >= 0 && p < count; p += step) {
        const auto page = PageAt(p);
        if (!page) continue;
        const int objects = page->GetObjectCount();
        int o;
        if (p == FLastFind.PageIndex) {
            // After a match at object 7 the next search starts at 8, or at 6 when going backward.
            o = FLastFind.ObjectIndex + step;
        } else {
            // Forgets the old position once another page is searched, so that page is later
            // scanned in full.
            FLastFind.PageIndex = -1;
            o = AFindBackward ? objects - 1 : 0;
        }
        for (; o >= 0 && o < objects; o += step) {
            const TVQGraphicObject* object = page->ObjectAt(o);
            if (object->Kind() != gkText) continue;
            const AnsiString& text = static_cast<const TVQTextObject*>(object)->GetText();
            if (!TextHolds(SearchForm(QString::fromStdString(AnsiToUtf8(text)), AMatchCase), needle,
                           AWholeWords))
                continue;
            FLastFind = {p, o, true};
            CancelEdit();
            SetPageIndex(p);
            // Box 0 shows page p only after SetPageIndex, so its rectangle is computed here.
            TVQPreviewBox* box = GetBoxes(0);
            ScrollIntoView(*box, box->ObjectRect(*page, o).adjusted(-3, -3, 3, 3));
            RepaintBoxes();
            return true;
        }
    }
    return false;
}

} // namespace vq
