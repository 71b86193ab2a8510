// HTML documents read back by outside readers: html5lib parses every document strictly, and one
// Chromium run opens them all (each in a frame of one wrapper page), whose screenshot of every
// page is compared with our own painting of it and whose DOM gives the texts, pictures and links.
// The documents: pages with every kind of object under hostile names in both styles, and the
// example reports (rich text and barcode pictures among them) written by `kolvex render` and
// `kolvex convert`.
#include "kolvex/filters/html/htmlfilter.h"
#include "kolvex/filters/html/htmltext.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/pagerender_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"

#include "pdf_test_util.h"
#include "support/imagediff.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace vq {
namespace {

using test::RunKolvex;
using test::RunProgram;
using test::ScratchDir;

// Glyphs are rasterised a little differently by the browser: a page full of text differs in
// about 1.5 % of its pixels, and by 3 % when it is one pixel off.
constexpr double kMaxDifference = 0.02;

const std::string kHostileTitle = "Q&A <b>\"quoted\"</b> \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 5%";
// Blanks, markup characters, quotes, "#" and "%" in the file name.
const std::string kHostileName = "a&b <\"c'> #1 %2.htm";

// A program from a setting (an environment variable) or from PATH; empty when there is none.
std::string FindProgram(const char* ASetting, std::initializer_list<const char*> ANames) {
    if (const char* set = std::getenv(ASetting); set && *set) return set;
    for (const char* name : ANames) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found.toStdString();
    }
    return {};
}

// A Python that has html5lib (KOLVEX_PYTHON, else the system's, else the first on PATH).
std::string FindHtml5lib() {
    std::vector<std::string> candidates;
    if (const char* set = std::getenv("KOLVEX_PYTHON"); set && *set) candidates.push_back(set);
    candidates.push_back("/usr/bin/python3");
    const QString path = QStandardPaths::findExecutable("python3");
    if (!path.isEmpty()) candidates.push_back(path.toStdString());
    for (const std::string& python : candidates)
        if (RunProgram(python, {"-c", "import html5lib"}).ExitCode == 0) return python;
    return {};
}

// One document the readers look at, and the pages of the store it was written from.
struct TDocument {
    std::string File;
    std::vector<std::shared_ptr<TVQGraphicSurface>> Pages;
    bool Hostile = false;
};

// The page's texts as a reader sees them: display texts, blanks collapsed.
std::vector<std::string> ExpectedTexts(const TVQGraphicSurface& APage) {
    std::vector<std::string> texts;
    for (int i = 0; i < APage.GetObjectCount(); ++i) {
        const auto* t = dynamic_cast<const TVQTextObject*>(APage.GetObjects(i));
        if (!t || t->GetDisplayText().empty()) continue;
        texts.push_back(HTMLRecordedText(t->GetDisplayText()));
    }
    return texts;
}

std::string Collapsed(std::string AText) {
    std::string out;
    for (char c : AText)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Hatched brushes on boxes and drawings, in the free right column of a portrait page.
const QRect kHatchArea(590, 90, 180, 500);
void DrawHatches(TVQGraphicSurface& APage) {
    APage.GetPen().SetWidth(1);
    APage.GetPen().SetColor(clBlack);
    APage.GetBrush().SetColor(clNavy);
    APage.GetBrush().SetStyle(bsCross);
    APage.FillRect(Rect(603, 101, 757, 199));
    APage.GetBrush().SetStyle(bsFDiagonal);
    APage.Rectangle(600, 240, 760, 340);
    APage.GetBrush().SetStyle(bsBDiagonal);
    APage.Ellipse(600, 380, 760, 480);
    APage.GetBrush().SetStyle(bsDiagCross);
    APage.Polygon({{600, 580}, {680, 500}, {760, 580}});
    APage.GetBrush().SetStyle(bsSolid);
}

// Every document of the tests, written into one folder.
class TDocuments {
public:
    TDocuments() {
        EnsureApplication();
        FStore->SetTitle(kHostileTitle);
        auto p = pdftest::NewPage(794, 1123);
        pdftest::DrawEveryKind(*p, "Portrait page");
        p->TextOut(600, 1080, "Foot & \"quotes\" <tag>");
        DrawHatches(*p);
        FStore->Add(p);
        auto q = pdftest::NewPage(1123, 794);
        pdftest::DrawEveryKind(*q, "Landscape page");
        q->TextOut(900, 740, "Bottom \xC3\xA9\xE2\x82\xAC");
        FStore->Add(q);
        const std::vector<std::shared_ptr<TVQGraphicSurface>> mixed{FStore->GetPages(0),
                                                                    FStore->GetPages(1)};
        Export(dsCSS2, Dir.File("mixed.html"));
        Docs.push_back({Dir.File("mixed.html"), mixed, false});
        Export(dsOldStyle, Dir.File(kHostileName));
        Docs.push_back({Dir.File(kHostileName), {mixed[0]}, true});
        Docs.push_back({Dir.File("a&b <\"c'> #1 %21.htm"), {mixed[1]}, true});
        for (const char* name : {"customers", "orders_by_customer", "invoices", "address_labels",
                                 "composite", "product_sheets", "shipping_labels"})
            AddExample(name);
    }
    ~TDocuments() {
        Docs.clear();
        FExamples.clear();
        FStore->Unlink(nullptr);
    }
    std::string Error;
    ScratchDir Dir;
    std::vector<TDocument> Docs;

private:
    void Export(TVQHTMLDocumentStyle AStyle, const std::string& AFile) {
        TVQHTMLFilter filter;
        filter.SetShowProgress(false);
        filter.SetDocumentStyle(AStyle);
        filter.SetFileName(AFile);
        filter.FilterPages(FStore);
    }
    // The first page of an example: `render` into a prepared report and from it `convert` into
    // HTML; the invoices go straight from `render` into HTML.
    void AddExample(const std::string& AName) {
        const std::string definition =
            std::string(KOLVEX_BINARY_DIR) + "/examples/" + AName + ".json";
        const std::string rpf = Dir.File(AName + ".rpf");
        const std::string html = Dir.File(AName + ".html");
        auto run = RunKolvex({"render", definition, "-o", rpf});
        if (run.ExitCode != 0) Error += run.Err;
        if (AName == "invoices")
            run = RunKolvex({"render", definition, "-o", html, "--pages", "1"});
        else
            run = RunKolvex({"convert", rpf, html, "--pages", "1"});
        if (run.ExitCode != 0) Error += run.Err;
        auto* store = new TVQGraphicStorage();
        FExamples.emplace_back(store, [](TVQGraphicStorage* s) { s->Unlink(nullptr); });
        try {
            store->LoadFromFile(rpf);
            Docs.push_back({html, {store->GetPages(0)}, false});
        } catch (const std::exception& e) {
            Error += e.what();
        }
    }
    TVQGraphicStorage* FStore = new TVQGraphicStorage();
    std::vector<std::unique_ptr<TVQGraphicStorage, void (*)(TVQGraphicStorage*)>> FExamples;
};

TEST(HTMLReaders, Html5libParsesEveryDocumentWithoutError) {
    const std::string python = FindHtml5lib();
    if (python.empty()) GTEST_SKIP() << "python3 with html5lib (python3-html5lib) missing";
    TDocuments d;
    ASSERT_EQ(d.Error, "");
    const char* script = R"(import sys, html5lib
failed = 0
for name in sys.argv[1:]:
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        with open(name, 'rb') as f:
            tree = parser.parse(f)
        print('ok', tree.find('head/meta').get('charset'), parser.documentEncoding)
    except Exception as e:
        failed += 1
        print('error', name, repr(e), parser.errors[:3])
sys.exit(1 if failed else 0)
)";
    std::vector<std::string> args{"-c", script};
    for (const TDocument& doc : d.Docs)
        args.push_back(doc.File);
    const auto run = RunProgram(python, args);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    // Every document declares UTF-8 in its first element and is read as UTF-8.
    size_t oks = 0;
    for (size_t at = run.Out.find("ok utf-8 utf-8\n"); at != std::string::npos;
         at = run.Out.find("ok utf-8 utf-8\n", at + 1))
        ++oks;
    EXPECT_EQ(oks, d.Docs.size()) << run.Out;
}

// The wrapper page: each document in a frame of its own, side by side in rows; its script puts
// what each frame's DOM holds into #out as percent-encoded JSON.
std::string WrapperPage(const std::vector<TDocument>& ADocs, std::vector<QPoint>& AOrigins,
                        QSize& ASize) {
    std::string frames;
    int x = 0, y = 0, rowHeight = 0;
    for (size_t i = 0; i < ADocs.size(); ++i) {
        int w = 0, h = 0;
        for (const auto& p : ADocs[i].Pages) {
            w = std::max(w, p->GetWidth());
            h += p->GetHeight() + 60;
        }
        w += 16;
        h += 16;
        if (i % 4 == 0 && i > 0) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        AOrigins.emplace_back(x, y);
        frames += "<iframe src=\"" +
                  QUrl::fromLocalFile(QString::fromStdString(ADocs[i].File))
                      .toString(QUrl::FullyEncoded)
                      .toStdString() +
                  "\" style=\"left:" + std::to_string(x) + "px;top:" + std::to_string(y) +
                  "px;width:" + std::to_string(w) + "px;height:" + std::to_string(h) +
                  "px\"></iframe>\n";
        x += w;
        rowHeight = std::max(rowHeight, h);
        ASize.setWidth(std::max(ASize.width(), x));
    }
    ASize.setHeight(y + rowHeight);
    return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
body {margin:0} iframe {position:absolute; border:0; margin:0; padding:0}
</style></head><body>
)" + frames +
           R"(<pre id="out" hidden></pre>
<script>
window.addEventListener('load', () => {
  const docs = [];
  for (const f of document.querySelectorAll('iframe')) {
    const d = f.contentDocument;
    docs.push({
      title: d.title, mode: d.compatMode, charset: d.characterSet,
      pages: [...d.querySelectorAll('div.page')].map(p => {
        const r = p.getBoundingClientRect();
        return {x: r.left, y: r.top, w: r.width, h: r.height,
                texts: [...p.querySelectorAll(':scope > div.t')].map(t => t.textContent)};
      }),
      images: [...d.images].map(i => ({src: i.getAttribute('src'), url: i.src,
                                         loaded: i.complete && i.naturalWidth > 0})),
      links: [...d.querySelectorAll('a')].map(a => a.href)
    });
  }
  document.getElementById('out').textContent = encodeURIComponent(JSON.stringify(docs));
});
</script></body></html>
)";
}

TEST(HTMLReaders, ChromiumShowsEveryPageAsWePaintIt) {
    const std::string chromium = FindProgram("KOLVEX_CHROMIUM", {"chromium", "chromium-browser"});
    if (chromium.empty()) GTEST_SKIP() << "chromium missing (or set KOLVEX_CHROMIUM)";
    TDocuments d;
    ASSERT_EQ(d.Error, "");
    std::vector<QPoint> origins;
    QSize size(0, 0);
    const std::string wrapper = d.Dir.File("wrapper.html");
    ScratchDir::Write(wrapper, WrapperPage(d.Docs, origins, size));
    ScratchDir profile;
    std::vector<std::string> args{"--headless",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--hide-scrollbars",
                                  "--allow-file-access-from-files",
                                  "--force-device-scale-factor=1",
                                  "--user-data-dir=" + profile.Path(),
                                  "--window-size=" + std::to_string(size.width()) + "," +
                                      std::to_string(size.height()),
                                  "--screenshot=" + d.Dir.File("shot.png"),
                                  "--dump-dom"};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back(QUrl::fromLocalFile(QString::fromStdString(wrapper)).toString().toStdString());
    test::TRunOptions options;
    options.TimeoutMs = 120000;
    const auto run = RunProgram(chromium, args, options);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const size_t start = run.Out.find("<pre id=\"out\" hidden=\"\">");
    ASSERT_NE(start, std::string::npos) << run.Out;
    const size_t from = run.Out.find('>', start) + 1;
    const std::string encoded = run.Out.substr(from, run.Out.find("</pre>", from) - from);
    const QJsonArray docs =
        QJsonDocument::fromJson(
            QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded)).toUtf8())
            .array();
    ASSERT_EQ(docs.size(), static_cast<qsizetype>(d.Docs.size())) << encoded;
    const QImage shot(QString::fromStdString(d.Dir.File("shot.png")));
    ASSERT_FALSE(shot.isNull());

    for (size_t i = 0; i < d.Docs.size(); ++i) {
        const TDocument& doc = d.Docs[i];
        SCOPED_TRACE(doc.File);
        const QJsonObject dom = docs[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(dom["mode"].toString().toStdString(), "CSS1Compat") << "standards mode";
        EXPECT_EQ(dom["charset"].toString().toStdString(), "UTF-8");
        const QJsonArray pages = dom["pages"].toArray();
        ASSERT_EQ(pages.size(), static_cast<qsizetype>(doc.Pages.size()));
        for (size_t n = 0; n < doc.Pages.size(); ++n) {
            TVQGraphicSurface& page = *doc.Pages[n];
            const QJsonObject p = pages[static_cast<qsizetype>(n)].toObject();
            // The texts in recorded order, hostile ones intact.
            std::vector<std::string> shown;
            for (const auto& t : p["texts"].toArray())
                shown.push_back(Collapsed(t.toString().toStdString()));
            std::vector<std::string> expected;
            for (const std::string& t : ExpectedTexts(page))
                expected.push_back(Collapsed(t));
            EXPECT_EQ(shown, expected) << "page " << n + 1;
            // The screenshot of the page against our painting of it.
            const QRect box(origins[i].x() + p["x"].toInt(), origins[i].y() + p["y"].toInt(),
                            p["w"].toInt(), p["h"].toInt());
            ASSERT_EQ(box.size(), QSize(page.GetWidth(), page.GetHeight()));
            const QImage own = RenderPage(page, 96);
            const double diff = test::ImageDifference(own, shot.copy(box));
            EXPECT_LT(diff, kMaxDifference) << "page " << n + 1;
            RecordProperty("difference_" + std::to_string(i) + "_" + std::to_string(n + 1),
                           std::to_string(diff));
            if (i == 0 && n == 0) {
                // The hatches on their own, as closely as the rest.
                const QRect area = kHatchArea.translated(box.topLeft());
                const double hatches = test::ImageDifference(own.copy(kHatchArea), shot.copy(area));
                EXPECT_LT(hatches, kMaxDifference);
                RecordProperty("difference_hatches", std::to_string(hatches));
            }
            if (doc.File == d.Dir.File("customers.html")) {
                // The measure sees a shift of two pixels on a page full of text.
                EXPECT_GT(test::ImageDifference(own, shot.copy(box.translated(0, 2))),
                          kMaxDifference);
            }
        }
        // Every picture loaded, from a file beside the document.
        for (const auto& image : dom["images"].toArray()) {
            const QJsonObject im = image.toObject();
            EXPECT_TRUE(im["loaded"].toBool()) << im["src"].toString().toStdString();
            const QString local = QUrl(im["url"].toString()).toLocalFile();
            EXPECT_EQ(QFileInfo(local).absolutePath().toStdString(), d.Dir.Path());
        }
        if (i == 0) {
            EXPECT_EQ(dom["title"].toString().toStdString(), HTMLRecordedText(kHostileTitle));
            EXPECT_EQ(dom["images"].toArray().size(), 2);
        }
        // The links lead to the sibling documents.
        if (doc.Hostile) {
            const QJsonArray links = dom["links"].toArray();
            EXPECT_FALSE(links.isEmpty());
            for (const auto& link : links) {
                const std::string target = QUrl(link.toString()).toLocalFile().toStdString();
                EXPECT_TRUE(std::filesystem::exists(target)) << link.toString().toStdString();
            }
        }
    }
}

} // namespace
} // namespace vq
