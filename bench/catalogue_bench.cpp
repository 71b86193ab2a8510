// A product catalogue through the report engine: a detail band per product with its photo (a
// JPEG of about 40 KB each, from an in-memory data set) and its name, or, with --logo, products
// without photos and the same logo in every page header. Prints the preparation and PDF export
// times, the page store's and the PDF file's sizes and the peak memory.
//
//   catalogue_bench [--products N] [--logo]
#include "kolvex/data/memorydataset.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/stream.h"
#include "kolvex/report/image.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/tempfiles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <sys/resource.h>

namespace {

using namespace vq;
using Clock = std::chrono::steady_clock;

// The highest resident size the process has reached so far, not the current one. Linux gives
// ru_maxrss in KiB, so 204800 comes out as 200.
double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A noisy photo that JPEG cannot squeeze much: about 40 KB at quality 90.
std::string Photo(int width, int height) {
    // Red and green are ramps with noise of 0 to 39 added, wrapped at 256: at x = 100 with noise
    // 39, red is 339 & 255 = 83. Blue is pure noise.
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed repeats the same noise on every run, which keeps the photo's size comparable
    // between runs.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y,
                qRgb((x * 3 + random() % 40) & 255, (y * 2 + random() % 40) & 255, random() % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The photo made distinct per product by a comment segment after the start marker.
std::string PhotoOf(const std::string& photo, int id) {
    // Only the bytes differ between products; the pixels stay the same, so each photo costs the
    // same to decode.
    const std::string text = "product " + std::to_string(id);
    std::string comment = "\xFF\xFE";
    // The segment length is big-endian and counts its own two bytes but not the marker: "product
    // 7" has 9 characters, giving 11, stored as 00 0B.
    comment += static_cast<char>((text.size() + 2) >> 8);
    comment += static_cast<char>((text.size() + 2) & 255);
    comment += text;
    // The first two bytes are the JPEG start marker, which has to stay in front of the comment
    // segment.
    return photo.substr(0, 2) + comment + photo.substr(2);
}

// Creates a control with form as its owner and places it in parent, with bounds relative to that
// parent. The caller keeps only a plain pointer and does not delete it.
template <class T> T* Add(TComponent& form, TControl& parent, TRect bounds) {
    auto* c = new T(&form);
    c->SetParent(&parent);
    c->SetBoundsRect(bounds);
    return c;
}

} // namespace

int main(int argc, char** argv) {
    long products = 10000;
    bool logo = false;
    // Unknown arguments are ignored, as is --products without a number after it. A value that is
    // not a number becomes 0 through atol, which leaves the data set empty.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--products") == 0 && i + 1 < argc)
            products = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--logo") == 0)
            logo = true;
    try {
        EnsureApplication();
        TComponent form;
        auto* data = new TVQMemoryDataSet(&form);
        data->DefineField("name", ftString, 40);
        data->DefineField("photo", ftGraphic);
        // Encoded once and reused: as the base of each product's photo, or as the logo in the
        // header.
        const std::string photo = Photo(290, 218);
        // With --logo the photo field stays null, so the records carry only names and the run
        // measures the repeated header picture.
        for (long id = 1; id <= products; ++id)
            data->AppendRecord(
                {Variant("Product " + std::to_string(id)),
                 logo ? Variant::Null() : Variant(PhotoOf(photo, static_cast<int>(id)))});
        data->Open();
        auto* source = new TDataSource(&form);
        source->SetDataSet(data);
        auto* report = new TVQReport(&form);
        report->SetName("Catalogue");
        report->SetShowProgress(false);
        report->SetDataSource(source);

        auto* header = new TVQBand(&form);
        header->SetBandType(btHeader);
        header->SetParent(report);
        // The 70 pixels leave room for the logo, which is 60 high. Without it the header is an
        // empty strip of 20.
        header->SetHeight(logo ? 70 : 20);
        if (logo) {
            auto* image = Add<TVQImage>(form, *header, Rect(0, 0, 240, 60));
            TPicture picture;
            TMemoryStream m(std::vector<uint8_t>(photo.begin(), photo.end()));
            picture.LoadFromStream(m);
            image->SetPicture(picture);
            image->SetScaled(true);
        }
        auto* detail = new TVQBand(&form);
        detail->SetBandType(btDetail);
        detail->SetParent(report);
        // The height follows the tallest cell: the photo's bottom edge is at 100, the name's at
        // 20. A change to either rectangle below needs a matching change here.
        detail->SetHeight(logo ? 20 : 100);
        // Starts at 140 to clear the photo, whose right edge is at 128. The position is the same
        // with --logo, where that space stays empty.
        auto* name = Add<TVQDBText>(form, *detail, Rect(140, 4, 500, 20));
        name->SetDataSource(source);
        name->SetDataField("name");
        if (!logo) {
            auto* image = Add<TVQDBImage>(form, *detail, Rect(0, 4, 128, 100));
            image->SetDataSource(source);
            image->SetDataField("photo");
            image->SetScaled(true);
        }

        // Timing starts only now, so making the photos, filling the data set and laying out the
        // bands are not counted as preparation.
        const auto started = Clock::now();
        // A false answer ends the program with exit code 1 and no message; only exceptions are
        // reported on stderr.
        if (!report->Prepare()) return 1;
        const double prepare = Seconds(started);
        TVQGraphicStorage& store = report->Master().GetPages();
        const std::string out = GetTempFileName();
        RegisterTempFile(out);
        // Taken before the filter is constructed, so its setup counts towards the PDF time as well
        // as the export.
        const auto exporting = Clock::now();
        TVQPDFFilter filter;
        filter.SetShowProgress(false);
        filter.SetFileName(out);
        filter.FilterPages(&store);
        const double pdf = Seconds(exporting);
        // Opened only to read the finished file's size, after the PDF time has been taken.
        TFileStream f(out, fmOpenRead | fmShareDenyNone);
        // The photo size is that of the base JPEG, without the few bytes of comment that each
        // product's copy adds.
        std::printf("products %ld (%s): %d pages, photo %zu bytes\n", products,
                    logo ? "one logo per page" : "a photo each", store.GetPageCount(),
                    photo.size());
        // Store and PDF sizes are in units of a million bytes, the peak in MiB. The peak covers
        // the whole process, including the in-memory data set: 10000 photos of about 40 KB are
        // some 400 MB before the report even starts.
        std::printf("prepare %.2f s, PDF %.2f s, store %.1f MB, PDF %.1f MB, peak %.0f MiB\n",
                    prepare, pdf, static_cast<double>(store.GetSwapFileSize()) / 1e6,
                    static_cast<double>(f.GetSize()) / 1e6, PeakMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogue_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
