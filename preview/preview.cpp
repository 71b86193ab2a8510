// The preview control: pages, layout of the boxes, navigation, scrolling, zoom, keys and wheel.
#include "kolvex/preview/preview.h"
#include "kolvex/preview/preview_p.h"

#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/internal/rounding.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

// The zoomed length as page rendering computes it, so a box fits its page image exactly.
int ZoomedLength(int32_t ALength, double ADpi) {
    // 96 dpi is the unzoomed size: a length of 800 at 50 percent is drawn at 48 dpi and gives 400.
    // At least 1 pixel is kept for tiny pages.
    return std::max(1, RoundToInt32(ALength * ADpi / 96.0));
}

// A fit as a whole percentage, rounded down: rounded up, the page would be a pixel or two too
// large for the view and bring scroll bars.
double FitPercent(double AZoom) {
    return std::floor(AZoom);
}

} // namespace

// The preview's hold on its store; the store tells it when it goes.
class TVQPreview::THolder : public TComponent {
public:
    explicit THolder(TVQPreview& APreview) : FPreview(APreview) {}
    void Notification(TComponent* AComponent, TOperation AOperation) override {
        TComponent::Notification(AComponent, AOperation);
        // The null test matters when the preview has no store: FPages is null then and would equal
        // a null AComponent.
        if (AOperation == opRemove && AComponent != nullptr &&
            AComponent == static_cast<TComponent*>(FPreview.FPages))
            FPreview.PagesGone();
    }

private:
    // Stays valid because the preview owns its holder.
    TVQPreview& FPreview;
};

TVQPreview::TVQPreview(QWidget* AParent)
    : QAbstractScrollArea(AParent), FHolder(std::make_unique<THolder>(*this)) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setSingleStep(ScrollStep);
    verticalScrollBar()->setSingleStep(ScrollStep);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    for (int i = 0; i < BoxCount; ++i) {
        // The boxes are created once and from then on only shown, hidden and moved, so box i
        // stands for page FPageIndex + i.
        FBoxes[static_cast<size_t>(i)] = new TVQPreviewBox(*this, i, viewport());
        FBoxes[static_cast<size_t>(i)]->setGeometry(0, 0, 0, 0);
        FBoxes[static_cast<size_t>(i)]->setVisible(i == 0);
    }
    BuildPreviewPopup(*this, FPopup, FCopyImageAction, FCopyVectorAction);
}

TVQPreview::~TVQPreview() {
    if (FPages != nullptr) {
        TVQGraphicStorage* pages = FPages;
        // Cleared before Unlink: if the store frees itself there, its notification no longer
        // matches FPages and PagesGone does not run on a preview being destroyed.
        FPages = nullptr;
        pages->Unlink(FHolder.get());
    }
}

void TVQPreview::SetPages(TVQGraphicStorage* APages) {
    if (APages == FPages) return;
    TVQGraphicStorage* old = FPages;
    // The new store is linked and stored in FPages before the old one is let go, so a removal
    // notice from the old store cannot clear the new pages.
    if (APages != nullptr) APages->Link(FHolder.get());
    FPages = APages;
    if (old != nullptr) old->Unlink(FHolder.get());
    ForgetView();
    // SetPageIndex refuses an index equal to the current one. Without this reset, a preview
    // already at page 0 would not take FirstPage's 0 as a change.
    FPageIndex = -1;
    // Needed for a null or empty store, where FirstPage returns without any layout.
    RealignBoxes();
    FirstPage();
}

void TVQPreview::PagesChanged() {
    ForgetView();
    const int count = GetPageCount();
    if (count == 0)
        FPageIndex = -1;
    else
        FPageIndex = std::clamp(FPageIndex, 0, count - 1);
    RealignBoxes();
}

void TVQPreview::PagesGone() {
    // The store is already going, so the pointer is dropped without Unlink, and before the layout
    // below, which would otherwise read pages from it.
    FPages = nullptr;
    FPageIndex = -1;
    ForgetView();
    RealignBoxes();
}

// Selection and search belong to the pages they were made on.
void TVQPreview::ForgetView() {
    ++FGeneration;
    FLastFind = TVQPreviewLastFind();
    FLastFindText.clear();
    for (TVQPreviewBox* box : FBoxes) {
        box->ClearSelection();
        box->Invalidate();
    }
}

int TVQPreview::GetPageCount() const {
    return FPages != nullptr ? FPages->GetPageCount() : 0;
}

std::shared_ptr<TVQGraphicSurface> TVQPreview::PageAt(int AIndex) const {
    // An index past the end is a normal request: with three boxes at the last of 5 pages, the
    // layout also asks for pages 5 and 6, counted from 0.
    if (FPages == nullptr || AIndex < 0 || AIndex >= FPages->GetPageCount()) return {};
    try {
        return FPages->GetPages(AIndex);
    } catch (const Exception&) {
        // A page the swap file cannot give back is shown as no page.
        return {};
    }
}

void TVQPreview::SetPageIndex(int AValue) {
    if (FPages == nullptr || AValue < 0 || AValue >= FPages->GetPageCount() || AValue == FPageIndex)
        return;
    FPageIndex = AValue;
    const bool wasRealigning = FRealigning;
    // Moving the scroll bars calls scrollContentsBy and so RealignBoxes. The flag holds those
    // layouts back, and the single call below does the work once for the new page.
    FRealigning = true;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    FRealigning = wasRealigning;
    RealignBoxes();
}

int TVQPreview::GetPageNumber() const {
    return GetPageCount() > 0 && FPageIndex >= 0 ? FPageIndex + 1 : 0;
}

void TVQPreview::SetZoomFactor(double AValue) {
    // Values out of range are refused, not clamped, so a caller that wants the minimum must clamp
    // first, as wheelEvent does.
    if (!std::isfinite(AValue) || AValue < MinZoomFactor || AValue == FZoomFactor) return;
    if (FPages != nullptr) {
        // A box must stay within a widget's size limit.
        const double dpi = 0.96 * AValue;
        const QSize page = PageSize();
        const double longest = std::max(page.width(), page.height());
        // The limit is divided by BoxCount so that a row of three boxes also stays within it. The
        // longer side of the page is tested, as either may be the one that grows too large.
        if (longest * dpi / 96.0 + TVQPreviewBox::Padding > QWIDGETSIZE_MAX / BoxCount) return;
    }
    FZoomFactor = AValue;
    for (TVQPreviewBox* box : FBoxes)
        box->Invalidate();
    RealignBoxes();
}

void TVQPreview::SetMultipleMode(bool AValue) {
    // This count is the only record of the mode: the layout goes over this many boxes, and
    // NextPage and PriorPage step by it.
    FVisibleBoxes = AValue ? BoxCount : 1;
    for (int i = 0; i < BoxCount; ++i)
        FBoxes[static_cast<size_t>(i)]->setVisible(i < FVisibleBoxes);
    RealignBoxes();
}

void TVQPreview::SetEditing(bool AValue) {
    FEditing = AValue;
    if (!AValue)
        for (TVQPreviewBox* box : FBoxes)
            box->ClearSelection();
}

QSize TVQPreview::BoxSize(int APageIndex) const {
    const double dpi = Dpi();
    if (const auto page = PageAt(APageIndex))
        return {ZoomedLength(page->GetWidth(), dpi) + TVQPreviewBox::Padding,
                ZoomedLength(page->GetHeight(), dpi) + TVQPreviewBox::Padding};
    // A box without a readable page, such as one past the last, still takes the document's page
    // size, which keeps the row's width steady.
    const QSize size = PageSize();
    return {ZoomedLength(size.width(), dpi) + TVQPreviewBox::Padding,
            ZoomedLength(size.height(), dpi) + TVQPreviewBox::Padding};
}

QSize TVQPreview::PageSize() const {
    // FPages must be set here; callers test it first.
    if (FPages->GetOrientedWidth() > 0 && FPages->GetOrientedHeight() > 0)
        return {FPages->GetOrientedWidth(), FPages->GetOrientedHeight()};
    // A store recorded without a paper size: its first page tells.
    if (const auto first = PageAt(0))
        return {std::max(1, first->GetWidth()), std::max(1, first->GetHeight())};
    // Never zero, because the zoom fits divide by this size.
    return {1, 1};
}

void TVQPreview::RealignBoxes() {
    // The scroll bar changes below come back here through scrollContentsBy and resizeEvent; those
    // nested calls must end at once.
    if (FRealigning) return;
    FRealigning = true;
    // Clears the flag when the function ends, which is after OnChangeView: a layout requested from
    // that handler is ignored.
    struct Done {
        bool& Flag;
        ~Done() { Flag = false; }
    } done{FRealigning};

    if (FPages == nullptr) {
        for (TVQPreviewBox* box : FBoxes)
            box->setGeometry(0, 0, 0, 0);
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        std::array<QSize, BoxCount> sizes{};
        int sum = 0, largest = 0;
        for (int i = 0; i < FVisibleBoxes; ++i) {
            sizes[static_cast<size_t>(i)] = BoxSize(FPageIndex + i);
            sum += sizes[static_cast<size_t>(i)].width();
            largest = std::max(largest, sizes[static_cast<size_t>(i)].height());
        }
        // Showing or hiding a scroll bar resizes the viewport; settle the ranges on its size.
        for (int pass = 0; pass < 3; ++pass) {
            // One bar can bring the other: a row 1000 wide exactly fits a 1000 pixel view until a
            // vertical bar of 15 narrows it to 985, and the next pass gives the horizontal range
            // 15. The loop ends once a pass leaves the size alone, or after three.
            const QSize before = viewport()->size();
            horizontalScrollBar()->setRange(0, std::max(0, sum - before.width()));
            horizontalScrollBar()->setPageStep(std::max(1, before.width()));
            verticalScrollBar()->setRange(0, std::max(0, largest - before.height()));
            verticalScrollBar()->setPageStep(std::max(1, before.height()));
            if (viewport()->size() == before) break;
        }
        const QSize client = viewport()->size();
        int left, top;
        // A row narrower than the view is centred: 600 in 1000 starts at 200. Otherwise the scroll
        // value becomes a negative offset, so scrolling right moves the boxes left. The height
        // below works the same way.
        if (sum < client.width()) {
            horizontalScrollBar()->setValue(0);
            left = (client.width() - sum) / 2;
        } else {
            left = -horizontalScrollBar()->value();
        }
        if (largest < client.height()) {
            verticalScrollBar()->setValue(0);
            top = (client.height() - largest) / 2;
        } else {
            top = -verticalScrollBar()->value();
        }
        for (int i = 0; i < FVisibleBoxes; ++i) {
            TVQPreviewBox* box = FBoxes[static_cast<size_t>(i)];
            const QSize size = sizes[static_cast<size_t>(i)];
            // A box that comes to show another page forgets the selection made on the old one.
            if (box->GetSelectedIndex() < 0) box->ClearSelection();
            // Pages of different heights are centred on the tallest: beside one of 900, a box of
            // 700 starts 100 lower.
            box->setGeometry(left, top + (largest - size.height()) / 2, size.width(),
                             size.height());
            left += size.width();
        }
    }
    // Turning to a page of the same size leaves the geometry as it was, and Qt would not repaint
    // the boxes for that alone.
    RepaintBoxes();
    if (OnChangeView) OnChangeView(this);
}

void TVQPreview::RepaintBoxes() {
    for (int i = 0; i < FVisibleBoxes; ++i)
        FBoxes[static_cast<size_t>(i)]->update();
}

QRect TVQPreview::VisiblePart(const TVQPreviewBox& ABox) const {
    // The viewport is moved into the box's coordinates and cut to the box. For a box at (-100,
    // -300) the visible part starts at (100, 300); a box wholly outside gives an empty rectangle.
    return QRect(QPoint(0, 0), viewport()->size()).translated(-ABox.pos()) & ABox.rect();
}

void TVQPreview::resizeEvent(QResizeEvent* AEvent) {
    QAbstractScrollArea::resizeEvent(AEvent);
    RealignBoxes();
}

// The distances are not used: the layout reads the scroll bar values and places the boxes from
// them.
void TVQPreview::scrollContentsBy(int, int) {
    RealignBoxes();
}

// Navigation.

void TVQPreview::FirstPage() {
    if (GetPageCount() == 0) return;
    SetPageIndex(0);
}

void TVQPreview::LastPage() {
    if (GetPageCount() == 0) return;
    // Fills every box where it can: of 10 pages with three boxes, index 7 shows the last three.
    SetPageIndex(std::max(0, GetPageCount() - FVisibleBoxes));
}

void TVQPreview::NextPage() {
    if (GetPageCount() == 0) return;
    // Stops at the last page itself, not at the last full row: from index 7 of 10 pages with three
    // boxes it goes to 9.
    SetPageIndex(std::min(GetPageCount() - 1, FPageIndex + FVisibleBoxes));
}

void TVQPreview::PriorPage() {
    if (GetPageCount() == 0) return;
    // From index 2 with three boxes this gives 0, not -1, which SetPageIndex would refuse.
    SetPageIndex(std::max(0, FPageIndex - FVisibleBoxes));
}

// Scrolling.

void TVQPreview::PageTop() {
    verticalScrollBar()->setValue(0);
}
void TVQPreview::PageBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
void TVQPreview::PageLeft() {
    horizontalScrollBar()->setValue(0);
}
void TVQPreview::PageRight() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}
void TVQPreview::HalfPageUp() {
    // The step is the viewport's full height: in a view 600 high, 900 becomes 300. The other three
    // HalfPage methods likewise move by a full height or width.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - viewport()->height());
}
void TVQPreview::HalfPageDown() {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + viewport()->height());
}
void TVQPreview::HalfPageLeft() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - viewport()->width());
}
void TVQPreview::HalfPageRight() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + viewport()->width());
}
void TVQPreview::ScrollUp() {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - ScrollStep);
}
void TVQPreview::ScrollDown() {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + ScrollStep);
}
void TVQPreview::ScrollLeft() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - ScrollStep);
}
void TVQPreview::ScrollRight() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + ScrollStep);
}

void TVQPreview::ScrollIntoView(const TVQPreviewBox& ABox, const QRect& ARect) {
    // Taken before a scroll bar moves, because moving one lays the boxes out again and changes
    // ABox's position.
    const QRect inViewport = ARect.translated(ABox.pos());
    const QRect client(QPoint(0, 0), viewport()->size());
    if (client.contains(inViewport)) return;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // An axis is scrolled only when the rectangle sticks out on it, and then its centre is brought
    // to the view's centre: from 900 to 400 adds 500 to the scroll value.
    if (inViewport.left() < 0 || inViewport.right() > client.right())
        h->setValue(h->value() + inViewport.center().x() - client.center().x());
    if (inViewport.top() < 0 || inViewport.bottom() > client.bottom())
        v->setValue(v->value() + inViewport.center().y() - client.center().y());
}

// Zoom.

QSize TVQPreview::ClientSize() const {
    // Does not depend on whether scroll bars are showing now, so a fit gives the same result at
    // any current zoom.
    return maximumViewportSize();
}

double TVQPreview::GetZoomFactorFullPage() const {
    if (FPages == nullptr) return 100;
    const QSize c = ClientSize();
    const QSize page = PageSize();
    // The 700 takes 7 pixels off the view, scaled by 100 like the percentage. A view of 807 x 607
    // and a page of 1000 x 1200 give 80 and 50; the smaller, 50, lets both sides fit.
    return FitPercent(std::min((c.width() * 100.0 - 700) / page.width(),
                               (c.height() * 100.0 - 700) / page.height()));
}

double TVQPreview::GetZoomFactorFullWidth() const {
    if (FPages == nullptr) return 100;
    const QSize c = ClientSize();
    const QSize page = PageSize();
    const double ow = page.width();
    double zoom = (c.width() * 100.0 - 700) / ow;
    // A page taller than the view at that width brings the vertical scroll bar, which takes
    // its width from the view.
    if (page.height() * zoom / 100 + TVQPreviewBox::Padding > c.height()) {
        // With a view of 807 x 607 and a page of 1000 x 1200 the first zoom is 80, which makes the
        // page 960 high. A bar of 15 then leaves 792, so the zoom becomes 78.5 and is rounded down
        // to 78.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        zoom = ((c.width() - bar) * 100.0 - 700) / ow;
    }
    return FitPercent(zoom);
}

double TVQPreview::GetZoomFactorMultiplePages() const {
    if (FPages == nullptr) return 100;
    const QSize c = ClientSize();
    // Every box carries its own frame and shadow, so each takes its share less its padding.
    const double share = static_cast<double>(c.width()) / BoxCount - TVQPreviewBox::Padding;
    // The width is limited by one box's share, but the height by the whole view, since the boxes
    // stand in a single row.
    const QSize page = PageSize();
    return FitPercent(
        std::min(share * 100.0 / page.width(), (c.height() * 100.0 - 700) / page.height()));
}

void TVQPreview::ZoomFullPage() {
    SetMultipleMode(false);
    // A fit below MinZoomFactor is refused by SetZoomFactor, and the former zoom then stays. The
    // two methods below share this.
    SetZoomFactor(GetZoomFactorFullPage());
}

void TVQPreview::ZoomFullWidth() {
    SetMultipleMode(false);
    SetZoomFactor(GetZoomFactorFullWidth());
}

void TVQPreview::ZoomMultiplePages() {
    SetMultipleMode(true);
    SetZoomFactor(GetZoomFactorMultiplePages());
}

void TVQPreview::ZoomPage(int AIndex) {
    // SetPageIndex ignores an index without a page, but the zoom is toggled all the same.
    if (AIndex != FPageIndex) SetPageIndex(AIndex);
    if (GetMultipleMode())
        ZoomFullWidth();
    else
        ZoomMultiplePages();
}

void TVQPreview::CancelEdit() {
    // Unlike SetEditing(false), this leaves the selection mode on.
    for (int i = 0; i < FVisibleBoxes; ++i)
        FBoxes[static_cast<size_t>(i)]->ClearSelection();
    RepaintBoxes();
}

// Keys and wheel.

bool TVQPreview::ExecuteKey(int AKey, bool ACtrl) {
    // A known key answers true even when nothing can move, for example at the last page, so
    // keyPressEvent does not pass it on to the base class.
    switch (AKey) {
    case Qt::Key_PageUp:
        ACtrl ? PageTop() : PriorPage();
        return true;
    case Qt::Key_PageDown:
        ACtrl ? PageBottom() : NextPage();
        return true;
    case Qt::Key_Home:
        ACtrl ? FirstPage() : PageLeft();
        return true;
    case Qt::Key_End:
        ACtrl ? LastPage() : PageRight();
        return true;
    case Qt::Key_Left:
        ACtrl ? HalfPageLeft() : ScrollLeft();
        return true;
    case Qt::Key_Up:
        ACtrl ? HalfPageUp() : ScrollUp();
        return true;
    case Qt::Key_Right:
        ACtrl ? HalfPageRight() : ScrollRight();
        return true;
    case Qt::Key_Down:
        ACtrl ? HalfPageDown() : ScrollDown();
        return true;
    default:
        return false;
    }
}

void TVQPreview::keyPressEvent(QKeyEvent* AEvent) {
    if (ExecuteKey(AEvent->key(), AEvent->modifiers().testFlag(Qt::ControlModifier)))
        AEvent->accept();
    else
        QAbstractScrollArea::keyPressEvent(AEvent);
}

// The wheel scrolls; past the end of a page it turns to the next or prior one, so the wheel
// alone reads a report through. With Ctrl it zooms.
void TVQPreview::wheelEvent(QWheelEvent* AEvent) {
    const int delta = AEvent->angleDelta().y();
    // A purely horizontal movement has no vertical part and is left to the base class.
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(AEvent);
        return;
    }
    AEvent->accept();
    // Qt reports 120 for one notch of a common wheel; finer devices send less, so 60 counts as
    // half a notch.
    const double notches = delta / 120.0;
    if (AEvent->modifiers().testFlag(Qt::ControlModifier)) {
        // SetZoomFactor would refuse a value below the minimum: from 15, one notch down gives 5,
        // which is raised to 10 here.
        SetZoomFactor(std::max(MinZoomFactor, FZoomFactor + notches * WheelZoomStep));
        return;
    }
    QScrollBar* v = verticalScrollBar();
    // A page that fits the view has an empty scroll range, so its value is at both ends and each
    // wheel event tries to turn the page.
    if (delta < 0 && v->value() >= v->maximum()) {
        const int before = FPageIndex;
        NextPage();
        // At the last page the index does not change, and the view must stay at the bottom instead
        // of jumping to the top.
        if (FPageIndex != before) PageTop();
    } else if (delta > 0 && v->value() <= v->minimum()) {
        const int before = FPageIndex;
        PriorPage();
        // SetPageIndex has put the prior page at its top; reading upwards goes on from its bottom.
        if (FPageIndex != before) PageBottom();
    } else {
        // Turning the wheel down gives a negative delta and must raise the value: -120 adds 40 and
        // -15 adds 5.
        v->setValue(v->value() - static_cast<int>(std::lround(notches * WheelStep)));
    }
}

} // namespace vq
