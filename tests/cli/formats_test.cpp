// The table of output formats as the commands see it: a format registered by the program reaches
// convert, render and the help texts; --pages that selects nothing writes nothing.
#include "support/run.h"
#include "support/scratch_dir.h"

#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// Runs the kolvex command that has the fake format built in and judges it by its exit code, its
// messages and the bytes of the files it leaves. ThreePages makes the common input, a prepared
// report whose page n holds n objects, so the fake output shows which pages were written and in
// what order. RunFake starts the program and ReadText reads the result back. Each test works in
// its own ScratchDir, so a count of its files tells whether a refused command still wrote
// something.
const std::string kExamples = std::string(KOLVEX_BINARY_DIR) + "/examples";

// The offscreen platform lets Qt start on a machine without a display, which a build server
// usually is.
TRun RunFake(const std::vector<std::string>& AArgs) {
    TRunOptions options;
    options.Set.push_back({"QT_QPA_PLATFORM", "offscreen"});
    return RunProgram(std::string(KOLVEX_BINARY_DIR) + "/tests/kolvex_fakeformat", AArgs, options);
}

// Binary mode keeps line ends and PDF bytes as they were written. A file that cannot be opened
// gives an empty string and no error, so the tests assert the exit code before they look at the
// text.
std::string ReadText(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Three pages of 1, 2 and 3 objects.
std::string ThreePages(ScratchDir& ADir) {
    const std::string file = ADir.File("three.rpf");
    auto* store = new TVQGraphicStorage();
    for (int i = 1; i <= 3; ++i) {
        auto page = std::make_shared<TVQGraphicSurface>();
        page->SetWidth(200);
        page->SetHeight(300);
        // Page i gets i rectangles, 10 units high and 20 apart: those of page 3 start at 10, 30
        // and 50, so they neither overlap nor leave the page.
        for (int j = 0; j < i; ++j)
            page->Rectangle(Rect(10, 10 + j * 20, 50, 20 + j * 20));
        store->Add(page);
    }
    store->SaveToFile(file);
    store->Unlink(nullptr);
    return file;
}

TEST(OutputFormats, ARegisteredFormatReachesConvertRenderAndHelp) {
    ScratchDir dir;
    const std::string rpf = ThreePages(dir);

    // The format registers ".fake" in lower case; the upper-case name checks that the extension is
    // matched whatever its case.
    TRun run = RunFake({"convert", rpf, dir.File("out.FAKE")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadText(dir.File("out.FAKE")),
              "fake document\npage 1: 1 objects\npage 2: 2 objects\npage 3: 3 objects\nend\n");
    // The second extension it claims, and a selection.
    run = RunFake({"convert", rpf, dir.File("out.fk"), "--pages=3;1"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The selection is a set, not an order: "3;1" still writes page 1 before page 3. The page
    // numbers are those of the input, not counted anew.
    EXPECT_EQ(ReadText(dir.File("out.fk")),
              "fake document\npage 1: 1 objects\npage 3: 3 objects\nend\n");

    run = RunFake({"render", kExamples + "/customers.json", "--output", dir.File("list.fake")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string list = ReadText(dir.File("list.fake"));
    // With position 0, rfind is a test for how the text starts. The object count of the page is
    // left out because it depends on the layout of the example.
    EXPECT_EQ(list.rfind("fake document\npage 1: ", 0), 0u) << list;

    // The error for an unclaimed extension lists it, as do the help texts.
    run = RunFake({"convert", rpf, dir.File("out.txt")});
    EXPECT_NE(run.ExitCode, 0);
    // The built-in formats (more join them as they are built), the host's last.
    const std::string head = "kolvex: " + dir.File("out.txt") +
                             ": no output format for this file extension (.rpf, .png, ";
    // The head ends after ".png, ", so only the start of the list is fixed and a new built-in
    // format further on does not break the test.
    EXPECT_EQ(run.Err.rfind(head, 0), 0u) << run.Err;
    for (const char* builtIn : {".html, .htm, ", ".pdf, ", ".rtf, ", ".xls, .xlsx, "})
        EXPECT_NE(run.Err.find(builtIn), std::string::npos) << run.Err;
    // The second extension was registered as "fk" without a dot and is listed with one. The
    // closing bracket and line end show that nothing follows the host's format.
    EXPECT_TRUE(run.Err.ends_with(", .fake, .fk)\n")) << run.Err;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"render", "--help"}, {"convert", "--help"}}) {
        run = RunFake(args);
        EXPECT_EQ(run.ExitCode, 0) << args[0];
        // The extensions are padded to 14 columns: ".fake .fk" is 9 characters and 5 blanks,
        // ".pdf" is 4 and 10. A change of that width breaks both checks.
        EXPECT_NE(run.Out.find(".fake .fk     one line per page, for the tests\n"),
                  std::string::npos)
            << run.Out;
        EXPECT_NE(run.Out.find(".pdf          PDF document\n"), std::string::npos) << run.Out;
    }
}

TEST(OutputFormats, PagesThatSelectNothingWriteNothing) {
    ScratchDir dir;
    const std::string rpf = ThreePages(dir);
    // Characters are counted from 1 in the messages: in "1-2-3" the second dash is character 4,
    // and in "2;" character 3 lies just past the end, where a number was still due.
    struct Row {
        const char* Pages;
        std::string Error;
    } rows[] = {
        {"5", "--pages \"5\" selects no page of the 3 pages; nothing was written"},
        {"4-9", "--pages \"4-9\" selects no page of the 3 pages; nothing was written"},
        {"abc", "--pages \"abc\": at character 1: expected a page number"},
        {"1,2", "--pages \"1,2\": at character 2: expected \";\" or \"-\" between page numbers"},
        {"1-2-3",
         "--pages \"1-2-3\": at character 4: expected \";\" or \"-\" between page numbers"},
        {"2;", "--pages \"2;\": at character 3: expected a page number"},
    };
    // Each text goes through both commands, since convert and render must refuse it in the same
    // way.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Pages);
        for (const char* command : {"convert", "render"}) {
            const std::vector<std::string> args =
                std::string(command) == "convert"
                    ? std::vector<std::string>{"convert", rpf, dir.File("out.fake"), "--pages",
                                               row.Pages}
                    : std::vector<std::string>{"render",  kExamples + "/address_labels.json",
                                               "-o",      dir.File("out.fake"),
                                               "--pages", row.Pages};
            const TRun run = RunFake(args);
            EXPECT_EQ(run.ExitCode, 1) << command;
            // A report of other than three pages names its own count.
            if (std::string(command) == "convert" || row.Error.find("selects") == std::string::npos)
                EXPECT_EQ(run.Err, "kolvex: " + row.Error + "\n") << command;
            else
                EXPECT_NE(run.Err.find("selects no page of the"), std::string::npos) << run.Err;
            // The directory holds only three.rpf at this point, so a count of 1 rules out both
            // out.fake and a leftover temporary file.
            EXPECT_EQ(dir.Files().size(), 1u) << command << ": an output was written";
        }
    }
    // Blanks around numbers and ranges either way round still select.
    const TRun run = RunFake({"convert", rpf, dir.File("ok.fake"), "--pages", " 3 - 2 "});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // "3 - 2" is read as pages 2 to 3, and they are written in ascending order.
    EXPECT_EQ(ReadText(dir.File("ok.fake")),
              "fake document\npage 2: 2 objects\npage 3: 3 objects\nend\n");
}

// Settings of the chosen format reach its filter from the definition's "outputs" and from --set,
// the command line's last; names and values are checked against what the filter publishes.
TEST(OutputFormats, SettingsComeFromTheDefinitionAndTheCommandLine) {
    ScratchDir dir;
    const std::string rpf = ThreePages(dir);
    // A PDF names FlateDecode in the dictionary of a deflated stream, so finding that name
    // anywhere in the file means that something in it is compressed.
    const auto compressed = [&](const std::string& AFile) {
        return ReadText(AFile).find("/FlateDecode") != std::string::npos;
    };
    // The commands compress by default (a host's filter does not); --set turns it off.
    TRun run = RunFake({"convert", rpf, dir.File("packed.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(compressed(dir.File("packed.pdf")));
    run = RunFake({"convert", rpf, dir.File("plain.pdf"), "--set", "CompressContent=false"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_FALSE(compressed(dir.File("plain.pdf")));

    // The definition's settings over the command's default, --set over both.
    std::string definition = ReadText(std::string(KOLVEX_SOURCE_DIR) + "/examples/customers.json");
    // The last brace closes the definition's outermost object, so the text put in front of it
    // becomes one more top-level member; its leading comma separates it from the member before.
    const size_t end = definition.rfind('}');
    definition.insert(end, ", \"outputs\": {\"pdf\": {\"CompressContent\": false}}");
    // The definition names its database by a bare file name, so the database has to lie beside the
    // edited copy.
    std::filesystem::copy_file(kExamples + "/shop.sqlite", dir.File("shop.sqlite"));
    { std::ofstream(dir.File("list.json"), std::ios::binary) << definition; }
    run = RunFake({"render", dir.File("list.json"), "-o", dir.File("list.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_FALSE(compressed(dir.File("list.pdf")));
    // The same definition still says false here, so a compressed result can only come from the
    // command line.
    run = RunFake({"render", dir.File("list.json"), "-o", dir.File("list2.pdf"), "--set",
                   "CompressContent=true"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(compressed(dir.File("list2.pdf")));

    // Counted after the good runs and before the refused ones, which must leave the number as it
    // is.
    const size_t files = dir.Files().size();
    // Error is only the start of the message after "kolvex: ", so wording that follows it, such as
    // a list of properties, is left open.
    struct Row {
        std::vector<std::string> Args;
        std::string Error;
    } rows[] = {
        {{"convert", rpf, dir.File("x.pdf"), "--set", "Nosuch=1"},
         "--set Nosuch=1: Class TVQPDFFilter has no property \"Nosuch\""},
        {{"convert", rpf, dir.File("x.pdf"), "--set", "EmbedFonts=maybe"},
         "--set EmbedFonts=maybe: Invalid value \"maybe\" for property TVQPDFFilter.EmbedFonts"},
        {{"convert", rpf, dir.File("x.rpf"), "--set", "EmbedFonts=true"},
         "--set applies to an output written by a save filter, such as a PDF"},
        {{"render", dir.File("list.json"), "-o", dir.File("x.pdf"), "--set", "Copies"},
         "--set needs NAME=VALUE, not \"Copies\""},
        // The fake format's filter publishes only what every save filter does.
        {{"convert", rpf, dir.File("x.fake"), "--set", "EmbedFonts=true"},
         "--set EmbedFonts=true: Class TVQCustomSaveFilter has no property \"EmbedFonts\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Error);
        run = RunFake(row.Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err.rfind("kolvex: " + row.Error, 0), 0u) << run.Err;
    }
    EXPECT_EQ(dir.Files().size(), files) << "an output was written";
}

} // namespace
} // namespace vq::test
