// TVQPreviewBox: one page of a preview control, drawn with its frame and shadow, with the object
// picked in selection mode and the match of the last search outlined.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace vq {

class TVQGraphicSurface;
class TVQPreview;

class TVQPreviewBox : public QWidget {
public:
    // The frame takes one pixel on each side of the page, the shadow five at the right and the
    // bottom: a box is its zoomed page plus 7 pixels each way.
    static constexpr int FrameWidth = 1;
    static constexpr int ShadowWidth = 5;
    static constexpr int Padding = 2 * FrameWidth + ShadowWidth;

    TVQPreviewBox(TVQPreview& APreview, int AIndex, QWidget* AParent);

    TVQPreview& GetPreview() const { return FPreview; }
    // The box's place among the preview's boxes: it shows page PageIndex + Index.
    int GetIndex() const { return FIndex; }
    // The index of the page shown, or -1 when the box shows none.
    int GetPageIndex() const;
    // The page shown (shared with the store's cache), or none.
    std::shared_ptr<TVQGraphicSurface> GetPage() const;
    // The page's pixels inside the box.
    QRect PageRect() const;

    // The index of the object under (AX, AY) of the box: among the objects whose bounds hold the
    // point (edges included) the one of the smallest area, the first in drawing order on a tie;
    // clip records draw nothing and are never hit. -1 without a page or a hit.
    int ObjectAt(int AX, int AY) const;
    // The selected object's index on the shown page, or -1. The selection is kept as page and
    // object index, so the page cache may free and reload the page under it.
    int GetSelectedIndex() const;
    void SetSelectedIndex(int AObjectIndex);
    void ClearSelection();

    // The zoomed bounds of an object of the shown page, in box pixels.
    QRect ObjectRect(const TVQGraphicSurface& APage, int AObjectIndex) const;
    // Forgets the drawn page image (the pages or the zoom changed).
    void Invalidate();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    void PaintPage(QPainter& APainter, TVQGraphicSurface& APage, const QRect& AArea);
    void PaintHandles(QPainter& APainter, TVQGraphicSurface& APage);
    void PaintFoundObject(QPainter& APainter, TVQGraphicSurface& APage);
    // The part of the page to render when AWanted (page pixels) is to be drawn: the whole page
    // when it is small, else what the viewport shows of the box and a margin around it.
    QRect RenderPart(const QSize& AFullSize, const QRect& AWanted) const;

    TVQPreview& FPreview;
    int FIndex;
    int FSelectedPage = -1;
    int FSelectedObject = -1;
    // The last rendered part of the page, valid while page, zoom and the preview's pages stay.
    QImage FImage;
    QRect FImagePart;
    int FImagePage = -1;
    double FImageZoom = 0;
    uint64_t FImageGeneration = 0;
};

} // namespace vq
