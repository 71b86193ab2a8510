// Skippers and sub-details.
#include "kolvex/report/skipper.h"
#include "kolvex/utils/assign.h"

namespace vq {

TVQCustomSkipper::TVQCustomSkipper(TComponent* owner) : TVQCustomPager(owner), TVQRecordWalk(this) {
    SetKind(ekSkipper, true);
}

// Detaching here removes this skipper's free notification from a source that may outlive it.
TVQCustomSkipper::~TVQCustomSkipper() {
    SetDataSource(nullptr);
}

// The free notification moves from the old source to the new one, so Notification can clear the
// link when the source is destroyed first.
void TVQCustomSkipper::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    if (FDataSource) RemoveFreeNotification(FDataSource);
    AssignDataSource(value);
    if (value) FreeNotification(value);
}

void TVQCustomSkipper::Notification(TComponent* component, TOperation operation) {
    TVQCustomPager::Notification(component, operation);
    if (operation == opRemove && component == FDataSource) AssignDataSource(nullptr);
}

void TVQCustomSkipper::InternalPrint() {
    // The report answers its master's cancel flag, so a cancel anywhere in a chain stops here.
    auto& report = *static_cast<TVQCustomPager*>(RequestParentReport());
    TVQCustomPager* parent = EnclosingPager();
    // The break is skipped until the report has printed a data band, which avoids an empty first
    // page. The new page changes where printing stands, so the position is marked again.
    if (FPageBreaking == pbBeforePrint && report.GetDataBandPrinted() > 0) {
        if (parent) parent->InternalNewPage(this, !parent->IsSatisfied());
        MarkPrintPosition();
    }
    BeginDoc();
    DataFirst();
    while (!FDataEof && !report.GetCanceled()) {
        // Cleared for each record. If PrintDetails itself moves to another record and sets the
        // flag, DataNext is skipped, as a second step would pass over a record unprinted.
        FRecordMoved = false;
        PrintDetails();
        if (!FRecordMoved) DataNext();
    }
    EndDoc();
    if (FPageBreaking == pbAfterPrint) report.InvalidatePage();
}

TVQCustomSubDetail::TVQCustomSubDetail(TComponent* owner) : TVQCustomSkipper(owner) {
    SetKind(ekSubDetail, true);
    SetAutoTrunc(true);
    SetHeight(64);
}

void TVQCustomSubDetail::SetPositioning(TVQBandType value) {
    if (!AssignIfChanged(FPositioning, value)) return;
    Realign();
    Invalidate();
}

void TVQCustomSubDetail::Paint(TCanvas& canvas) {
    TVQCustomSkipper::Paint(canvas);
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners()) Signup(canvas, "SubDetail " + GetName(), false);
}

} // namespace vq
