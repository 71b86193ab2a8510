// Pieces of the preview control that its files share and its tests reach.
#pragma once

#include <QString>

class QAction;
class QMenu;

namespace vq {

class TVQPreview;

// The context menu of the boxes, its captions from the locale strings.
void BuildPreviewPopup(TVQPreview& APreview, QMenu*& APopup, QAction*& ACopyImage,
                       QAction*& ACopyVector);

// Whether AText holds ANeedle (both already upper-cased when the case does not matter); with
// AWholeWords only an occurrence with no letter or digit right before or after it counts.
bool TextHolds(const QString& AText, const QString& ANeedle, bool AWholeWords);

} // namespace vq
