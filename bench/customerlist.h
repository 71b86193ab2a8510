// The customer list of the shared benchmark data laid out by hand onto page surfaces (there is
// no report engine yet): A4 portrait, 10 mm margins, a title, a column header on every page,
// one 14-point row per customer with every second row shaded, "Page N of M" in the footer and a
// summary at the end. The geometry follows the peers' layout, in points turned into pixels.
#pragma once

#include "kolvex/data/sqldataset.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/formatnumber.h"
#include "kolvex/platform/formatsettings.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace vq::bench {

// Points are 1/72 inch and pixels 1/96, so a 14-point row is 18.67 pixels and rounds to 19.
// Convert absolute positions rather than adding converted heights, or the rounding error grows
// with each row.
inline int32_t Px(double APoints) {
    return static_cast<int32_t>(std::lround(APoints * 96.0 / 72.0));
}

// Fills AStore with the list of the first ARows customers of the database ADatabase; answers
// the number of rows.
inline long BuildCustomerList(const std::string& ADatabase, long ARows, TVQGraphicStorage& AStore) {
    static const double kPageW = 595.2755905511812, kPageH = 841.8897637795277;
    static const double kMargin = 10 * 72 / 25.4, kHeaderH = 24, kFooterH = 16, kPad = 6;
    static const double kRowH = 14, kPadTB = 1.5, kPadLR = 3;
    static const double kColW[6] = {45, 145, 115, 95, 70, 56};
    static const bool kRight[6] = {true, false, false, false, true, false};
    static const char* kHeadings[6] = {"ID", "Name", "City", "Country", "Balance", "Since"};
    const double top = kMargin + kHeaderH + kPad;             // top of the column header
    const double bottom = kPageH - kMargin - kFooterH - kPad; // lowest a row may reach
    const double x0 = kMargin + kPad;
    double width = 0;
    for (double w : kColW)
        width += w;

    SetFormatSettings(TFormatSettings::Create("en_US"));
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(ADatabase);
    ds.SetSQL("SELECT id, name, city, country, balance, since FROM customers ORDER BY id LIMIT ?");
    ds.SetParam("1", Variant(static_cast<int64_t>(ARows)));
    ds.Open();
    TField* fields[6];
    for (int i = 0; i < 6; ++i)
        fields[i] = &ds.GetField(i);

    std::shared_ptr<TVQGraphicSurface> page;
    int pageNo = 0;
    double y = 0;
    int onPage = 0;
    auto cellRect = [&](double x, double w, double rowTop) {
        return Rect(Px(x), Px(rowTop), Px(x + w), Px(rowTop + kRowH));
    };
    auto newPage = [&] {
        if (page) AStore.Add(std::move(page));
        page = std::make_shared<TVQGraphicSurface>();
        page->SetWidth(Px(kPageW));
        page->SetHeight(Px(kPageH));
        page->SetOrientation(1);
        page->SetPaperWidth(210);
        page->SetPaperHeight(297);
        page->GetMacros().SetValue("PageNo", std::to_string(++pageNo));
        TFont& font = page->GetFont();
        font.SetName("Helvetica");
        font.SetSize(14);
        font.SetStyle({fsBold});
        page->GetBrush().SetStyle(bsClear);
        page->TextOut(Px(kMargin), Px(kMargin), "Customer List");
        page->GetPen().SetWidth(1);
        page->MoveTo(Px(kMargin), Px(kMargin + kHeaderH - 4));
        page->LineTo(Px(kPageW - kMargin), Px(kMargin + kHeaderH - 4));
        font.SetSize(9);
        font.SetStyle({});
        page->GetBrush().SetStyle(bsSolid);
        page->GetBrush().SetColor(0xD4D4D4);
        page->FillRect(cellRect(x0, width, top));
        page->GetBrush().SetStyle(bsClear);
        double x = x0;
        for (int i = 0; i < 6; ++i) {
            const TRect r = cellRect(x, kColW[i], top);
            page->TextRectEx(r, Px(x + kPadLR), Px(top + kPadTB), kHeadings[i],
                             kRight[i] ? mtaRight : mtaLeft, mtlTop, mtfWholeLine);
            x += kColW[i];
        }
        page->MoveTo(Px(x0), Px(top + kRowH));
        page->LineTo(Px(x0 + width), Px(top + kRowH));
        font.SetSize(8);
        page->TextRectEx(Rect(Px(kMargin), Px(kPageH - kMargin - kFooterH), Px(kPageW - kMargin),
                              Px(kPageH - kMargin)),
                         0, 0, "Page {PageNo} of {LastPageNumber}", mtaCenter, mtlCenter,
                         mtfWholeLine);
        font.SetSize(9);
        y = top + kRowH;
        onPage = 0;
    };

    newPage();
    long rows = 0;
    double total = 0;
    AnsiString cells[6];
    for (; !ds.Eof(); ds.Next()) {
        if (y + kRowH > bottom + 1e-6) newPage();
        if (onPage % 2 == 1) {
            page->GetBrush().SetStyle(bsSolid);
            page->GetBrush().SetColor(0xF2F2F2);
            page->FillRect(cellRect(x0, width, y));
            page->GetBrush().SetStyle(bsClear);
        }
        const double balance = fields[4]->GetAsFloat();
        total += balance;
        for (int i = 0; i < 6; ++i)
            cells[i] = i == 4 ? FormatFloat("#,##0.00", balance) : fields[i]->GetDisplayText();
        double x = x0;
        for (int i = 0; i < 6; ++i) {
            page->TextRectEx(cellRect(x, kColW[i], y), Px(x + kPadLR), Px(y + kPadTB), cells[i],
                             kRight[i] ? mtaRight : mtaLeft, mtlTop, mtfWholeLine);
            x += kColW[i];
        }
        y += kRowH;
        ++onPage;
        ++rows;
    }
    if (y + 6 + 11 > bottom + 1e-6) newPage();
    page->TextOut(Px(x0), Px(y + 6),
                  "Total balance: " + FormatFloat("#,##0.00", total) + " (" + std::to_string(rows) +
                      " customers)");
    AStore.Add(std::move(page));
    AStore.GetMacros().SetValue("LastPageNumber", std::to_string(pageNo));
    return rows;
}

// The database the export benchmarks read: KOLVEX_BENCH_DB, else /tmp/kolvex-bench/customers.db.
inline std::string BenchDatabase() {
    const char* db = std::getenv("KOLVEX_BENCH_DB");
    return db ? db : "/tmp/kolvex-bench/customers.db";
}

// The list of the first ARows customers of BenchDatabase(), built once per size for the whole
// benchmark program.
inline TVQGraphicStorage& PreparedCustomerList(long ARows) {
    static std::map<long, std::unique_ptr<TVQGraphicStorage>> stores;
    auto& s = stores[ARows];
    if (!s) {
        s = std::make_unique<TVQGraphicStorage>();
        BuildCustomerList(BenchDatabase(), ARows, *s);
    }
    return *s;
}

} // namespace vq::bench
