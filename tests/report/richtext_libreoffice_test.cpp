// LibreOffice as an outside reader of the rich-text documents: every document of the
// interpreter's table and every RTF file LibreOffice itself wrote among the fixtures, converted
// to plain text in one headless run, gives the same words in the same order as the text objects
// the interpreter records.
#include "richtext_cases.h"

#include "../support/run.h"
#include "../support/scratch_dir.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/report/richtext.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

namespace vq::test {
namespace {

// Compares words, not layout. RenderRichText records a document onto a surface, RecordedText puts
// the recorded pieces back together as one string, and Words and Joined bring it and the converted
// text to single blanks, so that line breaks, tabs and spacing do not count. The test gathers the
// documents first, writes them into a scratch directory, converts them in one soffice run and only
// then compares; the document's name links the input file, the output file and the trace.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The recorded texts as one text: pieces that touch on a line join, others are apart.
std::string RecordedText(const std::string& document, bool wordWrap) {
    TVQGraphicSurface surface;
    surface.GetFont().SetName(kElementFont);
    surface.GetFont().SetSize(kElementSize);
    RenderRichText(document, surface, Rect(0, 0, 400, 4000), wordWrap);
    std::string text;
    const TVQMetaRect* last = nullptr;
    for (int i = 0; i < surface.GetObjectCount(); ++i) {
        const auto* t = dynamic_cast<const TVQTextObject*>(surface.ObjectAt(i));
        if (!t) continue;
        const TVQMetaRect& b = t->GetBoundsRect();
        // A blank goes in where the line changed or a gap lies between the pieces. WrapAtBlanks
        // records "one two" and "three four" without the blank at the break, and joining them bare
        // would make the word "twothree".
        if (last && !(last->Top == b.Top && last->Right == b.Left)) text += ' ';
        text += t->GetText();
        last = &b;
    }
    return text;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string all;
    for (const std::string& w : words)
        all += (all.empty() ? "" : " ") + w;
    return all;
}

TEST(RichTextLibreOffice, ReadsTheSameWordsInTheSameOrder) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    // The comparison needs an installed LibreOffice, so without one the test is skipped instead of
    // failing.
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice (LibreOffice) not installed";
    const std::string program = soffice.toStdString();
    const TRun version = RunProgram(program, {"--version"});
    std::cout << "Outside reader: " << version.Out;

    ScratchDir dir;
    std::filesystem::create_directory(dir.File("in"));
    struct TDocument {
        std::string Name;
        std::string Text;
        bool WordWrap;
    };
    std::vector<TDocument> documents;
    for (const TRichCase& c : RichCases())
        if (c.SameWords) documents.push_back({c.Name, c.Document, c.WordWrap});
    const std::filesystem::path fixtures =
        std::filesystem::path(KOLVEX_SOURCE_DIR) / "tests/fixtures/rtf";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
        documents.push_back(
            {entry.path().stem().string(), ScratchDir::Read(entry.path().string()), true});
    // The table gives 19 documents with SameWords set, so at least one fixture must be found as
    // well.
    ASSERT_GE(documents.size(), 20u);

    // A profile of its own keeps the run apart from the user's settings and from an office already
    // running.
    std::vector<std::string> arguments = {"-env:UserInstallation=file://" + dir.File("profile"),
                                          "--headless",
                                          "--convert-to",
                                          "txt:Text (encoded):UTF8",
                                          "--outdir",
                                          dir.File("out")};
    for (const TDocument& d : documents) {
        // Names must differ across the table and the fixtures, since a second document of the same
        // name would overwrite the first.
        ScratchDir::Write(dir.File("in/" + d.Name + ".rtf"), d.Text);
        arguments.push_back(dir.File("in/" + d.Name + ".rtf"));
    }
    TRunOptions options;
    options.TimeoutMs = 120000;
    const TRun run = RunProgram(program, arguments, options);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    for (const TDocument& d : documents) {
        SCOPED_TRACE(d.Name);
        std::string converted = ScratchDir::Read(dir.File("out/" + d.Name + ".txt"));
        ASSERT_FALSE(converted.empty()) << run.Out << run.Err;
        // The UTF-8 byte order mark would otherwise stick to the first word and make it differ.
        if (converted.rfind("\xEF\xBB\xBF", 0) == 0) converted.erase(0, 3);
        EXPECT_EQ(Joined(Words(RecordedText(d.Text, d.WordWrap))), Joined(Words(converted)));
    }
}

} // namespace
} // namespace vq::test
