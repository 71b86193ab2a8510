// Page stores and screen checks shared by the preview tests.
#pragma once

#include "kolvex/filters/filter.h"
#include "kolvex/metafile/pagerender_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/utils/consts.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace vq::test {

// The application, the declared version (no version message) and a message service that never
// blocks, also on a display where the built-in one would show boxes. Answers that service.
inline TRecordingMessageService& StartWindowTests() {
    EnsureApplication();
    static TRecordingMessageService* service = [] {
        SetVersion(VQVersionMajor, VQVersionMinor, std::string(VQVersionRelease));
        auto own = std::make_unique<TRecordingMessageService>();
        TRecordingMessageService* raw = own.get();
        SetMessageService(std::move(own));
        return raw;
    }();
    return *service;
}

// A4 at 96 pixels per inch.
constexpr int PageWidth = 794, PageHeight = 1123;

// What goes on each page: its title "Page N" comes first, then the texts asked for.
struct TPageTexts {
    std::vector<std::string> Texts;
};

// A store the test holds (released by its destructor), with pages of a frame (object 0), a
// title "Page N" (1), a shaded box (2) and the given texts one under the other (from 3 on).
class TTestStore {
public:
    explicit TTestStore(int APages, const std::vector<TPageTexts>& ATexts = {})
        : FStore(new TVQGraphicStorage()) {
        FStore->SetOrientation(1);
        FStore->SetPaperWidth(210);
        FStore->SetPaperHeight(297);
        for (int i = 0; i < APages; ++i) {
            auto page = std::make_shared<TVQGraphicSurface>();
            page->SetWidth(PageWidth);
            page->SetHeight(PageHeight);
            page->GetFont().SetName("Arial");
            page->GetFont().SetSize(14);
            page->Rectangle(40, 40, PageWidth - 40, PageHeight - 40);
            page->TextOut(60, 50, "Page " + std::to_string(i + 1));
            page->GetBrush().SetColor(0x00C0FFC0);
            page->FillRect(Rect(300, 100 + (i % 7) * 20, 500, 160 + (i % 7) * 20));
            page->GetFont().SetSize(10);
            if (static_cast<size_t>(i) < ATexts.size()) {
                int y = 200;
                for (const std::string& text : ATexts[static_cast<size_t>(i)].Texts) {
                    page->TextOut(80, y, text);
                    y += 24;
                }
            }
            FStore->Add(std::move(page));
        }
    }
    ~TTestStore() {
        if (FStore) FStore->Unlink(nullptr);
    }
    TTestStore(const TTestStore&) = delete;
    TTestStore& operator=(const TTestStore&) = delete;
    TVQGraphicStorage* operator->() const { return FStore; }
    TVQGraphicStorage* Get() const { return FStore; }
    // Gives up the test's hold: the store then lives as long as its other holders.
    TVQGraphicStorage* Release() {
        TVQGraphicStorage* s = FStore;
        FStore = nullptr;
        s->Unlink(nullptr);
        return s;
    }

private:
    TVQGraphicStorage* FStore;
};

// A print filter that notes the pages a run draws (numbers from 1), listed in the print dialog
// as "Counting"; it can cancel the run at its first page, as the progress window's button does.
class TCountingFilter : public TVQCustomPrintFilter {
public:
    TCountingFilter() {
        SetDisplayName("Counting");
        SetShowProgress(false);
    }
    std::vector<int> Drawn;
    bool CancelAtFirst = false;

protected:
    void InternalBeginDoc() override {}
    void InternalEndDoc() override {}
    void InternalNewPage() override {}
    void InternalDrawPage(TVQGraphicSurface& APage) override {
        Drawn.push_back(APage.GetPageIndex() + 1);
        if (CancelAtFirst) Cancel();
    }
};

// Pixels that differ between two images of the same size (compared as opaque RGB); -1 when
// the sizes differ.
inline long DifferentPixels(const QImage& A, const QImage& B) {
    if (A.size() != B.size()) return -1;
    const QImage a = A.convertToFormat(QImage::Format_RGB32);
    const QImage b = B.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF)) ++n;
    }
    return n;
}

// Where the tests put their screenshots: the build tree, never the sources.
inline std::string ScreenshotPath(const std::string& AName) {
    const QString dir =
        QStringLiteral(KOLVEX_BINARY_DIR "/test-screenshots/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return (dir + "/" + QString::fromStdString(AName)).toStdString();
}

} // namespace vq::test
