// The customer list's page model, as a report will drive it: walk the rows of the SQL data set,
// take the six display texts, record each cell (ID and Balance right-aligned and measured), a
// grey fill on every second row, page header, column header, footer and rule; add the pages to a
// store and save the ".rpf". Prints each stage's time, its cost per object and the peak memory.
//
//   customerlist_bench DB [--rows N] [--bands] [--clone] [--out FILE.rpf]
//
// DB is the customers database of the reference data (any number of rows >= N). --bands records
// every row on a band surface first and moves its objects onto the page, as the band engine does
// (--clone copies them instead, keeping the band's objects). Without --out the ".rpf" goes to a
// temporary file that is removed.
#include "kolvex/data/sqldataset.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/formatsettings.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/tempfiles.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

using namespace vq;
using Clock = std::chrono::steady_clock;

// The reference layout in points (A4 portrait, 10 mm margins), converted to 96-dpi pixels.
constexpr double kPageW = 595.2755905511812, kPageH = 841.8897637795277;
constexpr double kMargin = 10 * 72 / 25.4, kHeaderH = 24, kFooterH = 16, kFramePad = 6;
constexpr double kRowH = 14, kPadLR = 3, kPadTB = 1.5, kSummarySpace = 6, kLeading = 11;
constexpr double kColW[6] = {45, 145, 115, 95, 70, 56};
constexpr bool kColRight[6] = {true, false, false, false, true, false};
const char* const kHeadings[6] = {"ID", "Name", "City", "Country", "Balance", "Since"};

int Px(double points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct Fonts {
    TFont Cell, Bold, Title, Footer;
    Fonts() {
        for (TFont* f : {&Cell, &Bold, &Title, &Footer})
            f->SetName("Helvetica");
        Cell.SetSize(9);
        Bold.SetSize(9);
        Bold.SetStyle(TFontStyles{fsBold});
        Title.SetSize(14);
        Title.SetStyle(TFontStyles{fsBold});
        Footer.SetSize(8);
    }
};

class CustomerList {
public:
    CustomerList(bool ABands, bool AClone) : FBands(ABands), FClone(AClone) {
        double edge = kMargin + kFramePad;
        for (int c = 0; c < 6; ++c) {
            FLeft[c] = Px(edge);
            FRight[c] = Px(edge + kColW[c]);
            FAnchor[c] = kColRight[c] ? Px(edge + kColW[c] - kPadLR) : Px(edge + kPadLR);
            edge += kColW[c];
        }
        FTableRight = Px(edge);
        FBand.SetWidth(FTableRight - FLeft[0]);
        FBand.SetHeight(Px(kRowH));
    }

    void Run(TDataSet& ds, TVQGraphicStorage& store, int rows) {
        TField* fields[6];
        for (int c = 0; c < 6; ++c)
            fields[c] = &ds.GetField(c);
        AnsiString texts[6];
        double total = 0;
        long count = 0;
        auto t = Clock::now();
        NewPage(true);
        FRecord += Clock::now() - t;
        for (ds.First(); !ds.Eof() && count < rows; ds.Next()) {
            // The walk: six display texts, as recorded text.
            for (int c = 0; c < 6; ++c)
                texts[c] = fields[c]->GetDisplayText();
            total += fields[4]->GetValue().IsNull() ? 0 : fields[4]->GetValue().AsDouble();
            const auto t1 = Clock::now();
            FWalk += t1 - t;
            if (FY + kRowH > FBottom + 1e-6) {
                ClosePage();
                const auto t2 = Clock::now();
                NewPage(true);
                FRecord += Clock::now() - t2;
            }
            const auto t3 = Clock::now();
            if (FBands)
                BandRow(texts);
            else
                DirectRow(texts);
            FY += kRowH;
            ++FOnPage;
            ++count;
            t = Clock::now();
            FRecord += t - t3;
        }
        FWalk += Clock::now() - t;
        const auto t4 = Clock::now();
        if (FY + kSummarySpace + kLeading > FBottom + 1e-6) {
            ClosePage();
            NewPage(false);
        } else {
            FY += kSummarySpace;
        }
        char summary[160];
        std::snprintf(summary, sizeof summary, "Total balance: %.2f (%ld customers)", total, count);
        FPage->SetFont(FFonts.Bold);
        FPage->TextRectEx({FLeft[0], Px(FY), FTableRight, Px(FY + kLeading)}, FLeft[0], Px(FY),
                          summary, mtaLeft, mtlTop, mtfWholeLine);
        ++FObjects;
        FRecord += Clock::now() - t4;
        ClosePage();
        store.SetLastPageNumber(FPageNo);
        Rows = count;
        (void)store;
    }

    TVQGraphicStorage* Store = nullptr;
    Clock::duration FWalk{}, FRecord{}, FAdd{};
    long Rows = 0;
    long FObjects = 0;
    int FPageNo = 0;

private:
    void NewPage(bool AColumnHeader) {
        FPage = std::make_shared<TVQGraphicSurface>();
        FPage->SetWidth(Px(kPageW));
        FPage->SetHeight(Px(kPageH));
        FPage->SetOrientation(1);
        FPage->SetPaperWidth(210);
        FPage->SetPaperHeight(297);
        FPage->Open();
        ++FPageNo;
        FOnPage = 0;
        const int left = Px(kMargin), right = Px(kPageW - kMargin), top = Px(kMargin);
        FPage->SetFont(FFonts.Title);
        FPage->GetBrush().SetStyle(bsClear);
        FPage->TextRectEx({left, top, right, top + Px(kHeaderH)}, left, top, "Customer List",
                          mtaLeft, mtlTop, mtfWholeLine);
        FPage->GetPen().SetWidth(1);
        const int rule = Px(kMargin + kHeaderH - 4);
        FPage->MoveTo(left, rule);
        FPage->LineTo(right, rule);
        // The footer: "Page N of M", M known at the end.
        FPage->SetFont(FFonts.Footer);
        const AnsiString footer = "Page " + std::to_string(FPageNo) + " of {LastPageNumber}";
        const int w = FPage->AnsiTextWidth(footer);
        const int fy = Px(kPageH - kMargin - 4 - 8);
        FPage->TextRectEx({left, fy, right, fy + Px(kFooterH)}, right - w, fy, footer, mtaRight,
                          mtlTop, mtfWholeLine);
        FObjects += 3;
        FY = kMargin + kHeaderH + kFramePad;
        FBottom = kPageH - kMargin - kFooterH - kFramePad;
        if (!AColumnHeader) return;
        const int y = Px(FY), y2 = Px(FY + kRowH);
        FPage->GetBrush().SetStyle(bsSolid);
        FPage->GetBrush().SetColor(RGB(212, 212, 212));
        FPage->FillRect({FLeft[0], y, FTableRight, y2});
        FPage->MoveTo(FLeft[0], y2);
        FPage->LineTo(FTableRight, y2);
        FPage->GetBrush().SetStyle(bsClear);
        FPage->SetFont(FFonts.Bold);
        for (int c = 0; c < 6; ++c)
            Cell(*FPage, c, 0, kHeadings[c], y);
        FObjects += 8;
        FY += kRowH;
    }

    // One cell on ASurface at row top ATop; AXShift moves page columns onto a band.
    void Cell(TVQGraphicSurface& ASurface, int c, int AXShift, const AnsiString& AText, int ATop) {
        const int ty = ATop + Px(kPadTB);
        const TRect r{FLeft[c] - AXShift, ATop, FRight[c] - AXShift, ATop + Px(kRowH)};
        if (kColRight[c]) {
            const int w = ASurface.AnsiTextWidth(AText);
            ASurface.TextRectEx(r, FAnchor[c] - AXShift - w, ty, AText, mtaRight, mtlTop,
                                mtfWholeLine);
        } else {
            ASurface.TextRectEx(r, FAnchor[c] - AXShift, ty, AText, mtaLeft, mtlTop, mtfWholeLine);
        }
    }

    void DirectRow(const AnsiString (&texts)[6]) {
        const int y = Px(FY);
        if (FOnPage % 2) {
            FPage->GetBrush().SetStyle(bsSolid);
            FPage->GetBrush().SetColor(RGB(242, 242, 242));
            FPage->FillRect({FLeft[0], y, FTableRight, Px(FY + kRowH)});
            FPage->GetBrush().SetStyle(bsClear);
            ++FObjects;
        }
        FPage->SetFont(FFonts.Cell);
        for (int c = 0; c < 6; ++c)
            Cell(*FPage, c, 0, texts[c], y);
        FObjects += 6;
    }

    // As the band engine prints a band: each label sets its font and measures its text (three
    // times: auto-size, alignment, print), records on the band's surface, and the band goes
    // onto the page inside a clip pair.
    void BandRow(const AnsiString (&texts)[6]) {
        FBand.Open();
        FBand.Clear();
        if (FOnPage % 2) {
            FBand.GetBrush().SetStyle(bsSolid);
            FBand.GetBrush().SetColor(RGB(242, 242, 242));
            FBand.FillRect({0, 0, FBand.GetWidth(), FBand.GetHeight()});
            FBand.GetBrush().SetStyle(bsClear);
            ++FObjects;
        }
        for (int c = 0; c < 6; ++c) {
            FBand.SetFont(FFonts.Cell);
            FBand.AnsiTextWidth(texts[c]);
            FBand.AnsiTextHeight(texts[c]);
            Cell(FBand, c, FLeft[0], texts[c], 0);
        }
        FObjects += 8; // six texts and the clip pair
        const int y = Px(FY);
        const TRect dest{FLeft[0], y, FTableRight, y + FBand.GetHeight()};
        const TRect source{0, 0, FBand.GetWidth(), FBand.GetHeight()};
        if (FClone)
            FPage->CopyRect(dest, FBand, source);
        else
            FPage->MoveRect(dest, FBand, source);
    }

    void ClosePage() {
        FPage->GetMacros().SetValue("PageNo", std::to_string(FPageNo));
        FPage->GetMacros().SetValue("CompositeIndex", "0");
        const auto t = Clock::now();
        Store->Add(std::move(FPage));
        FAdd += Clock::now() - t;
    }

    bool FBands, FClone;
    Fonts FFonts;
    std::shared_ptr<TVQGraphicSurface> FPage;
    TVQGraphicSurface FBand;
    int FLeft[6], FRight[6], FAnchor[6], FTableRight;
    double FY = 0, FBottom = 0;
    int FOnPage = 0;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: customerlist_bench DB [--rows N] [--bands] [--clone] [--out FILE.rpf]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string db = argv[1], out;
    int rows = 100000;
    bool bands = false, clone = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--bands"))
            bands = true;
        else if (!std::strcmp(argv[i], "--clone"))
            bands = clone = true;
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else
            return Usage();
    }
    EnsureApplication();
    try {
        const auto start = Clock::now();
        TVQSqlDataSet ds;
        ds.SetDatabaseFile(db);
        ds.SetSQL("SELECT id, name, city, country, balance, since FROM customers ORDER BY id "
                  "LIMIT " +
                  std::to_string(rows));
        ds.Open();
        ds.GetField(4).SetDisplayFormat("#,##0.00");
        // The first row is where SQLite sorts: part of opening the query.
        ds.First();
        const auto opened = Clock::now();

        auto* store = new TVQGraphicStorage();
        CustomerList list(bands, clone);
        list.Store = store;
        list.Run(ds, *store, rows);
        const auto t = Clock::now();
        const bool temporary = out.empty();
        if (temporary) {
            out = GetTempFileName();
            RegisterTempFile(out);
        }
        store->SaveToFile(out);
        const auto saved = Clock::now();
        const int pages = store->GetPageCount();
        store->Unlink(nullptr);
        if (temporary) {
            DeleteFile(out);
            UnregisterTempFile(out);
        }
        const auto end = Clock::now();

        const double fields = 6.0 * static_cast<double>(list.Rows);
        const double objects = static_cast<double>(list.FObjects);
        std::printf("customer list, %ld rows, %d pages, %.0f objects, %s (%s)\n", list.Rows, pages,
                    objects,
                    bands ? (clone ? "band surfaces cloned" : "band surfaces moved")
                          : "straight onto pages",
                    ds.ReadsSqliteDirectly() ? "SQLite read directly" : "through Qt Sql");
        std::printf("%-22s %9s %12s\n", "stage", "seconds", "per item");
        const auto row = [](const char* stage, double s, double n, const char* unit) {
            std::printf("%-22s %9.4f %9.3f us %s\n", stage, s, n > 0 ? s * 1e6 / n : 0.0, unit);
        };
        row("query open", Seconds(opened - start), 1, "(once)");
        row("data walk", Seconds(list.FWalk), fields, "per field");
        row("recording", Seconds(list.FRecord), objects, "per object");
        row("store add", Seconds(list.FAdd), objects, "per object");
        row("save .rpf", Seconds(saved - t), pages, "per page");
        row("total", Seconds(end - start), objects, "per object");
        std::printf("peak memory %.1f MiB\n", PeakMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "customerlist_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
