// VQPreview: the scrolling control that shows the pages of a page store, one or three side by
// side at any zoom, with navigation, text search, object selection and copying a page to the
// clipboard. A Qt host places it in its own windows like any widget.
#pragma once

#include "kolvex/preview/previewbox.h"

#include <QAbstractScrollArea>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;

namespace vq {

class TVQGraphicStorage;
class TVQGraphicSurface;
class TVQPreview;

using TVQPreviewNotifyEvent = std::function<void(TVQPreview* Sender)>;

// Where the last search stopped.
struct TVQPreviewLastFind {
    int PageIndex = -1;
    int ObjectIndex = 0;
    bool Found = false;
};

class TVQPreview : public QAbstractScrollArea {
public:
    static constexpr int BoxCount = 3;
    // Pixels of ScrollUp, ScrollDown, ScrollLeft and ScrollRight.
    static constexpr int ScrollStep = 10;
    // Pixels a notch of the mouse wheel scrolls.
    static constexpr int WheelStep = 40;
    // Points of zoom a notch of the wheel with Ctrl changes.
    static constexpr double WheelZoomStep = 10;
    static constexpr double MinZoomFactor = 10;

    explicit TVQPreview(QWidget* AParent = nullptr);
    // Unlinks itself from its pages.
    ~TVQPreview() override;

    // The pages shown. Setting another store links the preview to it and unlinks it from the old
    // one (which frees itself when that was its last holder), forgets selection and search, lays
    // out and shows the first page.
    TVQGraphicStorage* GetPages() const { return FPages; }
    void SetPages(TVQGraphicStorage* APages);
    // The store's pages changed in place (prepared again): drawn images, selection and search
    // are forgotten; page index (within the new count) and zoom stay.
    void PagesChanged();
    int GetPageCount() const;

    // The first page shown, -1 without pages. Accepted only for another index of a page.
    int GetPageIndex() const { return FPageIndex; }
    void SetPageIndex(int AValue);
    // PageIndex + 1, 0 without pages.
    int GetPageNumber() const;
    void SetPageNumber(int AValue) { SetPageIndex(AValue - 1); }
    // Percent. Accepted from MinZoomFactor on for a value that differs, up to where a box would
    // no longer fit a widget's size limit.
    double GetZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(double AValue);
    // Three boxes side by side instead of one.
    bool GetMultipleMode() const { return FVisibleBoxes > 1; }
    void SetMultipleMode(bool AValue);
    int GetVisibleBoxes() const { return FVisibleBoxes; }
    // Selection mode: a click selects the object under the pointer. Switching it off clears
    // every box's selection.
    bool GetEditing() const { return FEditing; }
    void SetEditing(bool AValue);

    TVQPreviewBox* GetBoxes(int AIndex) const { return FBoxes.at(static_cast<size_t>(AIndex)); }
    const TVQPreviewLastFind& GetLastFind() const { return FLastFind; }
    // The context menu of the boxes and its two entries.
    QMenu* GetPopup() const { return FPopup; }
    QAction* GetCopyImageAction() const { return FCopyImageAction; }
    QAction* GetCopyVectorAction() const { return FCopyVectorAction; }
    // The box the context menu was last opened over.
    TVQPreviewBox* GetPopupBox() const { return FPopupBox; }
    void ShowPopup(TVQPreviewBox& ABox, const QPoint& AGlobalPos);

    // Called after every layout.
    TVQPreviewNotifyEvent OnChangeView;

    // Navigation; each does nothing without pages.
    void FirstPage();
    void LastPage();
    void NextPage();
    void PriorPage();

    // Scrolling in screen pixels, clamped by the scroll bars.
    void PageTop();
    void PageBottom();
    void PageLeft();
    void PageRight();
    void HalfPageUp();
    void HalfPageDown();
    void HalfPageLeft();
    void HalfPageRight();
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();

    // Zoom fits (100 without pages) and the zooms to them.
    double GetZoomFactorFullPage() const;
    double GetZoomFactorFullWidth() const;
    double GetZoomFactorMultiplePages() const;
    void ZoomFullPage();
    void ZoomFullWidth();
    void ZoomMultiplePages();
    // Makes AIndex the first page shown, then toggles between three pages and one page at full
    // width.
    void ZoomPage(int AIndex);

    // Finds the next text object holding AText (its stored text), from the current page on,
    // object by object, forward or backward; the match becomes the first page shown and is
    // outlined. Whole words: a hit only between characters that are not letters or digits.
    // The search starts over when the text or an option differs from the last search.
    bool FindText(const std::string& AText, bool AWholeWords, bool AMatchCase, bool AFindBackward);

    // Clears the selection of the visible boxes.
    void CancelEdit();
    // The box's page to the clipboard: as an image of the page's Width x Height (96 pixels per
    // inch), or as a vector picture (a one-page PDF, the platform having no metafile). Nothing
    // when the box shows no page.
    void CopyPageBMP(TVQPreviewBox& ABox);
    void CopyPageWMF(TVQPreviewBox& ABox);

    // The keys of the preview: without Ctrl Page Up/Down go to the prior/next page, Home/End to
    // the left/right edge, the arrows scroll; with Ctrl Page Up/Down go to the top/bottom,
    // Home/End to the first/last page, the arrows scroll by half a page. Answers whether the key
    // (a Qt::Key) was one of them.
    bool ExecuteKey(int AKey, bool ACtrl);

    // Sizes and places the boxes for pages, page index, zoom, mode and size, then OnChangeView.
    void RealignBoxes();

    // For the boxes: a page of the store (none for an index out of range or a page that
    // cannot be read), and the resolution pages are drawn at.
    std::shared_ptr<TVQGraphicSurface> PageAt(int AIndex) const;
    double Dpi() const { return 0.96 * FZoomFactor; }
    // Counts changes of pages, so that a box knows its drawn image is stale.
    uint64_t Generation() const { return FGeneration; }
    // The part of the viewport a box shows, in the box's pixels.
    QRect VisiblePart(const TVQPreviewBox& ABox) const;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    class THolder;
    friend class THolder;
    void PagesGone();
    void ForgetView();
    QSize BoxSize(int APageIndex) const;
    // The store's oriented page size in pixels, or its first page's when it has no paper size.
    QSize PageSize() const;
    // The area the boxes may take without scroll bars.
    QSize ClientSize() const;
    void ScrollIntoView(const TVQPreviewBox& ABox, const QRect& ARect);
    void RepaintBoxes();

    std::unique_ptr<THolder> FHolder;
    std::array<TVQPreviewBox*, BoxCount> FBoxes{};
    int FVisibleBoxes = 1;
    double FZoomFactor = 100;
    TVQGraphicStorage* FPages = nullptr;
    int FPageIndex = -1;
    bool FEditing = false;
    TVQPreviewLastFind FLastFind;
    // What the last search looked for: another text or option starts over.
    std::string FLastFindText;
    bool FLastFindWholeWords = false;
    bool FLastFindMatchCase = false;
    QMenu* FPopup = nullptr;
    QAction* FCopyImageAction = nullptr;
    QAction* FCopyVectorAction = nullptr;
    TVQPreviewBox* FPopupBox = nullptr;
    uint64_t FGeneration = 1;
    bool FRealigning = false;
};

} // namespace vq
