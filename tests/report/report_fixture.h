// Report trees for the driver's tests: a form that owns a report, its bands and data sets over
// memory or a SQLite file, and a cell that records its caption as a text and notes what it
// printed.
#pragma once

#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/consts.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vq::test {

using TTexts = std::vector<std::string>;

// Prints its text, or a field of its skipper's current record, as one text over its bounds.
class TCellText : public TVQCustomControl {
public:
    using TVQCustomControl::TVQCustomControl;
    std::string ClassName() const override { return "TCellText"; }
    std::string InternalMakeCaption() override {
        if (Field.empty()) return Text;
        const auto* skipper = static_cast<const TVQCustomPager*>(FindParentSkipper());
        TDataSet* data = skipper->GetDataSource()->GetDataSet();
        return data->Eof() ? std::string() : data->FieldByName(Field).GetAsString();
    }
    void InternalPrint() override {
        TVQCustomControl::InternalPrint();
        const std::string caption = GetCaption();
        if (Log) Log->push_back(caption.empty() ? "-" : caption);
        if (caption == FailOn) throw Exception("cell failed");
        if (caption.empty()) return;
        TRect r;
        CalcPrintBoundsRect(r);
        RequestParentSurface()->TextRectEx(r, r.Left, r.Top, caption, gtaLeft, gtlTop,
                                           gtfWholeLine);
    }
    std::string Text;
    std::string Field;
    std::string FailOn = "\x01";
    std::vector<std::string>* Log = nullptr;
};

enum TKind { kMemory, kSql };

// One form: customers n (1..N) with name and grp, orders by customer; report pages of 100 x 80
// mm (378 x 302 pixels) with 10 mm margins.
class TReportDoc {
public:
    TReportDoc() {
        Report = new TVQReport(&Form);
        Report->SetName("Report1");
        Paper(*Report);
        Report->SetShowProgress(false);
    }

    static void Paper(TVQCustomReport& report) {
        report.GetPageSetup().SetPaperSize(fpCustom);
        report.GetPageSetup().SetPaperWidth(100);
        report.GetPageSetup().SetPaperHeight(80);
        report.AdjustBounds();
    }

    TDataSource* Source(TDataSet* data) {
        auto* source = new TDataSource(&Form);
        source->SetDataSet(data);
        return source;
    }

    TVQMemoryDataSet* Customers(int count) {
        auto* data = new TVQMemoryDataSet(&Form);
        data->DefineField("n", ftInteger);
        data->DefineField("name", ftString, 20);
        data->DefineField("grp", ftString, 5);
        for (int i = 1; i <= count; ++i) {
            std::string name = "C";
            name.append(std::to_string(i));
            data->AppendRecord({i, name, std::string(1, char('A' + (i - 1) / 3))});
        }
        data->Open();
        return data;
    }

    // A band of one type with a cell over its whole area showing a text or ("=f") a field.
    template <class B = TVQBand>
    B* Band(TVQBandType type, int32_t height, const std::string& text,
            TVQCustomPager* parent = nullptr) {
        auto* band = new B(&Form);
        band->SetName("band" + std::to_string(++FCount));
        band->SetBandType(type);
        band->SetParent(parent ? parent : Report);
        band->SetHeight(height);
        band->SetTop(FCount * 1000);
        Cell(band, text, height);
        return band;
    }
    TCellText* Cell(TVQCustomBand* band, const std::string& text, int32_t height) {
        auto* cell = new TCellText(&Form);
        cell->SetName("cell" + std::to_string(++FCount));
        cell->SetParent(band);
        cell->SetBounds(0, 0, 60, height);
        if (!text.empty() && text[0] == '=')
            cell->Field = text.substr(1);
        else
            cell->Text = text;
        cell->Log = &Log;
        return cell;
    }
    // Page header, column header, detail of "n", column footer, summary and page footer.
    void ListBands(TVQCustomReport* report = nullptr) {
        TVQCustomReport* r = report ? report : Report;
        Band(btHeader, 20, "H", r);
        Band(btColumnHeader, 16, "CH", r);
        Band(btDetail, 20, "=n", r);
        Band(btColumnFooter, 16, "CF", r);
        Band(btSummary, 20, "S", r);
        Band(btFooter, 20, "F", r);
    }

    // "text@top" of every text of a page of a store, in drawing order.
    static TTexts Texts(TVQGraphicStorage& store, int page, bool withLeft = false) {
        TTexts texts;
        auto surface = store.GetPages(page);
        for (int i = 0; i < surface->GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<TVQTextObject*>(surface->ObjectAt(i))) {
                std::string s = t->GetText() + "@";
                if (withLeft) s.append(std::to_string(t->GetBoundsRect().Left)).append(",");
                s.append(std::to_string(t->GetBoundsRect().Top));
                texts.push_back(s);
            }
        return texts;
    }
    // Every page's texts, one line a page.
    static std::vector<TTexts> AllTexts(TVQGraphicStorage& store, bool withLeft = false) {
        std::vector<TTexts> all;
        for (int p = 0; p < store.GetPageCount(); ++p)
            all.push_back(Texts(store, p, withLeft));
        return all;
    }
    static std::string Macro(TVQGraphicStorage& store, int page, const char* name) {
        return store.GetPages(page)->GetMacros().GetValue(name);
    }

    TComponent Form;
    TVQReport* Report;
    std::vector<std::string> Log;

private:
    int FCount = 0;
};

// Keeps the messages of one test, restoring the service it replaced.
class TMessages {
public:
    TMessages() {
        auto service = std::make_unique<TRecordingMessageService>();
        FService = service.get();
        FOld = SetMessageService(std::move(service));
    }
    ~TMessages() { SetMessageService(std::move(FOld)); }
    const std::vector<TMessageRequest>& All() const { return FService->Messages(); }

private:
    TRecordingMessageService* FService;
    std::unique_ptr<TMessageService> FOld;
};

// A SQLite file with the customers and orders of the memory kind.
class TShopFile {
public:
    TShopFile() {
        EXPECT_TRUE(FDir.isValid());
        Path = FDir.filePath("shop.sqlite").toStdString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report.setup");
            db.setDatabaseName(QString::fromStdString(Path));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* sql :
                 {"CREATE TABLE customers (n INTEGER, name TEXT, grp TEXT)",
                  "CREATE TABLE orders (ord INTEGER, cust INTEGER)",
                  "INSERT INTO orders VALUES (10, 1), (11, 3), (12, 1), (13, 4), (14, 3)"})
                EXPECT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text().toStdString();
            for (int i = 1; i <= 40; ++i)
                EXPECT_TRUE(q.exec(QString("INSERT INTO customers VALUES (%1, 'C%1', '%2')")
                                       .arg(i)
                                       .arg(QChar('A' + (i - 1) / 3))));
        }
        QSqlDatabase::removeDatabase("report.setup");
    }
    TVQSqlDataSet* Query(TComponent& owner, const std::string& sql, TDataSource* master = nullptr) {
        auto* data = new TVQSqlDataSet(&owner);
        data->SetDatabaseFile(Path);
        data->SetSQL(sql);
        data->SetMasterSource(master);
        data->Open();
        return data;
    }
    std::string Path;

private:
    QTemporaryDir FDir;
};

} // namespace vq::test
