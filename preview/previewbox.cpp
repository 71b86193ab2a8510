// A page box of the preview: painting through the page playback of the PNG conversion,
// selection handles, the outline of the last match, and the mouse.
#include "kolvex/preview/previewbox.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/pagerender_p.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/preview/preview.h"
#include "kolvex/utils/internal/rounding.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vq {

namespace {

// Draws one page of a preview and turns mouse input on it into selection, zoom and menu requests.
// Page index, zoom and last match live in the preview; a box adds its own index to the preview's
// page index and reads the rest when it paints or is clicked. paintEvent calls PaintPage, which
// reuses a cached image while it still fits, and then lays the handles and the search outline over
// it. ObjectRect scales page units to box pixels and ObjectAt scales back, so the two must keep
// using the same factors.
const QColor FrameColor(0, 0, 0);
const QColor NoPageColor(0x80, 0x80, 0x80);
const QColor ShadowColor(0x80, 0x80, 0x80);
const QColor LonelyHandleColor(0, 0, 0);
const QColor GroupHandleColor(0xC0, 0xC0, 0xC0);
constexpr int HandleSize = 6;
constexpr int FoundMargin = 3;
constexpr int FoundPenWidth = 3;
// A page image up to this many pixels is rendered whole (an A4 page at about 250 %); a larger
// one only around what the viewport shows.
constexpr int64_t WholeRenderPixels = int64_t(6) << 20;

// ObjectAt skips these records; otherwise a small clip rectangle would win the smallest-area test
// over the object drawn inside it.
bool IsClipRecord(const TVQGraphicObject& AObject) {
    return AObject.Kind() == gkSetClipRect || AObject.Kind() == gkResetClipRect;
}

} // namespace

TVQPreviewBox::TVQPreviewBox(TVQPreview& APreview, int AIndex, QWidget* AParent)
    : QWidget(AParent), FPreview(APreview), FIndex(AIndex) {
    // Qt then leaves out its own background erase, so paintEvent has to fill the whole box itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The box never takes the focus; mousePressEvent hands it to the preview instead.
    setFocusPolicy(Qt::NoFocus);
}

int TVQPreviewBox::GetPageIndex() const {
    // With the preview at page 3, the box of index 2 shows page 5; if there are only 5 pages,
    // index 5 is past the end and the result is -1.
    const int index = FPreview.GetPageIndex() + FIndex;
    if (FPreview.GetPageIndex() < 0 || index >= FPreview.GetPageCount()) return -1;
    return index;
}

std::shared_ptr<TVQGraphicSurface> TVQPreviewBox::GetPage() const {
    // Passes -1 on when the box shows no page, so callers have to test the pointer.
    return FPreview.PageAt(GetPageIndex());
}

QRect TVQPreviewBox::PageRect() const {
    // Starts behind the frame at (1, 1) and is 7 pixels smaller than the box each way, which
    // leaves the far frame edge and the shadow outside.
    return QRect(FrameWidth, FrameWidth, width() - Padding, height() - Padding);
}

QRect TVQPreviewBox::ObjectRect(const TVQGraphicSurface& APage, int AObjectIndex) const {
    const QRect area = PageRect();
    // A page with a zero extent gets the factor 1, which avoids a division by zero.
    const double xf = APage.GetWidth() != 0 ? double(area.width()) / APage.GetWidth() : 1.0;
    const double yf = APage.GetHeight() != 0 ? double(area.height()) / APage.GetHeight() : 1.0;
    const TVQMetaRect& b = APage.ObjectAt(AObjectIndex)->GetBoundsRect();
    const int left = area.left() + RoundToInt32(b.Left * xf);
    const int top = area.top() + RoundToInt32(b.Top * yf);
    const int right = area.left() + RoundToInt32(b.Right * xf);
    const int bottom = area.top() + RoundToInt32(b.Bottom * yf);
    // A QRect built from two points includes both, while the scaled right and bottom are
    // exclusive, hence the -1. Bounds 10 to 20 at factor 2 give left 21 and right 41, so the
    // rectangle covers pixels 21 to 40, 20 wide.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int TVQPreviewBox::ObjectAt(int AX, int AY) const {
    const auto page = GetPage();
    if (!page) return -1;
    const QRect area = PageRect();
    const double xf = page->GetWidth() != 0 ? double(area.width()) / page->GetWidth() : 1.0;
    const double yf = page->GetHeight() != 0 ? double(area.height()) / page->GetHeight() : 1.0;
    // The point goes back to page units, so the comparison runs on unscaled bounds and no object
    // needs to be scaled.
    const int32_t x = RoundToInt32((AX - area.left()) / xf);
    const int32_t y = RoundToInt32((AY - area.top()) / yf);
    int best = -1;
    int64_t bestArea = 0;
    for (int i = 0; i < page->GetObjectCount(); ++i) {
        const TVQGraphicObject& object = *page->ObjectAt(i);
        if (IsClipRecord(object)) continue;
        const TVQMetaRect& b = object.GetBoundsRect();
        // Bounds may have left and right or top and bottom swapped, so both orders are accepted.
        if (x < std::min(b.Left, b.Right) || x > std::max(b.Left, b.Right) ||
            y < std::min(b.Top, b.Bottom) || y > std::max(b.Top, b.Bottom))
            continue;
        // Widened to 64 bits before subtracting, since the product of two 32-bit extents can
        // exceed 32 bits.
        const int64_t size =
            std::abs(int64_t(b.Right) - b.Left) * std::abs(int64_t(b.Bottom) - b.Top);
        // The strict comparison keeps the earlier object when two areas are equal.
        if (best < 0 || size < bestArea) {
            best = i;
            bestArea = size;
        }
    }
    return best;
}

int TVQPreviewBox::GetSelectedIndex() const {
    const int page = GetPageIndex();
    // A selection made on another page stays stored but reads as -1 until the box shows that page
    // again.
    return page >= 0 && page == FSelectedPage ? FSelectedObject : -1;
}

void TVQPreviewBox::SetSelectedIndex(int AObjectIndex) {
    if (AObjectIndex < 0) {
        ClearSelection();
        return;
    }
    FSelectedPage = GetPageIndex();
    // No upper bound is checked here; PaintHandles tests the index against the page's object count
    // before using it.
    FSelectedObject = FSelectedPage >= 0 ? AObjectIndex : -1;
}

void TVQPreviewBox::ClearSelection() {
    FSelectedPage = -1;
    FSelectedObject = -1;
}

void TVQPreviewBox::Invalidate() {
    // The null image alone forces PaintPage to render again; no repaint is requested here.
    FImage = QImage();
    FImagePart = QRect();
    FImagePage = -1;
}

QRect TVQPreviewBox::RenderPart(const QSize& AFullSize, const QRect& AWanted) const {
    // Works in page pixels with the origin at the page's corner, not the box's.
    const QRect whole(QPoint(0, 0), AFullSize);
    if (int64_t(AFullSize.width()) * AFullSize.height() <= WholeRenderPixels) return whole;
    // What the viewport shows, with half a viewport around it for the next scroll steps.
    const QRect shown = FPreview.VisiblePart(*this).translated(-PageRect().topLeft());
    const int mx = FPreview.viewport()->width() / 2, my = FPreview.viewport()->height() / 2;
    // Uniting with AWanted makes sure the area about to be drawn is part of the image, even where
    // the visible part does not cover it; the intersection keeps the margin from reaching past the
    // page.
    return (shown.adjusted(-mx, -my, mx, my) | AWanted) & whole;
}

void TVQPreviewBox::PaintPage(QPainter& APainter, TVQGraphicSurface& APage, const QRect& AArea) {
    const QRect area = PageRect();
    // Only the exposed part of the page counts, so a paint event that touches just the frame or
    // shadow renders nothing.
    const QRect wanted = (AArea & area).translated(-area.topLeft());
    if (wanted.isEmpty()) return;
    const double dpi = FPreview.Dpi();
    const int page = GetPageIndex();
    // The generation catches changed pages under an unchanged index and zoom. The containment test
    // matters for large pages, where the image holds just a part and scrolling can leave it.
    if (FImage.isNull() || FImagePage != page || FImageZoom != FPreview.GetZoomFactor() ||
        FImageGeneration != FPreview.Generation() || !FImagePart.contains(wanted)) {
        const QRect part = RenderPart(RenderedPageSize(APage, dpi), wanted);
        FImage = RenderPagePart(APage, dpi, part);
        FImagePart = part;
        FImagePage = page;
        FImageZoom = FPreview.GetZoomFactor();
        FImageGeneration = FPreview.Generation();
    }
    // Source and target differ in origin: the target is in box pixels, the source is counted from
    // the corner of the rendered part.
    APainter.drawImage(wanted.topLeft() + area.topLeft(), FImage,
                       wanted.translated(-FImagePart.topLeft()));
}

void TVQPreviewBox::PaintHandles(QPainter& APainter, TVQGraphicSurface& APage) {
    const int selected = GetSelectedIndex();
    if (selected < 0 || selected >= APage.GetObjectCount()) return;
    const int32_t group = APage.ObjectAt(selected)->GetGroupId();
    // Group 0 means no handles at all; other objects are marked together with all members of their
    // group.
    if (group == 0) return;
    std::vector<int> members;
    for (int i = 0; i < APage.GetObjectCount(); ++i)
        if (APage.ObjectAt(i)->GetGroupId() == group) members.push_back(i);
    const QColor fill = members.size() < 2 ? LonelyHandleColor : GroupHandleColor;
    for (const int i : members) {
        const QRect r = ObjectRect(APage, i);
        // Three positions per axis: near edge, middle and the first pixel past the far edge. For
        // pixels 10 to 19 they are 10, 15 and 20, and the handle at 10 covers 7 to 12.
        const int xs[3] = {r.left(), (r.left() + r.right() + 1) / 2, r.right() + 1};
        const int ys[3] = {r.top(), (r.top() + r.bottom() + 1) / 2, r.bottom() + 1};
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi) {
                // The centre is left out, which makes eight handles per object.
                if (xi == 1 && yi == 1) continue;
                const QRect handle(xs[xi] - HandleSize / 2, ys[yi] - HandleSize / 2, HandleSize,
                                   HandleSize);
                APainter.fillRect(handle, Qt::white);
                // The fill is one pixel smaller on each side, so a white rim keeps the handle
                // visible on dark content.
                APainter.fillRect(handle.adjusted(1, 1, -1, -1), fill);
            }
    }
}

// Exclusive-or, so the outline shows on any colour and the page under it stays readable.
void TVQPreviewBox::PaintFoundObject(QPainter& APainter, TVQGraphicSurface& APage) {
    const TVQPreviewLastFind& found = FPreview.GetLastFind();
    if (!found.Found || found.PageIndex != GetPageIndex() || found.ObjectIndex < 0 ||
        found.ObjectIndex >= APage.GetObjectCount())
        return;
    const QRect r = ObjectRect(APage, found.ObjectIndex)
                        .adjusted(-FoundMargin, -FoundMargin, FoundMargin, FoundMargin);
    // Four bands that do not overlap, so no pixel is inverted twice.
    const int half = FoundPenWidth / 2;
    // With half = 1 the outline runs from one pixel outside r to one pixel inside. If r starts at
    // 10, outer starts at 9 and inner at 12, which gives a band of three pixels, 9 to 11.
    const QRect outer = r.adjusted(-half, -half, half, half);
    const QRect inner = r.adjusted(half + 1, half + 1, -half - 1, -half - 1);
    APainter.save();
    // White as the source inverts the colour beneath; a second pass over the same pixel would
    // bring the old colour back.
    APainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    APainter.fillRect(QRect(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()),
                      Qt::white);
    APainter.fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()),
                      Qt::white);
    APainter.fillRect(
        QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
        Qt::white);
    APainter.fillRect(
        QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())),
        Qt::white);
    APainter.restore();
}

void TVQPreviewBox::paintEvent(QPaintEvent* AEvent) {
    QPainter painter(this);
    // The corners the shadow leaves free show the preview's background.
    painter.fillRect(rect(), FPreview.viewport()->palette().color(QPalette::Window));
    // The frame leaves 5 pixels at the right and bottom for the shadow; a box too small for that
    // stops after the background.
    const QRect frame(0, 0, width() - ShadowWidth, height() - ShadowWidth);
    if (frame.width() <= 0 || frame.height() <= 0) return;
    std::shared_ptr<TVQGraphicSurface> page = GetPage();
    painter.setPen(Qt::NoPen);
    painter.fillRect(frame, FrameColor);
    const QRect inside = frame.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    painter.fillRect(inside, page ? QColor(Qt::white) : NoPageColor);
    if (page) {
        try {
            PaintPage(painter, *page, AEvent->rect());
        } catch (const Exception&) {
            // A page that cannot be rendered stays white; painting must not throw.
            Invalidate();
        }
    } else {
        painter.setPen(QPen(FrameColor, 1));
        painter.drawLine(inside.topLeft(), inside.bottomRight());
        painter.drawLine(inside.topRight(), inside.bottomLeft());
    }
    painter.fillRect(QRect(QPoint(frame.right() + 1, frame.top() + ShadowWidth),
                           QPoint(frame.right() + ShadowWidth, frame.bottom() + ShadowWidth)),
                     ShadowColor);
    painter.fillRect(QRect(QPoint(frame.left() + ShadowWidth, frame.bottom() + 1),
                           QPoint(frame.right(), frame.bottom() + ShadowWidth)),
                     ShadowColor);
    if (page) {
        // Handles and outline come last because they may reach over the page's edge onto frame and
        // shadow.
        PaintHandles(painter, *page);
        PaintFoundObject(painter, *page);
    }
}

void TVQPreviewBox::mousePressEvent(QMouseEvent* AEvent) {
    FPreview.setFocus(Qt::MouseFocusReason);
    if (AEvent->button() != Qt::LeftButton || !FPreview.GetEditing()) {
        QWidget::mousePressEvent(AEvent);
        return;
    }
    const QPoint at = AEvent->position().toPoint();
    const int hit = ObjectAt(at.x(), at.y());
    // A click on empty space gives -1 and so clears the selection; a click on the object already
    // selected causes no repaint.
    if (hit != GetSelectedIndex()) {
        SetSelectedIndex(hit);
        update();
    }
    AEvent->accept();
}

void TVQPreviewBox::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    const int page = GetPageIndex();
    if (AEvent->button() == Qt::LeftButton && page >= 0) {
        FPreview.ZoomPage(page);
        AEvent->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(AEvent);
}

void TVQPreviewBox::contextMenuEvent(QContextMenuEvent* AEvent) {
    // The preview keeps this box as the target, so the menu's copy actions know which page is
    // meant.
    FPreview.ShowPopup(*this, AEvent->globalPos());
    AEvent->accept();
}

} // namespace vq
