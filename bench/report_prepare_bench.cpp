// Preparing the customer list through the report engine: a report over the SQL data set with a
// page header, a column header, one detail band of six cells a customer, a page footer and a
// summary, prepared into the page store. Prints records and pages per second and the peak
// memory, which the store's page cache keeps flat from 10,000 to 100,000 records.
//
//   report_prepare_bench DB [--rows N] [--cells | --formulas] [--chart bar|line]
//
// --chart puts a chart of the balances by country into the summary: bars summed per country, or
// a line of every record's balance (bucketed down to MaxPoints), to show what a chart adds to
// the preparation and that memory stays flat.
// The cells are the text controls (labels, and data texts bound to the query's fields, measured
// and aligned as published); --formulas gives each data text its field's name as a formula,
// evaluated through the report's linked parser; --cells uses plain recording elements that print
// their field's display text, for the engine's share without the controls.
#include "kolvex/data/sqldataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/formatsettings.h"
#include "kolvex/report/chart.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

using namespace vq;
using Clock = std::chrono::steady_clock;

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Prints a fixed text, or the display text of a field of the current record.
class TListCell : public TVQCustomControl {
public:
    using TVQCustomControl::TVQCustomControl;
    std::string InternalMakeCaption() override { return Field ? Field->GetDisplayText() : Text; }
    void InternalPrint() override {
        const std::string& caption = GetCaption();
        if (caption.empty()) return;
        TRect r;
        CalcPrintBoundsRect(r);
        RequestParentSurface()->TextRectEx(r, r.Left, r.Top, caption, Right ? gtaRight : gtaLeft,
                                           gtlTop, gtfWholeLine);
    }
    std::string Text;
    TField* Field = nullptr;
    bool Right = false;
};

constexpr int kColW[6] = {60, 193, 153, 127, 93, 75}; // the reference columns in pixels
constexpr bool kRight[6] = {true, false, false, false, true, false};
const char* const kHeadings[6] = {"ID", "Name", "City", "Country", "Balance", "Since"};
const char* const kFields[6] = {"id", "name", "city", "country", "balance", "since"};

TVQBand* Band(TComponent& form, TVQReport& report, TVQBandType type, int32_t height) {
    auto* band = new TVQBand(&form);
    band->SetBandType(type);
    band->SetParent(&report);
    band->SetHeight(height);
    return band;
}

bool UseControls = true;
bool UseFormulas = false;
const char* ChartKind = nullptr;

// A fixed text: a plain cell or a label.
void Cell(TComponent& form, TVQBand& band, int32_t left, int32_t width, const std::string& text,
          bool right = false) {
    TVQCustomControl* cell;
    if (UseControls) {
        auto* label = new TVQLabel(&form);
        label->SetCaption(text);
        cell = label;
    } else {
        auto* plain = new TListCell(&form);
        plain->Text = text;
        plain->Right = right;
        cell = plain;
    }
    if (right) cell->SetAlignment(taRightJustify);
    cell->SetParent(&band);
    cell->SetBounds(left, 0, width, band.GetHeight());
}

// A field of the current record: a plain cell or a data text.
void FieldCell(TComponent& form, TVQBand& band, int32_t left, int32_t width, TDataSource& source,
               int column, bool right) {
    TVQCustomControl* cell;
    if (UseControls) {
        auto* text = new TVQDBText(&form);
        text->SetDataSource(&source);
        if (UseFormulas) {
            text->SetDataFormula(kFields[column]);
            // Formula results take the display mask, not the field's format.
            if (column == 4) text->SetDisplayMask("#,##0.00");
        } else {
            text->SetDataField(kFields[column]);
        }
        cell = text;
    } else {
        auto* plain = new TListCell(&form);
        plain->Field = &source.GetDataSet()->GetField(column);
        plain->Right = right;
        cell = plain;
    }
    if (right) cell->SetAlignment(taRightJustify);
    cell->SetParent(&band);
    cell->SetBounds(left, 0, width, band.GetHeight());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: report_prepare_bench DB [--rows N] [--cells|--formulas] [--chart bar|line]\n");
        return 2;
    }
    long rows = 100000;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--cells") == 0)
            UseControls = false;
        else if (std::strcmp(argv[i], "--formulas") == 0)
            UseFormulas = true;
        else if (std::strcmp(argv[i], "--chart") == 0 && i + 1 < argc)
            ChartKind = argv[++i];
    UseFormulas = UseFormulas && UseControls;
    try {
        EnsureApplication();
        SetVersion(3, 71, "B");
        SetFormatSettings(TFormatSettings::Create("en_US"));
        TComponent form;
        auto* data = new TVQSqlDataSet(&form);
        data->SetDatabaseFile(argv[1]);
        data->SetSQL(
            "SELECT id, name, city, country, balance, since FROM customers ORDER BY id LIMIT ?");
        data->SetParam("1", Variant(static_cast<int64_t>(rows)));
        data->Open();
        data->GetField(4).SetDisplayFormat("#,##0.00");
        auto* source = new TDataSource(&form);
        source->SetDataSet(data);

        auto* report = new TVQReport(&form);
        report->SetName("CustomerList");
        report->SetShowProgress(false);
        report->SetDataSource(source);
        if (UseFormulas) report->SetExpressionParser(new TVQExpressionParser(&form));
        Cell(form, *Band(form, *report, btHeader, 32), 0, 400, "Customer List");
        TVQBand* header = Band(form, *report, btColumnHeader, 19);
        TVQBand* detail = Band(form, *report, btDetail, 19);
        for (int c = 0, x = 0; c < 6; x += kColW[c], ++c) {
            Cell(form, *header, x, kColW[c], kHeadings[c], kRight[c]);
            FieldCell(form, *detail, x, kColW[c], *source, c, kRight[c]);
        }
        Cell(form, *Band(form, *report, btFooter, 21), 0, 200, "Page {PageNo} of {LastPageNumber}");
        TVQBand* summary = Band(form, *report, btSummary, ChartKind ? 320 : 19);
        Cell(form, *summary, 0, 400, "Total balance");
        if (ChartKind) {
            auto* chart = new TVQChart(&form);
            chart->SetName("BalancesByCountry");
            chart->SetParent(summary);
            chart->SetBounds(0, 20, 700, 290);
            chart->SetDataSource(source);
            chart->SetCategoryField("country");
            const bool line = std::strcmp(ChartKind, "line") == 0;
            chart->SetKind(line ? ckLine : ckBar);
            TStringList series;
            series.Add(line ? "Field=balance;Sum=False" : "Field=balance");
            chart->SetSeries(series);
        }

        const auto start = Clock::now();
        if (!report->Prepare()) throw Exception("preparing failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int pages = report->GetPages().GetPageCount();
        std::printf("customer list through the report engine (%s%s%s): %ld records, %d pages\n",
                    UseFormulas   ? "data texts with formulas"
                    : UseControls ? "text controls"
                                  : "plain cells",
                    ChartKind ? ", chart: " : "", ChartKind ? ChartKind : "", rows, pages);
        std::printf("prepare %.3f s: %.0f records/s, %.0f pages/s, %.2f us per record\n", seconds,
                    rows / seconds, pages / seconds, seconds * 1e6 / static_cast<double>(rows));
        std::printf("peak memory %.1f MiB\n", PeakMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report_prepare_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
