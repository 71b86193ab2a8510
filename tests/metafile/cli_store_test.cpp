// The kolvex commands info, dump and convert, run as a program on files the tests write.
#include "storage_test_util.h"
#include "support/run.h"

#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <QProcess>

#include <cstring>
#include <fstream>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>

namespace vq {
namespace {

using storetest::DescribePage;
using storetest::FileBytes;
using storetest::TempDirScope;

// What one finished run of kolvex left behind. Run fills all three fields. RunProgram leaves Out
// empty because it sends standard output to a file, so its callers check only Code and Err.
struct RunResult {
    int Code;
    std::string Out;
    std::string Err;
};

// gtest builds a new fixture for each test, so every test starts with its own folder and freshly
// written v1.rpf, v2.rpf and v3.rpf. All three come from one store, which means that differences
// between them are what the formats keep, not different input.
class CliStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVQGraphicStorage store;
        store.SetTitle("Sales \xC3\xA9t\xC3\xA9");
        store.SetLastPageNumber(2);
        store.SetOrientation(1);
        store.SetPaperWidth(210);
        store.SetPaperHeight(297);
        for (int i = 0; i < 2; ++i) {
            std::shared_ptr<TVQGraphicSurface> page = storetest::SamplePage(i);
            // The dump test relies on this macro: the sample text "Page {PageNo} of
            // {LastPageNumber}" must display as "Page 1 of 2" on the first page.
            page->GetMacros().SetValue("PageNo", std::to_string(i + 1));
            // Only the second page gets orientation 2. The info test expects it as "landscape"
            // from version 3 and as "portrait" from versions 1 and 2, so this page shows which
            // format keeps the orientation of a page.
            if (i == 1) page->SetOrientation(2);
            store.Add(page);
        }
        // The version has to be set before each save, since the same store is written three times:
        // version 1 goes to v1.rpf, and so on.
        for (int v = 1; v <= 3; ++v) {
            store.SetFileVersion(v);
            store.SaveToFile(File(v));
        }
    }

    std::string File(int version) const {
        return FTemp.Path() + "/v" + std::to_string(version) + ".rpf";
    }

    // Runs kolvex with the arguments of a command line written as text: words split at blanks,
    // single quotes keep blanks in a word (no shell is involved).
    RunResult Run(const std::string& args) const {
        // Splits by a single pass with two flags. For "dump '/t/a b.rpf' --page 2" the blank
        // inside the quotes is kept, giving dump, /t/a b.rpf, --page and 2. There is no escape
        // character, so a word cannot contain a single quote itself.
        std::vector<std::string> words;
        std::string word;
        bool inWord = false, quoted = false;
        for (const char c : args) {
            if (c == '\'') {
                quoted = !quoted;
                // A quote starts a word even when nothing stands between the pair, so '' passes an
                // empty argument instead of vanishing.
                inWord = true;
            } else if (c == ' ' && !quoted) {
                // With several blanks in a row only the first ends a word; at the others inWord is
                // already false and no empty argument is added. Callers can therefore append
                // options that begin with a blank.
                if (inWord) words.push_back(word);
                word.clear();
                inWord = false;
            } else {
                word += c;
                inWord = true;
            }
        }
        // The last word has no blank after it to end it, so it is added here.
        if (inWord) words.push_back(word);
        // A runtime directory of its own keeps Qt from warning about a missing one.
        const test::TRun run =
            test::RunKolvex(words, test::TRunOptions().With("XDG_RUNTIME_DIR", FTemp.Path()));
        return {run.ExitCode, run.Out, run.Err};
    }

    static QJsonObject ParseJson(const std::string& text) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void.
        // After a parse error the caller gets an empty object, and its own checks on missing keys
        // then fail too, without a crash.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    TempDirScope FTemp;
};

TEST_F(CliStoreTest, InfoSummarisesEveryVersion) {
    for (int v = 1; v <= 3; ++v) {
        const RunResult r = Run("info '" + File(v) + "'");
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_TRUE(r.Err.empty());
        EXPECT_NE(r.Out.find("version: " + std::to_string(v) + "\n"), std::string::npos);
        EXPECT_NE(r.Out.find("pages: 2\n"), std::string::npos);
        // The same page reads differently by version: 3 keeps orientation and paper, 2 keeps the
        // paper but reports portrait, and 1 reports portrait with a paper of 0 x 0. The pixel size
        // and the 13 objects are the same in all three.
        const std::string page2 = v == 3   ? "page 2: 794 x 1123 px, landscape, paper 210.0000 x "
                                             "297.0000 mm, 13 objects\n"
                                  : v == 2 ? "page 2: 794 x 1123 px, portrait, paper 210.0000 x "
                                             "297.0000 mm, 13 objects\n"
                                           : "page 2: 794 x 1123 px, portrait, paper 0.0000 x "
                                             "0.0000 mm, 13 objects\n";
        EXPECT_NE(r.Out.find(page2), std::string::npos) << r.Out;
        // The title is expected from versions 2 and 3 only; for version 1 nothing is claimed about
        // it either way.
        if (v > 1) {
            EXPECT_NE(r.Out.find("  Title=Sales \xC3\xA9t\xC3\xA9\n"), std::string::npos) << r.Out;
        }
    }
}

TEST_F(CliStoreTest, DumpWritesEveryPageAndObjectAsJson) {
    const RunResult r = Run("dump '" + File(3) + "'");
    ASSERT_EQ(r.Code, 0) << r.Err;
    const QJsonObject doc = ParseJson(r.Out);
    EXPECT_EQ(doc["version"].toInt(), 3);
    EXPECT_EQ(doc["macros"].toArray().first().toString(), QString::fromUtf8("Title=Sales été"));
    const QJsonArray pages = doc["pages"].toArray();
    // The counts are asserted, here and for the objects, before elements are picked by index, so
    // that a short array stops the test instead of producing a run of misleading mismatches.
    ASSERT_EQ(pages.size(), 2);
    const QJsonObject page = pages[0].toObject();
    EXPECT_EQ(page["index"].toInt(), 0);
    EXPECT_EQ(page["width"].toInt(), 794);
    EXPECT_EQ(page["height"].toInt(), 1123);
    EXPECT_TRUE(page["macros"].toArray().contains(QString("PageNo=1")));
    EXPECT_EQ(page["fonts"].toArray(), QJsonArray{QString("Arial")});
    const QJsonArray objects = page["objects"].toArray();
    ASSERT_EQ(objects.size(), 13);

    const QJsonObject pixel = objects[0].toObject();
    EXPECT_EQ(pixel["kind"].toInt(), 1);
    // Right and bottom lie one past the pixel: a pixel at (5, 6) has the bounds 5, 6, 6, 7.
    EXPECT_EQ(pixel["boundsRect"].toArray(), (QJsonArray{5, 6, 6, 7}));
    EXPECT_EQ(pixel["color"].toArray(), (QJsonArray{1, 2, 0}));
    EXPECT_TRUE(pixel.contains("groupId"));
    EXPECT_EQ(pixel["generatorId"].toInt(), 0);

    const QJsonObject line = objects[1].toObject();
    // The end points come out in drawing order and are not sorted into a rectangle: this line runs
    // upwards, from y 40 to y 20.
    EXPECT_EQ(line["fromPoint"].toArray(), (QJsonArray{10, 40}));
    EXPECT_EQ(line["toPoint"].toArray(), (QJsonArray{30, 20}));
    EXPECT_EQ(
        line["pen"].toObject(),
        (QJsonObject{{"color", QJsonArray{200, 0, 0}}, {"mode", 15}, {"style", 2}, {"width", 3}}));
    EXPECT_EQ(line["brush"].toObject(),
              (QJsonObject{{"color", QJsonArray{0, 0, 0}}, {"style", 1}}));

    const QJsonObject text = objects[4].toObject();
    EXPECT_EQ(text["kind"].toInt(), 4);
    // The dump carries both forms of a text: "text" with the macros as stored, and "displayText"
    // with them replaced. The accents, quotes and the backslash also check the JSON escaping.
    EXPECT_EQ(text["text"].toString(),
              QString::fromUtf8("Page {PageNo} of {LastPageNumber} été \"q\"\\"));
    EXPECT_EQ(text["displayText"].toString(), QString::fromUtf8("Page 1 of 2 été \"q\"\\"));
    EXPECT_EQ(text["origin"].toArray(), (QJsonArray{102, 201}));
    EXPECT_EQ(text["alignment"].toInt(), 2);
    EXPECT_EQ(text["layout"].toInt(), 1);
    EXPECT_EQ(text["textFlags"].toInt(), 4);
    // Size and height must agree at the font's resolution: 12 points at 96 pixels per inch is 12 *
    // 96 / 72 = 16, stored as a negative height.
    EXPECT_EQ(text["font"].toObject(), (QJsonObject{{"name", "Arial"},
                                                    {"size", 12},
                                                    {"height", -16},
                                                    {"style", 5},
                                                    {"pitch", 2},
                                                    {"charset", 0},
                                                    {"color", QJsonArray{0, 0, 128}},
                                                    {"pixelsPerInch", 96}}));

    const QJsonObject polygon = objects[9].toObject();
    EXPECT_EQ(polygon["kind"].toInt(), 7);
    // The last point lies above the page's top edge; its negative coordinate must survive storing
    // and dumping unclipped.
    EXPECT_EQ(polygon["points"].toArray(),
              (QJsonArray{QJsonArray{10, 10}, QJsonArray{60, 10}, QJsonArray{35, -5}}));
    const QJsonObject image = objects[11].toObject();
    EXPECT_EQ(image["kind"].toInt(), 9);
    // A picture is dumped as its tag and byte length, not its bytes. The next image object holds
    // no picture and is told apart by the tag NIL.
    EXPECT_EQ(image["data"].toObject(), (QJsonObject{{"tag", "BMP"}, {"length", 65}}));
    EXPECT_EQ(image["parity"].toBool(), false);
    EXPECT_EQ(objects[12].toObject()["data"].toObject()["tag"].toString(), QString("NIL"));
    EXPECT_EQ(objects[3].toObject()["kind"].toInt(), 10);
    // An exact key count, so any field added to or dropped from the dump of this kind of object
    // shows up here.
    EXPECT_EQ(objects[3].toObject().keys().size(), 4);
}

TEST_F(CliStoreTest, DumpOfOnePageOfEachVersionParses) {
    for (int v = 1; v <= 3; ++v) {
        const RunResult r = Run("dump '" + File(v) + "' --page 2");
        ASSERT_EQ(r.Code, 0) << r.Err;
        const QJsonObject doc = ParseJson(r.Out);
        EXPECT_EQ(doc["version"].toInt(), v);
        const QJsonArray pages = doc["pages"].toArray();
        ASSERT_EQ(pages.size(), 1);
        // The option counts pages from 1 while the dump's index counts from 0, so --page 2 yields
        // index 1.
        EXPECT_EQ(pages[0].toObject()["index"].toInt(), 1);
        EXPECT_EQ(pages[0].toObject()["objects"].toArray().size(), 13);
    }
}

TEST_F(CliStoreTest, ConvertBetweenVersions) {
    for (int from = 1; from <= 3; ++from) {
        for (int to = 1; to <= 3; ++to) {
            const std::string out = FTemp.Path() + "/out.rpf";
            const RunResult r =
                Run("convert '" + File(from) + "' '" + out + "' --version " + std::to_string(to));
            ASSERT_EQ(r.Code, 0) << r.Err;
            // The comparison is with the source file as loaded, not with the store of SetUp, since
            // an older source has already lost some properties. The loop also converts downwards,
            // such as 3 to 1, so DescribePage may only report what every one of these formats
            // keeps.
            TVQGraphicStorage source;
            source.LoadFromFile(File(from));
            TVQGraphicStorage converted;
            converted.LoadFromFile(out);
            EXPECT_EQ(converted.GetFileVersion(), to);
            ASSERT_EQ(converted.GetPageCount(), 2);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(DescribePage(*converted.GetPages(i)), DescribePage(*source.GetPages(i)));
            // Converting to the file's own version must reproduce it byte for byte, which is
            // stricter than the page comparison above.
            if (from == to) {
                EXPECT_EQ(FileBytes(out), FileBytes(File(from)));
            }
        }
    }
    // Without --version, this version 1 file comes out as version 3.
    const RunResult r = Run("convert '" + File(1) + "' '" + FTemp.Path() + "/default.rpf'");
    ASSERT_EQ(r.Code, 0) << r.Err;
    TVQGraphicStorage converted;
    converted.LoadFromFile(FTemp.Path() + "/default.rpf");
    EXPECT_EQ(converted.GetFileVersion(), 3);
}

TEST_F(CliStoreTest, AFormat4FileIsNamedAndConvertToAnOlderVersionCountsWhatItReplaced) {
    TVQGraphicStorage store;
    auto page = storetest::SamplePage(0);
    // Five letters outside Windows-1252, each two bytes in UTF-8. The warning expected further
    // down counts 5 characters, not 10 bytes.
    page->TextOut(10, 10, "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"); // Athens in Greek
    store.Add(std::move(page));
    const std::string wide = FTemp.Path() + "/wide.rpf";
    // No version is set on the store, yet info must report 4: the text that format 3 cannot hold
    // decides the format.
    store.SaveToFile(wide);
    const RunResult info = Run("info '" + wide + "'");
    ASSERT_EQ(info.Code, 0) << info.Err;
    EXPECT_NE(info.Out.find("version: 4\n"), std::string::npos) << info.Out;

    const RunResult same = Run("convert '" + wide + "' '" + FTemp.Path() + "/same.rpf'");
    ASSERT_EQ(same.Code, 0) << same.Err;
    EXPECT_TRUE(same.Err.empty()) << same.Err;
    EXPECT_EQ(FileBytes(FTemp.Path() + "/same.rpf"), FileBytes(wide));

    const RunResult old = Run("convert '" + wide + "' '" + FTemp.Path() + "/old.rpf' --version 3");
    ASSERT_EQ(old.Code, 0) << old.Err;
    // Replacing characters is a warning and not a failure: the exit code stays 0, and the count
    // goes to standard error.
    EXPECT_NE(old.Err.find("5 characters outside Windows-1252 written as \"?\""), std::string::npos)
        << old.Err;
    TVQGraphicStorage back;
    back.LoadFromFile(FTemp.Path() + "/old.rpf");
    EXPECT_EQ(back.GetFileVersion(), 3);
}

TEST_F(CliStoreTest, ConvertPaintsAPageIntoAPng) {
    struct Row {
        const char* Args;
        int Width, Height;
    };
    // The sizes scale from 96 dpi and round to the nearest pixel: at 48 dpi 794 x 1123 becomes 397
    // x 561.5, hence 562. The rows also cover the default page and resolution, and both spellings
    // of an option value, with a blank and with "=".
    const Row rows[] = {
        {"", 794, 1123}, {" --page 2 --dpi 48", 397, 562}, {" --dpi=192", 1588, 2246}};
    for (const Row& row : rows) {
        const std::string png = FTemp.Path() + "/page.png";
        const RunResult r = Run("convert '" + File(3) + "' '" + png + "'" + row.Args);
        ASSERT_EQ(r.Code, 0) << row.Args << ": " << r.Err;
        QImage image(QString::fromStdString(png), "PNG");
        ASSERT_FALSE(image.isNull()) << row.Args;
        EXPECT_EQ(image.width(), row.Width) << row.Args;
        EXPECT_EQ(image.height(), row.Height) << row.Args;
        // The green cross-hatched rectangle at (50, 60)-(150, 160) left something non-white.
        const double f = row.Width / 794.0;
        // Counts pixels that are not white within the rectangle scaled to the image; at 48 dpi
        // that is x 25 to 74 and y 30 to 79. The mask drops the alpha byte, so only colour is
        // compared.
        int coloured = 0;
        for (int y = static_cast<int>(60 * f); y < static_cast<int>(160 * f); ++y)
            for (int x = static_cast<int>(50 * f); x < static_cast<int>(150 * f); ++x)
                coloured += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(coloured, 0) << row.Args;
    }
}

TEST_F(CliStoreTest, ErrorsGiveOneLineOnStandardErrorAndFail) {
    storetest::Bytes garbage;
    garbage.raw("not a prepared report at all");
    const std::string damaged = FTemp.Path() + "/damaged.rpf";
    // The header message quotes just the first 20 characters of this text, which is why the
    // expected string ends in "repor".
    std::ofstream(damaged, std::ios::binary) << garbage.b;
    const std::string v3 = "'" + File(3) + "'";
    // A page file of a few bytes that declares a page of 16384 x 16384 pixels.
    const std::string huge = FTemp.Path() + "/huge.rpf";
    {
        // 16384 x 16384 is 268435456 pixels, four times the limit of 67108864 named in the
        // message. The page has no objects, so the file stays small and only the declared size can
        // trigger the refusal.
        TVQGraphicStorage store;
        auto page = std::make_shared<TVQGraphicSurface>();
        page->SetWidth(16384);
        page->SetHeight(16384);
        store.Add(page);
        store.SaveToFile(huge);
    }
    struct Row {
        std::string Args;
        std::string Expected; // part of the message
    };
    // Each message is only a part of the line, so rows stay valid when the wording around it
    // changes. In the last row 2400 dpi is 25 times 96, which makes 794 x 1123 into 19850 x 28075.
    const Row rows[] = {
        {"info", "usage: kolvex info"},
        {"info '" + FTemp.Path() + "/missing.rpf'", "missing.rpf"},
        {"info '" + damaged + "'", "Corrupt file header \"not a prepared repor\"!"},
        {"dump '" + damaged + "'", "Corrupt file header"},
        {"dump " + v3 + " --page 0", "page 0 does not exist (the file has 2 pages)"},
        {"dump " + v3 + " --page 3", "page 3 does not exist"},
        {"dump " + v3 + " --page x", "--page needs a whole number"},
        {"dump " + v3 + " --page", "--page needs a value"},
        {"dump " + v3 + " --colour 2", "unknown option --colour"},
        {"convert " + v3, "usage: kolvex convert"},
        {"convert " + v3 + " '" + FTemp.Path() + "/o.rpf' --version 5",
         "--version must be 1, 2, 3 or 4"},
        {"convert " + v3 + " '" + FTemp.Path() + "/o.rpf' --dpi 100", "--page and --dpi apply"},
        {"convert " + v3 + " '" + FTemp.Path() + "/o.png' --version 2", "--version applies"},
        {"convert " + v3 + " '" + FTemp.Path() + "/o.png' --dpi 0", "--dpi must lie"},
        {"convert " + v3 + " '" + FTemp.Path() + "/o.png' --page 9", "page 9 does not exist"},
        {"convert " + v3 + " '" + FTemp.Path() + "/no/such/dir.rpf'", "dir.rpf"},
        {"convert '" + huge + "' '" + FTemp.Path() + "/o.png'",
         "huge.rpf: page 1 at 96 dpi would be a PNG of 16384 x 16384 pixels, more than 67108864; "
         "choose a lower --dpi"},
        {"convert " + v3 + " '" + FTemp.Path() + "/o.png' --dpi 2400",
         "page 1 at 2400 dpi would be a PNG of 19850 x 28075 pixels"},
    };
    for (const Row& row : rows) {
        const RunResult r = Run(row.Args);
        EXPECT_NE(r.Code, 0) << row.Args;
        EXPECT_TRUE(r.Out.empty()) << row.Args << ": " << r.Out;
        // Must come before the newline check below: for an empty string find gives npos and size()
        // - 1 wraps round to the same value, so that check would pass on no message at all.
        ASSERT_FALSE(r.Err.empty()) << row.Args;
        EXPECT_EQ(r.Err.rfind("kolvex: ", 0), 0u) << r.Err;
        // The first newline is also the last character, which means exactly one complete line.
        EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
        EXPECT_NE(r.Err.find(row.Expected), std::string::npos) << row.Args << ": " << r.Err;
    }
    // Many rows name o.rpf or o.png as output; a refused command must not have created either.
    EXPECT_FALSE(std::filesystem::exists(FTemp.Path() + "/o.rpf"));
    EXPECT_FALSE(std::filesystem::exists(FTemp.Path() + "/o.png"));
}

// Runs kolvex with an argument list (no shell), standard output into AStdout, in AFolder.
RunResult RunProgram(const QStringList& AArgs, const QString& AStdout, const QString& AFolder,
                     const QStringList& AEnv = {}) {
    test::TRunOptions options;
    options.With("XDG_RUNTIME_DIR", AFolder.toStdString()).In(AFolder.toStdString());
    options.StdoutFile = AStdout.toStdString();
    // Splits at the first "=" only, so a value may contain further ones. These come after the
    // runtime directory.
    for (const QString& kv : AEnv)
        options.With(kv.section('=', 0, 0).toStdString(), kv.section('=', 1).toStdString());
    std::vector<std::string> args;
    for (const QString& a : AArgs)
        args.push_back(a.toStdString());
    const test::TRun run = test::RunKolvex(args, options);
    return {run.ExitCode, "", run.Err};
}

// Page 2 of a three-page format-3 file gets a wrong page-stream signature; format 3 copies page
// records unread, so the file still loads.
std::string DamagePage2(const std::string& AFile) {
    std::string bytes = FileBytes(AFile);
    TVQGraphicStorage store;
    store.LoadFromFile(AFile);
    // Signature, macro count and macros, page count, then the offset table.
    size_t pos = 18;
    // Copies the four bytes out because the offsets in the file need not be aligned for an
    // int32_t. They are read in the byte order of the machine.
    auto i32 = [&bytes](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    const int32_t macros = i32(pos);
    pos += 4;
    // Each macro is a four-byte length followed by that many bytes, so one of length 10 moves pos
    // on by 14.
    for (int32_t m = 0; m < macros; ++m)
        pos += 4 + static_cast<size_t>(i32(pos));
    pos += 4;
    // After the page count, pos stands at the first entry of the offset table; entries are four
    // bytes, so the second page's is at pos + 4.
    const int32_t page2 = i32(pos + 4);
    bytes[static_cast<size_t>(page2) + 4] = 'X';
    std::ofstream(AFile, std::ios::binary | std::ios::trunc) << bytes;
    // The damaged content is returned so that the test can prove later that no command altered the
    // file.
    return bytes;
}

TEST_F(CliStoreTest, DamagedPageIsNamedAndNothingIsLost) {
    TVQGraphicStorage store;
    for (int i = 0; i < 3; ++i)
        store.Add(storetest::SamplePage(i));
    const std::string file = FTemp.Path() + "/a.rpf";
    store.SaveToFile(file);
    const std::string bytes = DamagePage2(file);
    const auto before = FTemp.Files();
    const std::string quoted = "'" + file + "'";
    // The first command writes onto its own input: it must fail on page 2 without having touched
    // the file. The others reach the bad page by painting, summarising and dumping.
    for (const std::string& args :
         {"convert " + quoted + " " + quoted + " --version 2",
          "convert " + quoted + " '" + FTemp.Path() + "/p.png' --page 2", "info " + quoted,
          "dump " + quoted, "dump " + quoted + " --page 2"}) {
        SCOPED_TRACE(args);
        const RunResult r = Run(args);
        EXPECT_NE(r.Code, 0);
        // Page 1 is sound, yet even a dump of the whole file must print nothing, so no
        // half-written JSON reaches the reader.
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("kolvex: " + file + ": page 2: ", 0), 0u) << r.Err;
        EXPECT_EQ(FileBytes(file), bytes);
        // Compares the number of files with that before the runs, to catch a left-over temporary
        // file or a p.png. Names beginning with "std" are left out of the count.
        auto now = FTemp.Files();
        std::erase_if(now, [](const std::string& n) { return n.starts_with("std"); });
        EXPECT_EQ(now.size(), before.size());
    }
    // The pages that are sound still convert one by one.
    EXPECT_EQ(Run("convert " + quoted + " '" + FTemp.Path() + "/p.png' --page 3").Code, 0);
}

TEST_F(CliStoreTest, InputMustBeARegularFile) {
    // A plain open for reading waits on a pipe that has no writer, so the type has to be found out
    // before such an open, or the command would hang here.
    const std::string fifo = FTemp.Path() + "/pipe.rpf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& input : {fifo, FTemp.Path()}) {
        for (const char* command : {"info", "dump"}) {
            const RunResult r = Run(std::string(command) + " '" + input + "'");
            EXPECT_NE(r.Code, 0);
            EXPECT_EQ(r.Err, "kolvex: " + input + ": not a regular file\n");
        }
    }
}

// A full disk (here /dev/full) fails the command with one line, whatever it prints.
TEST_F(CliStoreTest, EveryCommandReportsAFullOutput) {
    const QString folder = QString::fromStdString(FTemp.Path());
    const QString v3 = QString::fromStdString(File(3));
    const QStringList commands[] = {{"--version"},
                                    {"--help"},
                                    {"info", v3},
                                    {"dump", v3},
                                    {"papers"},
                                    {"papers", "--json"},
                                    {"papers", "--size", "210x297"},
                                    {"printers"},
                                    {"format", "0.00", "1.5"},
                                    {"query", "--csv", KOLVEX_TEST_DATA "/csv/inferred.csv"},
                                    {"demo", folder + "/demo"}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RunResult r = RunProgram(args, "/dev/full", folder);
        // Opening /dev/full succeeds and only writing fails. Short outputs may sit in a buffer
        // until the end, so each command has to notice a failure of the final flush as well.
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, "kolvex: cannot write the output: No space left on device\n");
    }
}

// The library clears its log at start; the program's log lives elsewhere, so a file of that name
// in the user's folder survives every run.
TEST_F(CliStoreTest, RunsLeaveTheUsersFolderAlone) {
    const std::string log = FTemp.Path() + "/vqib.log";
    std::ofstream(log) << "the user's own file\n";
    const QString folder = QString::fromStdString(FTemp.Path());
    // TMPDIR names a folder that does not exist. The run must still succeed, and must not put its
    // temporary files into the current folder instead, which the loop over the names checks.
    const RunResult r =
        RunProgram({"info", QString::fromStdString(File(3))}, folder + "/stdout.txt", folder,
                   {"TMPDIR=" + folder + "/missing"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(FileBytes(log), "the user's own file\n");
    for (const std::string& name : FTemp.Files())
        EXPECT_FALSE(name.starts_with("~qz")) << name;
}

// Interrupted while it writes its output, convert leaves neither that output's temporary file
// nor its swap file, the old output stays, and the program ends by the signal.
TEST_F(CliStoreTest, SignalDuringConvertLeavesNoFiles) {
    // Input and output share one folder and the swap files get another, so that each can be
    // checked for leftovers on its own.
    const std::string work = FTemp.Path() + "/work";
    const std::string swap = FTemp.Path() + "/swap";
    std::filesystem::create_directory(work);
    std::filesystem::create_directory(swap);
    const std::string input = work + "/big.rpf";
    {
        // Enough pages that writing them in version 2 (each parsed) takes a while.
        TVQGraphicStorage store;
        for (int i = 0; i < 40000; ++i)
            store.Add(storetest::SamplePage(i));
        store.SaveToFile(input);
    }
    const std::string output = work + "/out.rpf";
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        // Written anew for each signal, so that every round can tell whether the old output was
        // kept.
        std::ofstream(output) << "old output";
        // Started directly and not through Run, since the test needs the process id while the
        // program is still running.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(swap));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(FTemp.Path()));
        p.setProcessEnvironment(env);
        p.start(KOLVEX_BINARY_DIR "/cli/kolvex",
                {"convert", QString::fromStdString(input), QString::fromStdString(output),
                 "--version", "2"});
        ASSERT_TRUE(p.waitForStarted());
        // Wait until the output is being written: its temporary file stands beside it.
        bool writing = false;
        // Polls with a pause of 500 microseconds, so 60000 tries give the program at least 30
        // seconds to begin its output.
        for (int tries = 0; tries < 60000 && !writing && p.state() == QProcess::Running; ++tries) {
            for (const auto& e : std::filesystem::directory_iterator(work))
                writing = writing || e.path().filename().string().starts_with(".out.rpf.");
            if (!writing) ::usleep(500);
        }
        ASSERT_TRUE(writing) << "convert ended before it was interrupted";
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000));
        // Qt reports CrashExit for a process ended by a signal. Cleaning up and then leaving
        // through a normal exit would fail here.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(FileBytes(output), "old output");
        // Just big.rpf and out.rpf may remain. The listing of names is built only if the check
        // fails.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 2) << [&] {
            std::string names;
            for (const auto& e : std::filesystem::directory_iterator(work))
                names += e.path().filename().string() + " ";
            return names;
        }();
        EXPECT_TRUE(std::filesystem::is_empty(swap));
    }
}

} // namespace
} // namespace vq
