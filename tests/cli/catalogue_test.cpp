// The product catalogue example end to end: its pictures reach the PDF file (as poppler lists
// them) and the pages poppler draws agree with our own PNG of the prepared report.
#include "support/imagediff.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <map>
#include <sstream>
#include <string>

namespace vq::test {
namespace {

bool HaveProgram(const std::string& name) {
    return RunProgram("/bin/sh", {"-c", "command -v " + name}).ExitCode == 0;
}

TEST(Catalogue, PicturesAndDrawingsReachThePdfAndAgreeWithOurPng) {
    if (!HaveProgram("pdfimages") || !HaveProgram("pdftoppm"))
        GTEST_SKIP() << "poppler-utils (pdfimages, pdftoppm) are not installed";
    ScratchDir dir;
    const std::string definition = std::string(KOLVEX_BINARY_DIR) + "/examples/catalogue.json";
    const std::string pdf = dir.File("catalogue.pdf"), rpf = dir.File("catalogue.rpf");
    for (const std::string& out : {pdf, rpf}) {
        const TRun run = RunKolvex({"render", definition, "-o", out});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }

    // Per page the logo and a photo per product: 9 products on the first page, 7 on the second.
    const TRun list = RunProgram("pdfimages", {"-list", pdf});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    std::map<std::string, int> images; // "page width x height encoding" -> count
    std::istringstream lines(list.Out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string page, num, type, width, height, colour, comp, bpc, enc;
        if (!(f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc) ||
            type != "image")
            continue;
        ++images[page + " " + width + "x" + height + " " + enc];
    }
    EXPECT_EQ(images, (std::map<std::string, int>{{"1 120x40 jpeg", 1},
                                                  {"1 160x120 jpeg", 9},
                                                  {"2 120x40 jpeg", 1},
                                                  {"2 160x120 jpeg", 7}}));

    // The photos pass into the PDF file unchanged: the first one extracted is the first
    // product's photo of the database, followed by the line end before "endstream".
    const TRun extract = RunProgram("pdfimages", {"-j", "-f", "1", "-l", "1", pdf, dir.File("x")});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Err;
    QByteArray photo;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "catalogue.photo");
        db.setDatabaseName(
            QString::fromStdString(std::string(KOLVEX_BINARY_DIR) + "/examples/shop.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT photo FROM products ORDER BY code LIMIT 1") && q.next());
        photo = q.value(0).toByteArray();
    }
    QSqlDatabase::removeDatabase("catalogue.photo");
    QFile extracted(QString::fromStdString(dir.File("x-001.jpg")));
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), photo + "\r\n");

    for (int page : {1, 2}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string own = dir.File("own" + std::to_string(page) + ".png");
        const TRun convert = RunKolvex({"convert", rpf, own, "--page", std::to_string(page)});
        ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
        const std::string prefix = dir.File("poppler" + std::to_string(page));
        const TRun draw =
            RunProgram("pdftoppm", {"-r", "96", "-png", "-singlefile", "-f", std::to_string(page),
                                    "-l", std::to_string(page), pdf, prefix});
        ASSERT_EQ(draw.ExitCode, 0) << draw.Err;
        const QImage ours(QString::fromStdString(own));
        const QImage theirs(QString::fromStdString(prefix + ".png"));
        ASSERT_FALSE(ours.isNull());
        ASSERT_FALSE(theirs.isNull());
        EXPECT_LT(ImageDifference(ours, theirs), 0.01);
    }
}

} // namespace
} // namespace vq::test
