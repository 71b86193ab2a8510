// Images and drawings printed into a band of a stand-in report: where pictures land scaled,
// stretched or cut, data images read from the current record (and what a bad picture does),
// the points of every shape fitted and turned into the control, and storing through
// definitions.
#include "elements_test_util.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/properties.h"
#include "kolvex/platform/stream.h"
#include "kolvex/report/draw.h"
#include "kolvex/report/image.h"
#include "kolvex/utils/geometry.h"
#include "kolvex/utils/log.h"

#include "../support/property_roundtrip.h"
#include "../support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstring>

namespace vq::test {
namespace {

// 200 x 100: a red left quarter, a green middle half and a blue right quarter.
std::unique_ptr<TBitmap> ThreeBands() {
    auto b = std::make_unique<TBitmap>(200, 100);
    TCanvas& c = b->Canvas();
    c.Brush().SetStyle(bsSolid);
    const TColor colours[] = {clRed, clLime, clBlue};
    // Neighbouring entries bound one band, with the right edge left out: 0 to 50, 50 to 150 and
    // 150 to 200. Pixel 49 is thus the last red one and pixel 50 the first green one, which the
    // cut cases below depend on.
    const int32_t edges[] = {0, 50, 150, 200};
    for (int i = 0; i < 3; ++i) {
        c.Brush().SetColor(colours[i]);
        c.FillRect(Rect(edges[i], 0, edges[i + 1], 100));
    }
    return b;
}

// The length is passed along with the pointer because picture files contain zero bytes, which
// would end a plain C string early.
std::string FileBytes(const TGraphic& g) {
    TMemoryStream m;
    g.SaveToStream(m);
    return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

// The picture an image object carries ("BMP" and a BMP file here).
std::unique_ptr<TGraphic> Decoded(const TVQImageObject& image) {
    // The data is a three-letter tag followed directly by the file, so decoding starts at byte 3.
    // The tag check does not stop the function, as a fatal gtest assertion cannot be used where a
    // value is returned. Callers test the result for null themselves.
    const AnsiString& data = image.GetData();
    EXPECT_EQ(data.substr(0, 3), "BMP");
    TMemoryStream m(std::vector<uint8_t>(data.begin() + 3, data.end()));
    return TPicture::LoadGraphic(m);
}

// QImage::pixel gives 0xAARRGGBB. The mask drops the alpha byte, so expected colours can be
// written as 0xRRGGBB whatever the picture's opacity.
uint32_t PixelRGB(const TGraphic& g, int x, int y) {
    return g.ToImage().pixel(x, y) & 0xFFFFFF;
}

// Controls are created with the form as owner and the band as parent, so that printing the band
// reaches them. gtest builds a new fixture for each test, so the form, the band's surface and the
// name counter start fresh every time.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterReportClasses();
        report = new TTestReport(&form);
        report->SetBounds(0, 0, 600, 800);
        band = new TTestBand(&form);
        band->SetParent(report);
        band->SetBounds(0, 0, 600, 300);
    }
    // Names run E1, E2 and so on in the order of creation. The first control of a test is
    // therefore E1, a name the log and error texts checked below contain.
    template <class T> T* Add(TRect bounds) {
        auto* e = new T(&form);
        e->SetName("E" + std::to_string(++count));
        e->SetParent(band);
        e->SetBoundsRect(bounds);
        return e;
    }
    // Prints the controls as a report run would: the state is rsWriting during the print, and the
    // statics are prepared before they are printed. Clearing the surface first means that Objects
    // sees the result of the latest call only.
    void PrintBand() {
        report->State = rsWriting;
        band->Surface.Clear();
        band->PrepareStatics();
        band->PrintStatics();
        report->State = rsReady;
    }
    // Picks the recorded objects of one type in the order they lie on the surface. The pointers
    // are borrowed from the surface, and PrintBand clears it, so the list must be fetched again
    // after each print.
    template <class T> std::vector<const T*> Objects() const {
        std::vector<const T*> found;
        for (int i = 0; i < band->Surface.GetObjectCount(); ++i)
            if (auto* o = dynamic_cast<const T*>(band->Surface.GetObjects(i))) found.push_back(o);
        return found;
    }
    // The rectangle relative to the control's print client rectangle.
    static TRect Relative(const TVQMetaRect& m, const TRect& r) {
        return Rect(m.Left - r.Left, m.Top - r.Top, m.Right - r.Left, m.Bottom - r.Top);
    }

    TComponent form;
    TTestReport* report = nullptr;
    TTestBand* band = nullptr;
    int count = 0;
};

TEST_F(Images, PictureIsScaledStretchedOrCutIntoTheClientRectangle) {
    struct Case {
        const char* Name;
        bool Scaled, Stretch, Center;
        TRect Expected;                 // relative to R
        uint32_t LeftPixel, RightPixel; // of the recorded picture, 0xRRGGBB
    };
    // The picture is 200 x 100 and the control 100 x 100. Scaling takes the smaller factor, 100 /
    // 200 = 0.5, giving 100 x 50; centring then leaves (100 - 50) / 2 = 25 above and below.
    // Without scaling or stretching, a piece of 100 columns is cut out: columns 0 to 99 start red
    // and end green, while the centred piece, columns 50 to 149, is green throughout.
    const Case cases[] = {
        {"scaled and centred", true, false, true, Rect(0, 25, 100, 75), 0xFF0000, 0x0000FF},
        {"scaled at the top", true, false, false, Rect(0, 0, 100, 50), 0xFF0000, 0x0000FF},
        {"stretched", false, true, true, Rect(0, 0, 100, 100), 0xFF0000, 0x0000FF},
        {"cut to the left part", false, false, false, Rect(0, 0, 100, 100), 0xFF0000, 0x00FF00},
        {"cut to the middle part", false, false, true, Rect(0, 0, 100, 100), 0x00FF00, 0x00FF00},
    };
    auto bands = ThreeBands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        band->Surface.Clear();
        auto* image = Add<TVQImage>(Rect(10, 20, 110, 120));
        TPicture picture;
        // SetGraphic gets a clone because the same bands picture is needed again for the next
        // case.
        picture.SetGraphic(bands->Clone());
        image->SetPicture(picture);
        image->SetScaled(c.Scaled);
        image->SetStretch(c.Stretch);
        image->SetCenter(c.Center);
        PrintBand();
        // R is where the control says its content goes. Measuring against it keeps the expected
        // rectangles independent of the control's position at 10, 20.
        TRect r;
        image->CalcPrintClientRect(r);
        const auto images = Objects<TVQImageObject>();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(Relative(images[0]->GetBoundsRect(), r), c.Expected);
        auto recorded = Decoded(*images[0]);
        ASSERT_TRUE(recorded);
        // The recorded picture's size is not fixed by the test, so the samples are placed from its
        // own width and height. They lie two pixels inside the left and right edges, at half
        // height.
        EXPECT_EQ(PixelRGB(*recorded, 2, recorded->GetHeight() / 2), c.LeftPixel);
        EXPECT_EQ(PixelRGB(*recorded, recorded->GetWidth() - 3, recorded->GetHeight() / 2),
                  c.RightPixel);
        // The control has to go before the next case. Otherwise the band would print both images
        // and the check for exactly one would fail.
        delete image;
    }
}

TEST_F(Images, StretchAndScaledSwitchEachOtherOffAndAutoSizeFollowsThePicture) {
    auto* image = Add<TVQImage>(Rect(5, 6, 50, 50));
    EXPECT_EQ(image->GetWidth(), 45);
    image->SetStretch(true);
    image->SetScaled(true);
    EXPECT_FALSE(image->GetStretch());
    image->SetStretch(true);
    EXPECT_FALSE(image->GetScaled());

    // Nothing is recorded for an empty picture.
    PrintBand();
    EXPECT_TRUE(Objects<TVQImageObject>().empty());

    // With automatic sizing on, assigning the picture resizes the control but keeps its top left
    // corner: 5 + 200 = 205 and 6 + 100 = 106.
    image->SetAutoSize(true);
    TPicture picture;
    picture.SetGraphic(ThreeBands());
    image->SetPicture(picture);
    EXPECT_EQ(image->GetBoundsRect(), Rect(5, 6, 205, 106));
    // At width 2, each drawn side adds 3 to the size. The right side is not drawn, so the width
    // grows once, to 203, while top and bottom both count for the height, giving 206.
    image->GetBorders().SetWidth(2);
    image->GetBorders().SetDrawLeft(true);
    image->GetBorders().SetDrawTop(true);
    image->GetBorders().SetDrawBottom(true);
    int32_t w = 0, h = 0;
    image->CalcSize(w, h);
    EXPECT_EQ(w, 200 + 3);
    EXPECT_EQ(h, 100 + 3 + 3);
}

TEST_F(Images, DataImageReadsEachRecordAndSurvivesABadPicture) {
    ScratchDir dir;
    // The log name is global and outlives this test, so the old value is kept and put back at the
    // end. The scratch file then holds only what the prints in between write.
    const std::string savedLog = LogFileName;
    LogFileName = dir.File("log.txt");

    TVQMemoryDataSet data(&form);
    data.DefineField("id", ftInteger);
    data.DefineField("photo", ftGraphic);
    TImageGraphic png;
    {
        TBitmap small(7, 3);
        TMemoryStream m;
        QImage img = small.ToImage();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        m.Write(bytes.constData(), bytes.size());
        // Writing leaves the position at the end of the stream, so it is set back to 0 for the
        // load to start at the PNG's first byte.
        m.SetPosition(0);
        png.LoadFromStream(m);
    }
    TJPEGImage jpeg;
    jpeg.Assign(TBitmap(9, 4));
    // A BMP header that claims 10000 x 10000 pixels.
    std::string huge = FileBytes(TBitmap(1, 1));
    const int32_t side = 10000;
    // In a BMP file the width is a 32-bit number at byte 18 and the height one at byte 22. Only
    // these two are overwritten, so the header promises 100,000,000 pixels while the file still
    // has the data of one.
    std::memcpy(huge.data() + 18, &side, 4);
    std::memcpy(huge.data() + 22, &side, 4);
    data.AppendRecord({Variant(int64_t{1}), Variant(FileBytes(png))});
    data.AppendRecord({Variant(int64_t{2}), Variant(FileBytes(*ThreeBands()))});
    data.AppendRecord({Variant(int64_t{3}), Variant(std::string("not a picture"))});
    data.AppendRecord({Variant(int64_t{4}), Variant(FileBytes(jpeg))});
    data.AppendRecord({Variant(int64_t{5}), Variant(huge)});
    // A null field stands for a record without a picture, which is different from the unreadable
    // text in record 3: it prints nothing and must leave no log entry.
    data.AppendRecord({Variant(int64_t{6}), Variant::Null()});
    auto* source = new TDataSource(&form);
    source->SetDataSet(&data);

    auto* image = Add<TVQDBImage>(Rect(0, 0, 40, 40));
    image->SetStretch(true);
    // No data source, or a closed data set: an empty picture and no error.
    image->SetDataField("photo");
    PrintBand();
    // The print before this has no data source and is tested only for not throwing, since the next
    // print clears the surface. The second print has a source whose data set is still closed.
    image->SetDataSource(source);
    PrintBand();
    EXPECT_TRUE(Objects<TVQImageObject>().empty());

    data.Open();
    std::vector<int> printed;
    for (; !data.Eof(); data.Next()) {
        PrintBand();
        printed.push_back(static_cast<int>(Objects<TVQImageObject>().size()));
    }
    // One count per record: PNG, BMP and JPEG each print one image, while the text, the oversized
    // BMP and the null print none. Record 4 printing after record 3 shows that a bad picture does
    // not stop the run or leave its failure behind.
    EXPECT_EQ(printed, (std::vector<int>{1, 1, 0, 1, 0, 0}));
    const std::string log = ScratchDir::Read(LogFileName);
    // The entry names the control, the field and the record, so that a bad picture can be traced
    // to its row.
    EXPECT_NE(log.find("E1.DataField \"photo\", record 3: "), std::string::npos) << log;
    EXPECT_NE(log.find("record 5: "), std::string::npos) << log;
    EXPECT_NE(log.find("67108864"), std::string::npos) << log;
    EXPECT_EQ(log.find("record 6"), std::string::npos) << log;

    // A field the data set does not have is an error, at the change and at printing.
    data.First();
    try {
        image->SetDataField("picture");
        FAIL() << "no error for a missing field";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not found: E1.DataField \"picture\"");
    }
    // The print fails too, so the rejected name stays in the control after the setter has thrown.
    // A valid field must be set before the control can be used again.
    EXPECT_THROW(PrintBand(), Exception);

    // Freeing the data source clears the link and the picture.
    image->SetDataField("photo");
    // The width is read without a print in between: setting the field while the data set is open
    // already loads the picture of the current record, here the PNG of record 1.
    EXPECT_GT(image->GetPicture().GetWidth(), 0);
    delete source;
    EXPECT_EQ(image->GetDataSource(), nullptr);
    EXPECT_EQ(image->GetPicture().GetGraphic(), nullptr);
    LogFileName = savedLog;
}

// Pictures in SQLite blob columns, read on the direct path and through Qt's driver.
TEST_F(Images, DataImageReadsBlobColumnsOfEveryPictureFormat) {
    ScratchDir dir;
    const std::string file = dir.File("pictures.sqlite");
    // The smallest GIF: one pixel.
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ThreeBands()->ToImage().save(&buffer, "PNG");
    }
    TJPEGImage jpeg;
    jpeg.Assign(*ThreeBands());
    const std::string bmp = FileBytes(*ThreeBands()), jpg = FileBytes(jpeg);
    // Each row pairs a file with the size it must decode to. The vector's order becomes the ids 1
    // to 4, and the queries sort by id, so the print loop can walk the rows and the data set side
    // by side.
    const std::vector<std::pair<QByteArray, QSize>> rows = {
        {png, QSize(200, 100)},
        {QByteArray(bmp.data(), qsizetype(bmp.size())), QSize(200, 100)},
        {QByteArray(jpg.data(), qsizetype(jpg.size())), QSize(200, 100)},
        {QByteArray(reinterpret_cast<const char*>(gif), sizeof gif), QSize(1, 1)},
    };
    {
        // The block ends the life of both the query and the connection object before
        // removeDatabase is called. Qt requires this; a connection still in use at removal leads
        // to a warning and broken queries.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "image.setup");
        db.setDatabaseName(QString::fromStdString(file));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE items (id INTEGER, photo BLOB)"));
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(q.prepare("INSERT INTO items VALUES (?, ?)"));
            q.addBindValue(int(i + 1));
            q.addBindValue(rows[i].first);
            ASSERT_TRUE(q.exec());
        }
    }
    QSqlDatabase::removeDatabase("image.setup");

    // Both passes read the same file and must give the same results, so the two ways of reading a
    // blob are held to one expectation.
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "Qt driver");
        auto* data = new TVQSqlDataSet(&form);
        data->SetDatabaseFile(file);
        data->SetSqliteDirect(direct);
        data->SetSQL("SELECT id, photo FROM items ORDER BY id");
        auto* source = new TDataSource(&form);
        source->SetDataSet(data);
        auto* image = Add<TVQDBImage>(Rect(0, 0, 100, 100));
        image->SetDataSource(source);
        image->SetDataField("photo");
        image->SetStretch(true);
        data->Open();
        for (const auto& [bytes, size] : rows) {
            ASSERT_FALSE(data->Eof());
            PrintBand();
            EXPECT_EQ(Objects<TVQImageObject>().size(), 1u);
            // This is the size of the decoded picture, not of the 100 x 100 control, so stretching
            // has no influence on it. The print before it is what brings the control to the
            // current record.
            EXPECT_EQ(QSize(image->GetPicture().GetWidth(), image->GetPicture().GetHeight()), size);
            data->Next();
        }
        // Without this the second pass would print two images per record and miss its count of
        // one.
        delete image;
        data->Close();
    }
}

// Points of a polygon relative to R.
std::vector<TPoint> RelativePoints(const TVQPolygonObject& p, const TRect& r) {
    std::vector<TPoint> points;
    for (const TVQMetaPoint& m : p.GetPoints())
        points.push_back(Point(m.X - r.Left, m.Y - r.Top));
    return points;
}

TEST_F(Images, DrawDataIsReadAsPairsOfDecimalNumbers) {
    struct Case {
        const char* Name;
        std::string Text;
        TPointArray Expected;
    };
    // Whitespace and character 26 only separate numbers, but a minus sign stops the reading: "0 0
    // -5 5" keeps the pair before it and ignores both fives. Numbers beyond the 32-bit range are
    // held at INT32_MAX instead of wrapping, so 2147483648 gives 2147483647.
    const Case cases[] = {
        {"triangle", "0 0 10 0 5 8", {{0, 0}, {10, 0}, {5, 8}}},
        {"odd last number dropped", "0 0 10", {{0, 0}}},
        {"a sign ends the list", "0 0 -5 5", {{0, 0}}},
        {"line ends, tabs and character 26", "1\t2\r\n3\n4\x1a", {{1, 2}, {3, 4}}},
        {"text only", "none", {}},
        {"too long for 32 bits", "99999999999999999999 7", {{INT32_MAX, 7}}},
        {"largest 32-bit number", "2147483647 2147483648", {{INT32_MAX, INT32_MAX}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDrawData(c.Text), c.Expected) << c.Name;
}

TEST_F(Images, ShapesAreFittedTurnedAndCentredInTheControl) {
    auto* draw = Add<TVQDraw>(Rect(10, 20, 58, 68));
    EXPECT_EQ(draw->GetWidth(), 48);
    draw->SetDrawKind(dkLine);
    PrintBand();
    TRect r;
    draw->CalcPrintClientRect(r);
    auto polygons = Objects<TVQPolygonObject>();
    ASSERT_EQ(polygons.size(), 1u);
    // A control 48 wide has pixels 0 to 47, so the line ends at 47 and not 48. Its height is the
    // middle, 47 / 2 = 23 in whole numbers.
    EXPECT_EQ(RelativePoints(*polygons[0], r), (std::vector<TPoint>{{0, 23}, {47, 23}}));

    // A square turned by 45 degrees becomes a diamond inside the control.
    draw->SetDrawKind(dkRectangle);
    draw->SetAngle(45);
    PrintBand();
    polygons = Objects<TVQPolygonObject>();
    ASSERT_EQ(polygons.size(), 1u);
    const auto diamond = RelativePoints(*polygons[0], r);
    ASSERT_EQ(diamond.size(), 4u);
    // The shape is fitted again after turning, so the diamond spans the same 0 to 47 as the
    // upright square would.
    EXPECT_EQ(PointsRect(diamond), Rect(0, 0, 47, 47));
    for (const TPoint& p : diamond) // every corner on an edge's middle
        EXPECT_TRUE(p.X == 0 || p.X == 47 || p.Y == 0 || p.Y == 47);
    // Exactly one corner may touch the left edge, near its middle. The true middle of 0 to 47 is
    // 23.5, so one pixel either way is allowed for rounding.
    EXPECT_TRUE(std::count_if(diamond.begin(), diamond.end(),
                              [](TPoint p) { return p.X == 0 && std::abs(p.Y - 23) <= 1; }) == 1);

    // Fitted only before turning: the turned square reaches outside.
    draw->SetOptions({doKeepSize});
    // A square with side 47 has a diagonal of about 66, so turned by 45 degrees and not fitted
    // again it sticks out by nearly 10 on each side.
    const TRect kept = PointsRect(draw->ShapePoints(r));
    EXPECT_LT(kept.Left, r.Left);
    EXPECT_GT(kept.Right, r.Right);

    // A wide pen keeps its outline inside R; DrawWidth and DrawHeight narrow the area.
    draw->SetOptions({});
    draw->SetAngle(0);
    draw->GetPen().SetWidth(5);
    // Half the pen, 5 / 2 = 2 in whole numbers, is kept free at every edge: the points run from 0
    // + 2 = 2 to 47 - 2 = 45.
    EXPECT_EQ(PointsRect(draw->ShapePoints(Rect(0, 0, 48, 48))), Rect(2, 2, 45, 45));
    draw->GetPen().SetWidth(1);
    draw->SetDrawWidth(20);
    draw->SetDrawHeight(10);
    draw->SetCenter(false);
    // With centring off the narrowed area starts at the top left corner. The given sizes are
    // distances between points, so the far corner is at 20, 10.
    EXPECT_EQ(PointsRect(draw->ShapePoints(Rect(0, 0, 48, 48))), Rect(0, 0, 20, 10));
    // Zero lifts the limit, and the shape may use the whole area again in the checks that follow.
    draw->SetDrawWidth(0);
    draw->SetDrawHeight(0);
    // Keep visible: the square of the shorter side; keep aspect: one factor for both axes.
    draw->SetOptions({doKeepVisible});
    // An area of 81 x 41 leaves distances of 80 and 40. The shorter one sets both sides of the
    // square, which stays at the left because centring is still off.
    EXPECT_EQ(PointsRect(draw->ShapePoints(Rect(0, 0, 81, 41))), Rect(0, 0, 40, 40));
    draw->SetDrawKind(dkArrow);
    draw->SetOptions({doKeepAspectRatio});
    // The height of 40 is the limit here. The width follows from the arrow's own proportions and
    // comes to 53 of the 80 available.
    EXPECT_EQ(PointsSize(draw->ShapePoints(Rect(0, 0, 81, 41))), Point(53, 40));

    // Empty point lists record an empty polygon.
    TStringList text;
    text.SetText("only words");
    draw->SetDrawData(text);
    EXPECT_EQ(draw->GetDrawKind(), dkCustom);
    PrintBand();
    polygons = Objects<TVQPolygonObject>();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_TRUE(polygons[0]->GetPoints().empty());
}

TEST_F(Images, DrawKindFillsDrawDataAndTheOlderKindIsTranslated) {
    auto* draw = Add<TVQDraw>(Rect(0, 0, 48, 48));
    draw->SetDrawKind(dkTriangle);
    // Each line holds one point. The triangle is equilateral with side 100, so its height is 100 x
    // 0.866, rounded to 87.
    EXPECT_EQ(draw->GetDrawData().Items(), (std::vector<std::string>{"0 87", "50 0", "100 87"}));
    draw->SetDrawKind(dkElipse);
    // The outline is made of 36 points, 10 degrees apart, on a circle of radius 1000 around 1000,
    // 1000. Item 0 lies at 0 degrees and item 9 at 90 degrees, which gives the two points checked.
    ASSERT_EQ(draw->GetDrawData().Count(), 36);
    EXPECT_EQ(draw->GetDrawData()[0], "2000 1000");
    EXPECT_EQ(draw->GetDrawData()[9], "1000 2000");

    struct Case {
        const char* Kind;
        TVQDrawKind Expected;
        TVQDrawOptions Options;
        std::string Data; // "" when not a custom shape
        double Angle;     // from 10
    };
    // Every case starts as an arrow with doKeepVisible and angle 10. Names match in any letter
    // case, and a known one replaces the options as well as the shape. A vertical line is a
    // horizontal one turned further, 10 + 90 = 100. An unknown name changes nothing, so the last
    // case shows the starting values.
    const Case cases[] = {
        {"dkRectangle", dkRectangle, {doKeepSize}, "", 10},
        {"DKLINE", dkCustom, {doKeepSize}, "0 0 1 1", 10},
        {"dkCircle", dkElipse, {doKeepAspectRatio}, "", 10},
        {"dkHorzLine", dkLine, {doKeepSize}, "", 10},
        {"dkVertLine", dkLine, {doKeepSize, doKeepVisible}, "", 100},
        {"dkReverseLine", dkCustom, {doKeepSize}, "1 0 0 1", 10},
        {"dkSomethingElse", dkArrow, {doKeepVisible}, "", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto* old = Add<TVQDraw>(Rect(0, 0, 48, 48));
        old->SetDrawKind(dkArrow);
        old->SetOptions({doKeepVisible});
        old->SetAngle(10);
        SetPropText(*old, "Kind", c.Kind);
        EXPECT_EQ(old->GetDrawKind(), c.Expected);
        EXPECT_EQ(old->GetOptions(), c.Options);
        EXPECT_EQ(old->GetAngle(), c.Angle);
        if (!c.Data.empty())
            EXPECT_EQ(ParseDrawData(old->GetDrawData().GetText()), ParseDrawData(c.Data));
        // Kind can be set from text but is never written back; its meaning now lives in the shape,
        // options, angle and points.
        EXPECT_EQ(Stored(*old).count("Kind"), 0u);
    }
}

TEST_F(Images, EveryShapeAndBothImagesRoundTripThroughADefinition) {
    TComponent owner;
    std::vector<TVQDraw*> draws;
    int n = 0;
    // Six kinds at three angles make 18 shapes. DrawWidth is set only for the 45 degree ones, so
    // definitions with and without it are both covered.
    for (TVQDrawKind kind : {dkRectangle, dkLine, dkTriangle, dkElipse, dkArrow, dkCustom})
        for (double angle : {0.0, 45.0, 90.0}) {
            auto* d = new TVQDraw(&owner);
            d->SetName("Draw" + std::to_string(++n));
            d->SetDrawKind(kind);
            if (kind == dkCustom) {
                TStringList text;
                text.SetText("0 0\r\n10 0\r\n5 8\r\n");
                d->SetDrawData(text);
            }
            d->SetAngle(angle);
            d->SetOptions({doKeepAspectRatio});
            d->GetBrush().SetColor(clYellow);
            d->GetPen().SetWidth(3);
            if (angle == 45) d->SetDrawWidth(30);
            draws.push_back(d);
        }
    auto* image = new TVQImage(&owner);
    image->SetName("Logo");
    TPicture picture;
    picture.SetGraphic(ThreeBands());
    image->SetPicture(picture);
    image->SetScaled(true);
    auto* dbImage = new TVQDBImage(&owner);
    dbImage->SetName("Photo");
    dbImage->SetDataField("photo");
    dbImage->SetCenter(true);

    const std::string text = SaveReportDefinitionToText(owner, "");
    EXPECT_EQ(text.find("\"Kind\""), std::string::npos);
    TComponent loaded;
    const auto components = LoadReportDefinitionFromText(text, "test", "", loaded);
    // The loaded components come in the order of creation: the 18 shapes, then the image at index
    // 18 and the data image at 19. The check must stop the test on a mismatch, since the code
    // below indexes by these positions.
    ASSERT_EQ(components.size(), draws.size() + 2);
    for (size_t i = 0; i < draws.size(); ++i) {
        auto* d = dynamic_cast<TVQDraw*>(components[i]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Stored(*d), Stored(*draws[i])) << d->GetName();
        EXPECT_EQ(d->GetDrawKind(), draws[i]->GetDrawKind());
        // Comparing the computed points as well shows that the loaded shape draws the same, not
        // merely that its stored properties match.
        EXPECT_EQ(d->ShapePoints(Rect(0, 0, 48, 48)), draws[i]->ShapePoints(Rect(0, 0, 48, 48)));
    }
    auto* logo = dynamic_cast<TVQImage*>(components[draws.size()]);
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->GetScaled());
    ASSERT_NE(logo->GetPicture().GetGraphic(), nullptr);
    EXPECT_EQ(logo->GetPicture().GetWidth(), 200);
    // Column 100 lies in the green band, so this proves that the pixels came through and not just
    // the size.
    EXPECT_EQ(PixelRGB(*logo->GetPicture().GetGraphic(), 100, 50), 0x00FF00u);
    auto* photo = dynamic_cast<TVQDBImage*>(components[draws.size() + 1]);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(Stored(*photo), Stored(*dbImage));
    // Saving what was loaded must give the same text again, so repeated loading and saving cannot
    // slowly alter a definition.
    EXPECT_EQ(SaveReportDefinitionToText(loaded, ""), text);
}

} // namespace
} // namespace vq::test
