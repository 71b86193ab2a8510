// A stand-in for the report driver over the pager: it walks the records of an in-memory data
// set, prints the details of each, opens its pages onto page surfaces and hands them to a page
// store; and a cell control that records its caption as one whole-line text.
#pragma once

#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/report/band.h"
#include "kolvex/report/pager.h"

#include <memory>
#include <string>
#include <vector>

namespace vq::test {

class TFixtureReport : public TVQCustomPager, public TVQReportFacts {
public:
    explicit TFixtureReport(TComponent* owner) : TVQCustomPager(owner) {
        SetKind(ekReport, true);
        SetKind(ekSkipper, true);
        SetAlign(faNone);
        SetBounds(0, 0, 200, 300);
    }
    std::string ClassName() const override { return "TFixtureReport"; }
    TVQReportFacts* GetReportFacts() const override { return const_cast<TFixtureReport*>(this); }
    TVQReportState GetReportState() const override { return State; }

    bool GetDataEof() const override {
        TDataSet* data = Source ? Source->GetDataSet() : nullptr;
        return !data || !data->GetActive() || data->Eof();
    }
    bool GetRecordMoved() const override { return Moved; }
    void SetRecordMoved(bool value) override { Moved = value; }
    void DataNext() override {
        Source->GetDataSet()->Next();
        Moved = true;
    }
    TDataSource* GetDataSource() const override { return Source; }

    TVQGraphicSurface* FindParentSurface() const override {
        if (!Page) {
            Page = std::make_shared<TVQGraphicSurface>();
            Page->SetWidth(GetWidth());
            Page->SetHeight(GetHeight());
            Page->Open();
        }
        return Page.get();
    }

    // The record loop of a preparation.
    void Run() {
        State = rsWriting;
        SortBands();
        BeginDoc();
        if (TDataSet* data = Source ? Source->GetDataSet() : nullptr) data->First();
        while (!GetDataEof()) {
            Moved = false;
            PrintDetails();
            if (!Moved) DataNext();
        }
        EndDoc();
        State = rsReady;
    }

    TDataSource* Source = nullptr;
    TVQGraphicStorage Store;
    TVQReportState State = rsReady;
    bool Moved = false;

protected:
    void SurfaceClosed() override {
        TVQCustomPager::SurfaceClosed();
        Store.Add(std::move(Page));
    }

private:
    mutable std::shared_ptr<TVQGraphicSurface> Page;
};

// Prints its text, or the current value of a field, as one whole-line text over its bounds.
class TCell : public TVQCustomControl {
public:
    using TVQCustomControl::TVQCustomControl;
    std::string ClassName() const override { return "TCell"; }
    std::string InternalMakeCaption() override {
        if (Field.empty()) return Text;
        const auto* report = static_cast<const TVQCustomPager*>(FindParentReport());
        TDataSet* data = report->GetDataSource()->GetDataSet();
        return data->Eof() ? std::string() : data->FieldByName(Field).GetAsString();
    }
    void InternalPrint() override {
        TVQCustomControl::InternalPrint();
        const std::string caption = GetCaption();
        if (caption.empty()) return;
        TRect r;
        CalcPrintBoundsRect(r);
        RequestParentSurface()->TextRectEx(r, r.Left, r.Top, caption, gtaLeft, gtlTop,
                                           gtfWholeLine);
    }
    void ComputeDetail(TPersistent* caller) override {
        (void)caller;
        ++Computed;
    }
    std::string Text;
    std::string Field;
    int Computed = 0;
};

} // namespace vq::test
