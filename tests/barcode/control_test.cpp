// The barcode controls: sizes along the bars, the setters' rules, the bitmap with its bars,
// cross and texts, what a print records (one image, or rectangles with VectorBars, which play
// back to the same pixels in every orientation), data binding and the published properties.
#include "../report/elements_test_util.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/properties.h"
#include "kolvex/utils/auxbitmap.h"

#include "../support/property_roundtrip.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vq::test {
namespace {

// A report whose formulas give a fixed value.
class TFormulaReport : public TTestReport {
public:
    using TTestReport::TTestReport;
    Variant Parse(TPersistent*, const std::string& expression) override {
        Parsed.push_back(expression);
        return Result;
    }
    Variant Result;
    std::vector<std::string> Parsed;
};

// Pixels of a colour in a picture.
int64_t CountColor(const QImage& image, TColor color) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb want = qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    int64_t n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
    return n;
}

// One row (or column) of a picture as '1' for dark and '0' for light pixels.
std::string Scan(const QImage& image, int fixed, bool column, bool reverse = false) {
    const int n = column ? image.height() : image.width();
    std::string s;
    for (int i = 0; i < n; ++i) {
        const int at = reverse ? n - 1 - i : i;
        const QRgb p = column ? image.pixel(fixed, at) : image.pixel(at, fixed);
        s += qGray(p) < 128 ? '1' : '0';
    }
    return s;
}

// The bar data as dark ('1') and light pixels at the barcode's module widths, from x = 0.
std::string Expected(const TVQCustomBarcode& b, const std::string& bars, int total) {
    std::string s;
    for (char c : bars) {
        const TVQBarInfo info = b.GetBarInfo(c);
        s.append(static_cast<size_t>(info.Width), info.LineType == blFilled ? '0' : '1');
    }
    s.resize(static_cast<size_t>(total), '0');
    return s;
}

class BarcodeControl : public ::testing::Test {
protected:
    void SetUp() override {
        report = new TFormulaReport(&form);
        report->SetBounds(0, 0, 600, 800);
        band = new TTestBand(&form);
        band->SetParent(report);
        band->SetBounds(0, 0, 600, 300);
    }
    template <class T> T* Add(const std::string& name) {
        auto* b = new T(&form);
        b->SetName(name);
        b->SetParent(band);
        b->SetColor(clWhite);
        return b;
    }
    void PrintBand() {
        report->State = rsWriting;
        band->Surface.Clear();
        band->PrepareStatics();
        band->PrintStatics();
        report->State = rsReady;
    }
    template <class T> std::vector<const T*> Recorded() const {
        std::vector<const T*> found;
        for (int i = 0; i < band->Surface.GetObjectCount(); ++i)
            if (auto* o = dynamic_cast<const T*>(band->Surface.GetObjects(i))) found.push_back(o);
        return found;
    }
    // The band's surface played back at its size.
    QImage Playback() {
        TBitmap page(band->GetWidth(), band->GetHeight());
        band->Surface.PaintTo(page.Canvas(), Rect(0, 0, band->GetWidth(), band->GetHeight()));
        return page.ToImage();
    }

    TComponent form;
    TFormulaReport* report = nullptr;
    TTestBand* band = nullptr;
};

TEST_F(BarcodeControl, SizeAlongTheBars) {
    auto* b = Add<TVQBarcode>("Barcode1");
    EXPECT_TRUE(b->GetAutoSize());
    EXPECT_TRUE(b->GetAutoSizeDir().Contains(asWidthDir));
    EXPECT_EQ(b->GetHeight(), 34);
    b->SetCaption("1234");
    // start 4, two pairs of 14, stop 4 modules; 1 mm margins (4 pixels) and one pixel
    EXPECT_EQ(b->GetImageWidth(b->GetBarData()), 36);
    EXPECT_EQ(b->GetWidth(), 36 + 9);
    b->GetBorders().SetWidth(2);
    b->GetBorders().SetSides(sdAll);
    EXPECT_EQ(b->GetWidth(), 36 + 9 + 2 * 3);
    b->GetBorders().SetWidth(0);
    EXPECT_EQ(b->GetWidth(), 36 + 9);

    // A check character widens an auto-sized Code 39 at once, by 13 modules.
    b->SetBarcodeType(bcCode39);
    const int32_t before = b->GetWidth();
    b->SetCheckSum(true);
    EXPECT_EQ(b->GetWidth(), before + 13);

    // Turning the bars exchanges width and height, and the size then follows the height,
    // with the margins at the bars' ends (none by default).
    b->SetOrientation(boTopToBottom);
    EXPECT_EQ(b->GetWidth(), 34);
    EXPECT_EQ(b->GetHeight(), before + 13 - 8);
    b->SetOrientation(boBottomToTop);
    EXPECT_EQ(b->GetWidth(), 34);
    b->GetMargins().SetTopMargin(2); // 8 pixels
    EXPECT_EQ(b->GetHeight(), before + 13);
    b->SetOrientation(boLeftToRight);
    EXPECT_EQ(b->GetHeight(), 34);
    EXPECT_EQ(b->GetWidth(), before + 13);
}

TEST_F(BarcodeControl, SettersKeepModuleAndRatioInTheirLimits) {
    auto* b = Add<TVQBarcode>("Barcode1");
    b->SetModule(0);
    b->SetModule(50);
    EXPECT_EQ(b->GetModule(), 1);
    b->SetModule(49);
    b->SetRatio(3.0);
    b->SetBarcodeType(bcCode39);
    b->GetBarData();
    EXPECT_EQ(b->GetModules(), (TVQBarcodeModules{49, 147, 220, 294}));

    struct Row {
        TVQBarcodeType Type;
        double Ratio;
    };
    // The limited ratio is written back at the next encoding.
    for (const Row r :
         {Row{bcCode39, 2.0}, Row{bcCode2OF5Matrix, 2.25}, Row{bcCode128B, 1.5}, Row{bcMSI, 2.0}}) {
        b->SetBarcodeType(r.Type);
        b->SetRatio(1.5);
        EXPECT_DOUBLE_EQ(b->GetRatio(), r.Ratio) << r.Type;
    }
    EXPECT_EQ(b->DoCheckSumming("12"), "12");
    b->SetCheckSum(true);
    EXPECT_EQ(b->DoCheckSumming("590123412345"), "5901234123457");
    EXPECT_EQ(b->DoCheckSumming("AB"), "AB");
    b->SetCheckSumMethod(cmNone);
    EXPECT_EQ(b->DoCheckSumming("12"), "12");
}

TEST_F(BarcodeControl, BitmapBarsFollowTheBarDataAndTheTextsMoveThem) {
    auto* b = Add<TVQBarcode>("Barcode1");
    b->SetBarcodeType(bcCode128B);
    b->SetModule(2);
    b->SetCaption("Kolvex");
    const std::string bars = b->GetBarData();
    const int32_t width = b->GetImageWidth(bars) + 20, height = 60;
    std::unique_ptr<TBitmap> plain = b->CreateBitmap("Kolvex", width, height);
    const QImage image = plain->ToImage();
    EXPECT_EQ(Scan(image, 0, false), Expected(*b, bars, width));
    EXPECT_EQ(Scan(image, height - 1, false), Expected(*b, bars, width));

    // The type line takes a blank's height above the bars, the code line half of it below.
    b->SetShowText(boBoth);
    const QImage texts = b->CreateBitmap("Kolvex", width, height)->ToImage();
    TCanvas& aux = NeedAuxBitmap().Canvas();
    aux.Font().Assign(b->GetFont());
    const int32_t blank = aux.TextHeight(" ");
    EXPECT_EQ(Scan(texts, 0, true),
              std::string(static_cast<size_t>(height), '0')
                  .replace(blank, height - blank - blank / 2,
                           static_cast<size_t>(height - blank - blank / 2), '1'))
        << "the first bar runs from the type line to half the code line";
    EXPECT_GT(CountColor(texts, clBlack), 0);
    EXPECT_NE(Scan(texts, blank / 2, false), Scan(image, blank / 2, false)); // the type text

    // Centred and right-aligned bars.
    b->SetShowText(boNone);
    b->SetAlignment(taRightJustify);
    const std::string right =
        b->CreateBitmap("Kolvex", width, height)->ToImage().pixelColor(0, 0).name().toStdString();
    EXPECT_EQ(right, "#ffffff");
    EXPECT_EQ(Scan(b->CreateBitmap("Kolvex", width, height)->ToImage(), 0, false),
              std::string(20, '0') + Expected(*b, bars, width - 20));
}

TEST_F(BarcodeControl, InvalidDataIsDrawnAsInvalidCodeSays) {
    auto* b = Add<TVQBarcode>("Barcode1");
    b->SetDesigning(true);
    // The design caption is the name: letters under 2 of 5 become zeros and mark it invalid.
    EXPECT_EQ(b->GetCaption(), "Barcode1");
    const std::string bars = b->GetBarData();
    EXPECT_TRUE(b->GetInvalid());
    EXPECT_EQ(bars, EncodeBarcode(bcCode2OF5Interleaved, "00000001", {}).Bars);
    const int32_t w = b->GetImageWidth(bars) + 10, h = 40;
    b->SetShowText(boCode);
    const QImage empty = b->CreateBitmap(b->GetCaption(), w, h)->ToImage();
    EXPECT_EQ(Scan(empty, 0, false), std::string(static_cast<size_t>(w), '0'));
    EXPECT_GT(CountColor(empty, clBlack), 0) << "the code line is drawn in every case";
    b->SetShowText(boNone);
    b->SetInvalidCode(icCrossOut);
    const QImage crossed = b->CreateBitmap(b->GetCaption(), w, h)->ToImage();
    EXPECT_GT(CountColor(crossed, clRed), 50);
    EXPECT_GT(CountColor(crossed, clBlack), 0);
    b->SetInvalidCode(icDrawAnyway);
    const QImage drawn = b->CreateBitmap(b->GetCaption(), w, h)->ToImage();
    EXPECT_EQ(CountColor(drawn, clRed), 0);
    EXPECT_EQ(Scan(drawn, 0, false), Expected(*b, bars, w));
    // Valid data is never crossed out, and re-encoding clears the flag.
    b->SetInvalidCode(icCrossOut);
    EXPECT_EQ(CountColor(b->CreateBitmap("1234", w, h)->ToImage(), clRed), 0);
    EXPECT_FALSE(b->GetInvalid());
    // The design painting draws the same bars inside the control's frame.
    b->SetInvalidCode(icDrawAnyway);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, w + 8, h);
    TBitmap design(w + 8, h);
    b->Paint(design.Canvas());
    EXPECT_EQ(Scan(design.ToImage(), h / 2, false).substr(4, static_cast<size_t>(w)),
              Expected(*b, bars, w));
    // No bars for an empty caption.
    EXPECT_EQ(CountColor(b->CreateBitmap("", w, h)->ToImage(), clBlack), 0);
}

TEST_F(BarcodeControl, PrintsOneTurnedImageInTheClientAreaLessTheMargins) {
    auto* b = Add<TVQBarcode>("Barcode1");
    b->SetAutoSize(false);
    b->SetBarcodeType(bcCode128C);
    b->SetCaption("123456");
    b->SetOrientation(boBottomToTop);
    b->SetBounds(10, 20, 100, 40);
    b->GetMargins().SetLeftMargin(0);
    b->GetMargins().SetRightMargin(0);
    PrintBand();
    const auto images = Recorded<TVQImageObject>();
    ASSERT_EQ(images.size(), 1u);
    const TVQMetaRect r = images[0]->GetBoundsRect();
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Right - r.Left, 100);
    EXPECT_EQ(r.Bottom - r.Top, 40);
    EXPECT_EQ(images[0]->GetData().substr(0, 3), "BMP");
    // The bars' sequence runs up the 40-pixel height.
    const QImage page = Playback();
    const std::string bars = b->GetBarData();
    const std::string up = Scan(page.copy(10, 20, 100, 40), 0, true, true);
    EXPECT_EQ(up, Expected(*b, bars, 40));

    // Margins that leave no room: nothing but the element's own background and borders.
    b->GetMargins().SetLeftMargin(20);
    b->GetMargins().SetRightMargin(20);
    PrintBand();
    EXPECT_TRUE(Recorded<TVQImageObject>().empty());
}

TEST_F(BarcodeControl, VectorBarsPlayBackAsTheBitmapDoes) {
    auto* b = Add<TVQBarcode>("Barcode1");
    b->SetBarcodeType(bcEAN13);
    b->SetCheckSum(true);
    b->SetCaption("590123412345");
    b->SetModule(2);
    b->SetShowText(boBoth);
    b->SetAutoSize(false);
    b->SetAlignment(taCenter);
    b->SetLayout(tlCenter);
    b->SetTransparent(false);
    struct Row {
        TVQBarcodeOrientation Orientation;
        TRect Bounds;
        bool Fits = true;
    };
    for (const Row& r :
         {Row{boLeftToRight, Rect(7, 5, 247, 85)}, Row{boBottomToTop, Rect(9, 3, 99, 253)},
          Row{boTopToBottom, Rect(11, 4, 101, 244)},
          // bars wider than the control, centred: cut at both sides as the bitmap cuts them
          Row{boLeftToRight, Rect(7, 5, 127, 85), false},
          Row{boTopToBottom, Rect(11, 4, 101, 134), false}}) {
        b->SetOrientation(r.Orientation);
        b->SetBoundsRect(r.Bounds);
        b->SetVectorBars(false);
        PrintBand();
        const QImage bitmap = Playback();
        b->SetVectorBars(true);
        PrintBand();
        EXPECT_TRUE(Recorded<TVQImageObject>().size() == 2u) << "the two text lines";
        const auto fills = Recorded<TVQFillRectObject>();
        const std::string bars = b->GetBarData();
        const auto barCount =
            std::count_if(bars.begin(), bars.end(), [](char c) { return c > '3'; });
        // after the element's background, in the barcode's group: its background and the bars
        const int32_t group = fills.back()->GetGroupId();
        const auto inGroup = std::count_if(fills.begin(), fills.end(), [group](const auto* f) {
            return f->GetGroupId() == group;
        });
        if (r.Fits)
            EXPECT_EQ(inGroup, barCount + 1) << r.Orientation;
        else
            EXPECT_LT(inGroup, barCount + 1) << r.Orientation;
        EXPECT_TRUE(Playback() == bitmap) << "orientation " << r.Orientation;
        for (const auto* f : fills) {
            const TVQMetaRect m = f->GetBoundsRect();
            EXPECT_TRUE(m.Left >= r.Bounds.Left && m.Right <= r.Bounds.Right &&
                        m.Top >= r.Bounds.Top && m.Bottom <= r.Bounds.Bottom)
                << "a bar outside the control";
        }
    }
}

TEST_F(BarcodeControl, DataBarcodeTakesAFieldOrAFormula) {
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Order", ftString, 20);
    data->AppendRecord({Variant("10248")});
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* b = Add<TVQDBBarcode>("DBBarcode1");
    b->SetBarcodeType(bcCode128B);
    b->SetDataSource(source);
    b->SetDataField("Order");
    report->State = rsWriting;
    EXPECT_EQ(b->GetFieldText(), "10248");
    report->State = rsReady;
    EXPECT_EQ(b->GetFieldText(), "Order"); // designing: the field's label
    b->SetFriendlyName("OrderCode");
    EXPECT_EQ(b->GetFieldText(), "OrderCode");
    b->SetFriendlyName("");
    PrintBand();
    ASSERT_EQ(Recorded<TVQImageObject>().size(), 1u);

    b->SetDataFormula("Order * 2");
    EXPECT_EQ(b->GetDataField(), "");
    EXPECT_EQ(b->GetFieldText(), "(Order * 2)");
    report->Result = Variant(int64_t(20496));
    report->State = rsWriting;
    EXPECT_EQ(b->GetFieldText(), "20496");
    EXPECT_EQ(report->Parsed.back(), "Order * 2");
    b->SetDataField("Order");
    EXPECT_EQ(b->GetDataFormula(), "");

    report->State = rsReady;
    b->SetDataField("Nope");
    report->State = rsWriting;
    try {
        band->PrepareStatics();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not found: DBBarcode1.DataField \"Nope\"");
    }
    report->State = rsReady;
    EXPECT_EQ(b->GetFieldLabel(), "Nope");
    delete source;
    EXPECT_EQ(b->GetDataSource(), nullptr);
}

TEST_F(BarcodeControl, PublishedPropertiesStoreWhatDiffers) {
    RegisterBarcodeClasses();
    for (const char* name : {"TVQBarcode", "TVQDBBarcode"}) {
        TComponent owner;
        auto* b = dynamic_cast<TVQCustomBarcode*>(CreateComponent(name, &owner));
        ASSERT_NE(b, nullptr) << name;
        ExpectOnlyAlwaysStored(*b, Stored(*b));
        SetPropText(*b, "Ratio", "2.5");
        SetPropText(*b, "Margins.LeftMargin", "3");
        SetPropText(*b, "BarcodeType", "bcEAN13");
        const TStoredTexts texts = Stored(*b);
        EXPECT_EQ(texts.at("Ratio"), "2.5") << name;
        EXPECT_EQ(texts.at("Margins.LeftMargin"), "3") << name;
        EXPECT_EQ(texts.count("Margins.RightMargin"), 0u) << name;
        EXPECT_EQ(texts.at("BarcodeType"), "bcEAN13") << name;
        ChangeEveryProperty(*b);
        const TStoredTexts changed = Stored(*b);
        TComponent other;
        auto* fresh = dynamic_cast<TVQCustomBarcode*>(CreateComponent(name, &other));
        // As a definition file loads: the stored size is not exchanged by the orientation.
        fresh->IncludeState(csLoading);
        Apply(*fresh, changed);
        fresh->Loaded();
        EXPECT_EQ(Stored(*fresh), changed) << name;
    }
    TComponent owner;
    auto* db = CreateComponent("TVQDBBarcode", &owner);
    EXPECT_EQ(FindPropInfo(*db, "Caption"), nullptr);
    EXPECT_EQ(GetPropValue(*db, "BeforePrint").AsString(), "TVQBeforeTextEvent");
}

} // namespace
} // namespace vq::test
