// The context menu of the boxes: a page to the clipboard as an image or as a vector picture.
#include "kolvex/preview/preview.h"
#include "kolvex/preview/preview_p.h"

#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/pagerender_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tempfiles.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace vq {

// What a vector copy of a page puts on the clipboard.
constexpr const char* PageVectorMimeType = "application/pdf";

void BuildPreviewPopup(TVQPreview& APreview, QMenu*& APopup, QAction*& ACopyImage,
                       QAction*& ACopyVector) {
    APopup = new QMenu(&APreview);
    ACopyImage = APopup->addAction(QString::fromStdString(LocaleStrings.LS_CopyAsImageStr));
    ACopyVector = APopup->addAction(QString::fromStdString(LocaleStrings.LS_CopyStr));
    // A failed copy is told through the message service; nothing may leave a Qt slot.
    auto copy = [&APreview](void (TVQPreview::*ACopy)(TVQPreviewBox&)) {
        return [&APreview, ACopy] {
            TVQPreviewBox* box = APreview.GetPopupBox();
            if (box == nullptr) return;
            try {
                (APreview.*ACopy)(*box);
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                ShowMessage(e.Message());
            }
        };
    };
    QObject::connect(ACopyImage, &QAction::triggered, &APreview, copy(&TVQPreview::CopyPageBMP));
    QObject::connect(ACopyVector, &QAction::triggered, &APreview, copy(&TVQPreview::CopyPageWMF));
}

void TVQPreview::ShowPopup(TVQPreviewBox& ABox, const QPoint& AGlobalPos) {
    FPopupBox = &ABox;
    // Not exec(): the menu never blocks the caller.
    FPopup->popup(AGlobalPos);
}

void TVQPreview::CopyPageBMP(TVQPreviewBox& ABox) {
    const auto page = ABox.GetPage();
    if (!page) return;
    QGuiApplication::clipboard()->setImage(RenderPage(*page, 96));
}

// The platform has no metafile, so the vector form is the page written by our PDF filter.
void TVQPreview::CopyPageWMF(TVQPreviewBox& ABox) {
    const int index = ABox.GetPageIndex();
    if (index < 0 || FPages == nullptr) return;
    const std::string fileName = GetTempFileName();
    RegisterTempFile(fileName);
    struct Remove {
        const std::string& Name;
        ~Remove() {
            DeleteFile(Name);
            UnregisterTempFile(Name);
        }
    } remove{fileName};
    {
        TVQPDFFilter filter;
        filter.SetShowProgress(false);
        filter.SetFileName(fileName);
        filter.FilterPages(FPages, index + 1, index + 1, std::string(), FilterAllPages);
    }
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly)) return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(PageVectorMimeType), file.readAll());
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace vq
