// JPEG pictures in page stores: recorded with their file bytes, read back as JPEG pictures, and
// written into every version of the prepared-report file as the bitmaps those versions describe.
#include "storage_test_util.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vq {
namespace {

using storetest::TempDirScope;

// A 40 x 20 JPEG file: red left half, blue right half.
std::string JpegFile() {
    TBitmap b(40, 20);
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect(Rect(0, 0, 20, 20));
    b.Canvas().Brush().SetColor(clBlue);
    b.Canvas().FillRect(Rect(20, 0, 40, 20));
    TJPEGImage jpeg;
    jpeg.Assign(b);
    TMemoryStream m;
    jpeg.SaveToStream(m);
    return m.AsString();
}

std::unique_ptr<TGraphic> LoadJpeg(const std::string& file) {
    TMemoryStream m(std::vector<uint8_t>(file.begin(), file.end()));
    return TPicture::LoadGraphic(m);
}

const TVQImageObject& OnlyImage(const TVQGraphicSurface& page) {
    for (int i = 0; i < page.GetObjectCount(); ++i)
        if (auto* image = dynamic_cast<const TVQImageObject*>(page.GetObjects(i))) return *image;
    throw std::runtime_error("no image on the page");
}

TEST(JpegImages, RecordedWithTheirFileAndWrittenAsBitmapsIntoEveryFileVersion) {
    TempDirScope temp;
    const std::string file = JpegFile();
    const auto jpeg = LoadJpeg(file);
    ASSERT_NE(dynamic_cast<const TJPEGImage*>(jpeg.get()), nullptr);

    TVQGraphicStorage store;
    for (int page = 0; page < 2; ++page) {
        auto surface = std::make_shared<TVQGraphicSurface>();
        surface->SetWidth(200);
        surface->SetHeight(100);
        surface->StretchDraw(Rect(10, 10, 90, 50), jpeg.get());
        surface->TextOut(0, 60, "page");
        store.Add(surface);
    }
    // In the store: "JPG" and the file unchanged, read back as a JPEG picture.
    const std::shared_ptr<TVQGraphicSurface> stored = store.GetPages(1);
    const AnsiString& data = OnlyImage(*stored).GetData();
    EXPECT_EQ(data, "JPG" + file);
    EXPECT_FALSE(IsFileFormMetaGraphic(data));
    const auto back = FromMetaGraphic(data);
    ASSERT_NE(dynamic_cast<const TJPEGImage*>(back.get()), nullptr);
    EXPECT_EQ(back->ToImage(), jpeg->ToImage());

    const QImage pixels = jpeg->ToImage().convertToFormat(QImage::Format_RGB32);
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        store.SetFileVersion(version);
        TMemoryStream saved;
        store.SaveToStream(saved);
        saved.SetPosition(0);
        TVQGraphicStorage loaded;
        loaded.LoadFromStream(saved);
        ASSERT_EQ(loaded.GetPageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            const std::shared_ptr<TVQGraphicSurface> p = loaded.GetPages(page);
            const TVQImageObject& image = OnlyImage(*p);
            EXPECT_EQ(image.GetData().substr(0, 3), "BMP");
            const auto bitmap = FromMetaGraphic(image.GetData());
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->ToImage().convertToFormat(QImage::Format_RGB32), pixels);
            EXPECT_EQ(image.GetBoundsRect(), (TVQMetaRect{10, 10, 90, 50}));
        }
        // The rest of the page is written as it was stored.
        EXPECT_EQ(storetest::DescribePage(*loaded.GetPages(0)).back(),
                  storetest::DescribePage(*store.GetPages(0)).back());
    }
}

} // namespace
} // namespace vq
