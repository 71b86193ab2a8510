// Small stand-ins for the element kinds that hold others (site, pager, skipper, report), with
// just the answers the control model asks of them, and a control that sizes itself.
#pragma once

#include "kolvex/metafile/surface.h"
#include "kolvex/report/control.h"

#include <string>
#include <vector>

namespace vq::test {

// Hands out its own surface and replaces realigning with a counter, so a test can see that a
// realign was asked for without the base class's handling running.
class TTestSite : public TVQCustomControl {
public:
    explicit TTestSite(TComponent* owner = nullptr) : TVQCustomControl(owner) {
        SetKind(ekSite, true);
    }
    std::string ClassName() const override { return "TTestSite"; }
    TVQGraphicSurface* GetSiteSurface() const override { return &Surface; }
    void RealignControls() override { ++Realigns; }
    // Mutable because the const GetSiteSurface returns a pointer through which callers may draw.
    mutable TVQGraphicSurface Surface;
    int Realigns = 0;
};

class TTestPanel : public TTestSite {
public:
    explicit TTestPanel(TComponent* owner = nullptr) : TTestSite(owner) { SetKind(ekPanel, true); }
};

class TTestBand : public TTestSite {
public:
    explicit TTestBand(TComponent* owner = nullptr) : TTestSite(owner) { SetKind(ekBand, true); }
};

class TTestPager : public TTestSite {
public:
    explicit TTestPager(TComponent* owner = nullptr) : TTestSite(owner) { SetKind(ekPager, true); }
    // Kinds are switched one at a time, so a test can turn a pager into a group or skipper, and
    // back, after construction.
    void SetGroup(bool AOn) { SetKind(ekGroup, AOn); }
    void SetSkipper(bool AOn) { SetKind(ekSkipper, AOn); }
    bool IsCompleting() const override { return Completing; }
    bool IsBlankingRecord() const override { return Blanking; }
    bool Completing = false, Blanking = false;
};

class TTestReport : public TTestPager, public TVQReportFacts {
public:
    // Base constructors run first, so ekSite and ekPager are switched on before ekSkipper and
    // ekReport.
    explicit TTestReport(TComponent* owner = nullptr) : TTestPager(owner) {
        SetSkipper(true);
        SetKind(ekReport, true);
    }
    TVQReportFacts* GetReportFacts() const override { return const_cast<TTestReport*>(this); }
    TVQReportState GetReportState() const override { return State; }
    TVQPrintQuality GetPrintQuality() const override { return Quality; }
    TVQCustomControl* GetPriorReport() const override { return Prior; }
    TVQCustomControl* GetNextReport() const override { return Next; }
    // Logs the incoming text before changing it. The veto compares that same text, and a
    // replacement happens even when vetoed: with FilterOut "a" and Replace "b", "a" is logged,
    // printIt turns false and text becomes "b". Otherwise printIt keeps the caller's value.
    void DoFilterText(TVQCustomControl* sender, std::string& text, bool& printIt) override {
        Filtered.push_back(sender->GetName() + ":" + text);
        if (text == FilterOut) printIt = false;
        if (!Replace.empty()) text = Replace;
    }
    TVQReportState State = rsReady;
    TVQPrintQuality Quality = pqFullFeature;
    TVQCustomControl* Prior = nullptr;
    TVQCustomControl* Next = nullptr;
    std::vector<std::string> Filtered;
    // A control character rather than an empty string, which would veto every empty text.
    std::string FilterOut = "\x01";
    // Empty means the text is left as it is.
    std::string Replace;
};

// Wants WantWidth x WantHeight when auto-sized; counts its prints.
class TTestLabel : public TVQCustomControl {
public:
    using TVQCustomControl::TVQCustomControl;
    std::string ClassName() const override { return "TTestLabel"; }
    // The base result stands unless auto-sizing is on; then both wanted sizes overwrite it, even
    // when they are 0.
    void CalcSize(int32_t& width, int32_t& height) override {
        TVQCustomControl::CalcSize(width, height);
        if (!GetAutoSize()) return;
        width = WantWidth;
        height = WantHeight;
    }
    void InternalPrint() override {
        TVQCustomControl::InternalPrint();
        // Read after the base print, so a caption changed during printing is recorded in its new
        // form.
        Printed.push_back(GetCaption());
    }
    int32_t WantWidth = 0;
    int32_t WantHeight = 0;
    std::vector<std::string> Printed;
};

} // namespace vq::test
