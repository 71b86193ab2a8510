// Measuring typical report cell texts: the per-font advance table (directly, through the face
// cache and through the canvas) against QFontMetricsF and summing QRawFont advances.
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/internal/fontface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Texts as the customer list prints them: names, cities, numbers, dates and codes.
const std::vector<std::string>& CellTexts() {
    // The function-local static is built on the first call, and later calls return the same
    // vector, so a benchmark that takes the reference before its loop times no string
    // construction. The bytes behind \xC3 are UTF-8: \xC3\xA9 is one accented letter. There are 16
    // texts, the longest 22 characters, and FaceLookupAlternatingFonts and QtRawFontAdvances below
    // depend on those two figures.
    static const std::vector<std::string> texts = {
        "Customer 10482",
        "Ernst Handel",
        "Graz",
        "8010",
        "1,234.56",
        "Lehmanns Marktstand",
        "Frankfurt a.M.",
        "2024-03-17",
        "17.03.2024",
        "-98.10",
        "S\xC3\xA3o Paulo",
        "Ren\xC3\xA9 Dupont",
        "CUST-004711",
        "0.00",
        "Wellington Importadora",
        "1,000,000.00",
    };
    return texts;
}

// Shared by the kolvex benchmarks here so that their figures compare; QtFont is its counterpart on
// the Qt side, and a change to one needs the same change to the other.
vq::TFont ReportFont() {
    vq::TFont f;
    f.SetName("Arial");
    f.SetSize(10);
    return f;
}

// The face is fetched once before the loop, so this times the width calculation alone. It is the
// baseline for FaceLookupAndWidth, which adds the lookup.
void FaceWidth(benchmark::State& state) {
    vq::EnsureApplication();
    const vq::TFontFace& face = vq::FontFace(ReportFont(), 96);
    const auto& texts = CellTexts();
    size_t i = 0;
    for (auto _ : state) {
        // DoNotOptimize makes the compiler treat the width as used; without it the call could be
        // dropped as dead code.
        benchmark::DoNotOptimize(face.Width(texts[i]));
        // Going round the list mixes short and long texts, so the time per item is an average over
        // the cells: after index 15 comes (15 + 1) % 16 = 0.
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FaceWidth);

// The same cells in Greek letters (UTF-8), as the Greek customer list prints them: every letter
// is looked up beyond the Windows-1252 table.
const std::vector<std::string>& GreekCellTexts() {
    // The first two literals have no comma between them and join into one text, so the list has
    // six entries. Two of them, the amount and the date, are plain ASCII.
    static const std::vector<std::string> texts = {
        "\xCE\x93\xCE\xB1\xCF\x81\xCE\xBA\xCE\xB9\xCE\xB1, "
        "\xCE\xA9\xCE\xB1\xCE\xBB\xCF\x84\xCE\xB5\xCF\x81",
        "\xCE\x94\xCF\x85\xCE\xB2\xCE\xBB\xCE\xB9\xCE\xBD",
        "\xCE\x99\xCF\x81\xCE\xB5\xCE\xBB\xCE\xB1\xCE\xBD\xCE\xB4",
        "805,154.79",
        "2004-12-24",
        "\xCE\x9C\xCE\xB1\xCE\xBB\xCE\xB1\xCE\xB3\xCE\xB1",
    };
    return texts;
}

// Same loop and same font as FaceWidth, so the gap between the two results comes from the texts.
void FaceWidthGreek(benchmark::State& state) {
    vq::EnsureApplication();
    const vq::TFontFace& face = vq::FontFace(ReportFont(), 96);
    const auto& texts = GreekCellTexts();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(face.Width(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FaceWidthGreek);

// FontFace is called inside the loop here, with a font built beforehand, so the time over
// FaceWidth is what finding the face costs on each call.
void FaceLookupAndWidth(benchmark::State& state) {
    vq::EnsureApplication();
    const vq::TFont font = ReportFont();
    const auto& texts = CellTexts();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::FontFace(font, 96).Width(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FaceLookupAndWidth);

// Two fonts taking turns, as a band with a bold header and regular cells measures them.
void FaceLookupAlternatingFonts(benchmark::State& state) {
    vq::EnsureApplication();
    vq::TFont regular = ReportFont();
    vq::TFont bold = ReportFont();
    // Style is the only difference between the two fonts, so the lookup has to tell them apart by
    // it.
    bold.SetStyle({vq::fsBold});
    const auto& texts = CellTexts();
    size_t i = 0;
    for (auto _ : state) {
        // Odd positions take the bold font and even ones the regular. With 16 texts the turn also
        // holds over the wrap, from 15 (bold) to 0 (regular); an odd number of texts would measure
        // two regular cells in a row there.
        benchmark::DoNotOptimize(vq::FontFace((i & 1) ? bold : regular, 96).Width(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FaceLookupAlternatingFonts);

void CanvasTextWidth(benchmark::State& state) {
    vq::EnsureApplication();
    // Nothing is drawn, the bitmap only supplies a canvas to measure on, so one pixel is enough.
    vq::TVQBitmap aux(1, 1);
    vq::TCanvas& canvas = aux.Canvas();
    canvas.Font().Assign(ReportFont());
    const auto& texts = CellTexts();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas.TextWidth(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CanvasTextWidth);

// Liberation Sans has the same advance widths as Arial, which keeps the Qt figures comparable. A
// 10 point font at 96 dpi is 10 * 96 / 72 = 13.3 pixels, here the whole number 13. With kerning
// and hinting off, a text's width comes down to the sum of its glyph advances, the same work as in
// the other benchmarks.
QFont QtFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(13);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Called before the timed loops, so the conversion to QString is not part of the Qt figures.
std::vector<QString> QtTexts() {
    std::vector<QString> out;
    for (const std::string& t : CellTexts())
        out.push_back(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
    return out;
}

void QtFontMetricsAdvance(benchmark::State& state) {
    vq::EnsureApplication();
    // Built once like the face in FaceWidth, and after EnsureApplication, since Qt's font classes
    // need an application object.
    const QFontMetricsF metrics(QtFont());
    const std::vector<QString> texts = QtTexts();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(metrics.horizontalAdvance(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QtFontMetricsAdvance);

void QtRawFontAdvances(benchmark::State& state) {
    vq::EnsureApplication();
    const QRawFont raw = QRawFont::fromFont(QtFont());
    const std::vector<QString> texts = QtTexts();
    // Reused by every iteration, so no allocation for the advances is timed. It must hold one
    // entry per glyph of the longest text: 64 is ample for 22 characters, but a much longer cell
    // text needs a larger buffer.
    std::vector<QPointF> advances(64);
    size_t i = 0;
    for (auto _ : state) {
        // Mapping the characters to glyphs belongs to the measured work, as a caller with only the
        // text has to do it too.
        const QList<quint32> glyphs = raw.glyphIndexesForString(texts[i]);
        raw.advancesForGlyphIndexes(
            glyphs.constData(), advances.data(), static_cast<int>(glyphs.size()),
            QRawFont::LayoutFlags(QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics));
        double w = 0;
        for (qsizetype k = 0; k < glyphs.size(); ++k)
            w += advances[static_cast<size_t>(k)].x();
        benchmark::DoNotOptimize(w);
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QtRawFontAdvances);

// Drawing a cell text on an image, for scale: what the preview pays per text.
void CanvasTextOut(benchmark::State& state) {
    vq::EnsureApplication();
    vq::TBitmap page(800, 200);
    vq::TCanvas& canvas = page.Canvas();
    canvas.Font().Assign(ReportFont());
    canvas.Brush().SetStyle(vq::bsClear);
    const auto& texts = CellTexts();
    size_t i = 0;
    for (auto _ : state) {
        // The index runs from 0 to 15, so the texts land on 16 fixed spots: 13 gives (520, 169),
        // 14 gives (560, 2). The remainders keep each start at least 200 pixels from the right
        // edge and 20 from the bottom.
        canvas.TextOut(static_cast<int32_t>(i * 40 % 600), static_cast<int32_t>(i * 13 % 180),
                       texts[i]);
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CanvasTextOut);

} // namespace
