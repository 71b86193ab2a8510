// The PDF filter as a save filter: the same bytes for any number of composing threads, the
// options that embed fonts and compress content still giving valid files, failures that leave
// the target as it was, and the kolvex convert command.
#include "kolvex/filters/filter.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/internal/fontface.h"
#include "pdf_test_util.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>

namespace vq {
namespace {

using namespace pdftest;
using test::ScratchDir;

// Pages are built before any export, and the store is a bare pointer that the destructor lets go
// with Unlink(nullptr). Keep a TStore as a local that is never copied, since a copy would unlink
// the same store a second time.
struct TStore {
    TVQGraphicStorage* Store = new TVQGraphicStorage();
    explicit TStore(int APages) {
        EnsureApplication();
        for (int i = 0; i < APages; ++i) {
            // Indices 2, 5, 8 and so on give landscape pages, so page 3 is the first one lying
            // across. The convert test counts on that when it checks page sizes.
            auto p = i % 3 == 2 ? NewPage(1123, 794) : NewPage(794, 1123);
            DrawEveryKind(*p, "Page {PageNo} of {LastPageNumber}");
            // The title was recorded with its placeholders before this value existed, and
            // LastPageNumber is set on the store later still. The export therefore has to resolve
            // both, which the search for "(Page 40 of 40) Tj" confirms.
            p->GetMacros().SetValue("PageNo", std::to_string(i + 1));
            // Fonts first used on later pages, so that numbering depends on page order.
            p->GetFont().SetName(i % 2 ? "Courier New" : "Times New Roman");
            // Index i % 4 == 1 is odd, so bold falls on Courier New alone. The first three pages
            // then bring in Times New Roman regular and Courier New bold, beside the Arial of
            // every title.
            p->GetFont().SetStyle(i % 4 == 1 ? TFontStyles{fsBold} : TFontStyles{});
            p->TextOut(100, 700 - i, "Line " + std::to_string(i));
            Store->Add(p);
        }
        Store->GetMacros().SetValue("LastPageNumber", std::to_string(APages));
    }
    ~TStore() { Store->Unlink(nullptr); }
};

TEST(PDFFilter, TheFileIsTheSameForAnyNumberOfThreads) {
    ScratchDir dir;
    TStore s(40);
    // Export takes a plain function pointer, to which a capturing lambda does not convert. A
    // static can be used without capture, so both setup lambdas read the thread count from here,
    // and it must be set before each Export call.
    static int threads;
    auto setUp = [](TVQPDFFilter& f) { f.SetThreads(threads); };
    threads = 1;
    // Two exports may fall in different seconds, so the creation date is masked before comparing.
    // The single-thread file is the reference for all other counts.
    const std::string one = MaskDate(Export(*s.Store, dir.File("one.pdf"), setUp));
    ASSERT_GT(one.size(), 1000u);
    EXPECT_NE(one.find("(Page 40 of 40) Tj"), std::string::npos);
    for (int n : {2, 4, 7}) {
        threads = n;
        EXPECT_EQ(MaskDate(Export(*s.Store, dir.File("many.pdf"), setUp)), one) << n << " threads";
    }
    // Compressed on the composing threads, each page numbering its fonts and images itself:
    // the same bytes for any number of threads too.
    auto packed = [](TVQPDFFilter& f) {
        f.SetThreads(threads);
        f.SetCompressContent(true);
    };
    threads = 1;
    const std::string packedOne = MaskDate(Export(*s.Store, dir.File("p1.pdf"), packed));
    // Here a page carries a resource dictionary of its own, where uncompressed pages refer to a
    // shared object. That lets a page be compressed before the document's font and image numbers
    // are known.
    EXPECT_NE(packedOne.find("/Resources << /ProcSet"), std::string::npos);
    EXPECT_LT(packedOne.size(), one.size());
    threads = 4;
    EXPECT_EQ(MaskDate(Export(*s.Store, dir.File("p4.pdf"), packed)), packedOne);
    // A selection is composed ahead as well: pages 3 to 5 and 9.
    threads = 1;
    // Export always writes the whole store and returns only bytes. These two filters are driven
    // directly because the test needs a page selection and the count of pages composed ahead.
    TVQPDFFilter a;
    a.SetShowProgress(false);
    a.SetThreads(1);
    a.SetFileName(dir.File("a.pdf"));
    a.FilterPages(s.Store, 1, -1, "3-5;9", FilterAllPages);
    TVQPDFFilter b;
    b.SetShowProgress(false);
    b.SetThreads(4);
    b.SetFileName(dir.File("b.pdf"));
    b.FilterPages(s.Store, 1, -1, "3-5;9", FilterAllPages);
    // The selection "3-5;9" is three pages plus one, so four threads compose four ahead. With one
    // thread nothing is composed ahead, which shows that the two files came from different paths.
    EXPECT_EQ(b.GetPagesComposedAhead(), 4);
    EXPECT_EQ(a.GetPagesComposedAhead(), 0);
    EXPECT_EQ(MaskDate(ScratchDir::Read(dir.File("a.pdf"))),
              MaskDate(ScratchDir::Read(dir.File("b.pdf"))));
}

TEST(PDFFilter, EmbeddedFontsAndCompressedContentAreValid) {
    ScratchDir dir;
    TStore s(3);
    const std::string file = dir.File("packed.pdf");
    const std::string bytes = Export(*s.Store, file, [](TVQPDFFilter& f) {
        f.SetEmbedFonts(true);
        f.SetCompressContent(true);
    });
    ExpectValidXRef(bytes);
    EXPECT_NE(bytes.find("/Filter/FlateDecode"), std::string::npos);
    EXPECT_NE(bytes.find("/FontFile2 "), std::string::npos);
    // Subsets, not the whole files: every program is smaller than the smallest face's file.
    uintmax_t smallest = UINTMAX_MAX;
    for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
        TFont font;
        font.SetName(name);
        // The size limit comes from the installed font files, so the test holds on machines with
        // different faces. Taking the smallest of the three makes the comparison strict for every
        // embedded program.
        smallest = std::min(smallest, std::filesystem::file_size(FontFace(font, 96).FileName()));
    }
    const std::regex length1("/Length1 ([0-9]+)");
    int programs = 0;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), length1);
         it != std::sregex_iterator(); ++it, ++programs)
        EXPECT_LT(std::stoull((*it)[1].str()), smallest / 2);
    // One program each for Arial, Times New Roman and bold Courier New. The Helvetica texts add
    // none, being in a standard font.
    EXPECT_EQ(programs, 3);
    const std::string plain = Export(*s.Store, dir.File("plain.pdf"));
    EXPECT_EQ(plain.find("/FontFile2 "), std::string::npos);
    EXPECT_EQ(plain.find("/FlateDecode"), std::string::npos);
    // Skipping comes after the checks on the raw bytes, so those still run on a machine without
    // the readers.
    if (!HaveTool("qpdf") || !HaveTool("pdffonts") || !HaveTool("pdftotext"))
        GTEST_SKIP() << "qpdf or poppler missing";
    int code = 0;
    const std::string check = RunTool("qpdf --check '" + file + "'", code);
    EXPECT_EQ(code, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // Every TrueType font is embedded as a subset (its name tagged); the standard fonts are not.
    const std::string fonts = RunTool("pdffonts '" + file + "'", code);
    EXPECT_EQ(code, 0) << fonts;
    for (const char* name : {"Arial", "TimesNewRoman", "CourierNew"}) {
        const size_t at = fonts.find(name);
        ASSERT_NE(at, std::string::npos) << fonts;
        // Going back to the previous newline finds the start of the table row. The name itself
        // starts later in the row, behind the subset tag.
        const size_t start = fonts.rfind('\n', at) + 1;
        const std::string line = fonts.substr(start, fonts.find('\n', at) - start);
        // A subset tag is six letters and a plus sign, as in ABCDEF+Arial, so the plus stands at
        // index 6.
        EXPECT_EQ(line.find('+'), 6u) << line;
        EXPECT_NE(line.find("TrueType"), std::string::npos) << line;
        EXPECT_NE(line.find("WinAnsi          yes yes "), std::string::npos) << line;
    }
    const std::string text = RunTool("pdftotext '" + file + "' -", code);
    EXPECT_NE(text.find("Page 2 of 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Line 2"), std::string::npos) << text;
}

TEST(PDFFilter, AFailedExportLeavesTheTargetAsItWas) {
    ScratchDir dir;
    TStore s(4);
    // A damaged picture on page 3 fails the export there.
    auto page = s.Store->GetPages(2);
    auto* image = page->NewObject<TVQImageObject>();
    image->SetBoundsRect({10, 10, 50, 50});
    // The prefix announces a bitmap but forty letters x follow, so the picture can be stored yet
    // fails when the export decodes it.
    image->SetData("BMP" + std::string(40, 'x'));
    // The changed page is handed back to the store, so that the export meets the damaged picture.
    s.Store->Update(*page);
    // One thread and four take different routes to the failure. In both cases the exception has to
    // reach the caller of FilterPages.
    for (int threads : {1, 4}) {
        const std::string target = dir.File("report.pdf");
        ScratchDir::Write(target, "old contents");
        TVQPDFFilter f;
        f.SetShowProgress(false);
        f.SetThreads(threads);
        f.SetFileName(target);
        EXPECT_THROW(f.FilterPages(s.Store), Exception) << threads;
        EXPECT_EQ(ScratchDir::Read(target), "old contents") << threads;
        // The directory holds nothing but the target, so a count of one also proves that no partly
        // written file was left under another name.
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u) << "no temporary file stays behind";
    }
}

TEST(PDFFilter, SaveFilterByFileNameFindsIt) {
    TVQPDFFilter f;
    // The lookup returns the address of this local, so constructing a filter is enough to make it
    // findable. The extension is matched without regard to case.
    EXPECT_EQ(SaveFilterByFileName("x/Report.PDF"), &f);
    EXPECT_EQ(SaveFilterByFileName("report.txt"), nullptr);
    EXPECT_EQ(f.GetDisplayName(), "PDF Document");
    EXPECT_EQ(f.GetImageFormat(), ifJPeg);
    EXPECT_FALSE(f.GetEmbedFonts());
    EXPECT_FALSE(f.GetCompressContent());
}

TEST(PDFFilter, ConvertCommandWritesThePagesAsked) {
    if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
    ScratchDir dir;
    TStore s(5);
    const std::string rpf = dir.File("in.rpf");
    s.Store->SaveToFile(rpf);
    const std::string kolvex = std::string(KOLVEX_BINARY_DIR) + "/cli/kolvex";
    int code = 0;
    std::string out =
        RunTool(kolvex + " convert '" + rpf + "' '" + dir.File("all.pdf") + "'", code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(RunTool("pdfinfo '" + dir.File("all.pdf") + "'", code).find("Pages:           5"),
              std::string::npos);
    // The page list is quoted because an unquoted semicolon would end the shell command after
    // "2-3".
    out = RunTool(kolvex + " convert '" + rpf + "' '" + dir.File("some.pdf") + "' --pages '2-3;5'",
                  code);
    EXPECT_EQ(code, 0) << out;
    // Asking for pages 1 to 3 makes pdfinfo list each size. Store pages 2, 3 and 5 become 1, 2 and
    // 3, and the landscape page measures 1123 * 0.75 = 842.25 by 794 * 0.75 = 595.5 points.
    const std::string info = RunTool("pdfinfo -f 1 -l 3 '" + dir.File("some.pdf") + "'", code);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    // Page 3 of the store is landscape; it is the second page written.
    EXPECT_NE(info.find("Page    2 size:  842.25 x 595.5 pts"), std::string::npos) << info;
    // An extension no filter writes is refused and nothing is written.
    out = RunTool(kolvex + " convert '" + rpf + "' '" + dir.File("out.xyz") + "'", code);
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find("no output format"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.xyz")));
    // The prepared-report and PNG outputs stay.
    out =
        RunTool(kolvex + " convert '" + rpf + "' '" + dir.File("copy.rpf") + "' --version 2", code);
    EXPECT_EQ(code, 0) << out;
    out = RunTool(kolvex + " convert '" + rpf + "' '" + dir.File("p.png") + "' --page 2", code);
    EXPECT_EQ(code, 0) << out;
    out = RunTool(kolvex + " convert '" + rpf + "' '" + dir.File("p2.png") + "' --pages 2", code);
    EXPECT_NE(code, 0) << "--pages is for save filters";
}

} // namespace
} // namespace vq
