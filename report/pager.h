// Pagers: band sets that paginate. A pager prints its headers when a page of it begins, its
// footers when the page ends, its details per record and its summary once at the end; it
// keeps the current row and the rows reserved for footers, and starts new pages for the whole
// tree. Groups are pagers that repeat for each run of records with the same key.
#pragma once

#include "kolvex/report/bandset.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TDataSource;
class TVQCustomBand;

enum TVQFooterMeasuring { fmNone, fmAfterHeader, fmBeforeDetail };
enum TVQPagerStatusItem { psCompleting };
using TVQPagerStatus = TSet<TVQPagerStatusItem>;
enum TVQPrintBandResults { brNoBands, brPrinted, brStackExit };
using TVQAllowedBands = TSet<TVQBandType>;

// A pager's bands by type, each list ordered by top edge, with a printed flag per type.
class TVQSortedBands {
public:
    struct TEntry {
        std::vector<TVQCustomControl*> List;
        bool Printed = false;
    };
    // A band goes to the list of its type, a sub-detail to that of its positioning; other
    // elements are ignored.
    void Add(TVQCustomControl* band);
    void Clear();
    void ResetAll();
    // Clears the printed flags except the title's.
    void ResetPage();
    const std::vector<TVQCustomControl*>& GetList(TVQBandType type) const;
    bool GetPrinted(TVQBandType type) const;
    void SetPrinted(TVQBandType type, bool value);
    // Removes an element from every list (when it is destroyed).
    void Remove(const TVQCustomControl* element);

private:
    std::array<TEntry, BandTypeCount> FTypes;
};

class TVQCustomPager : public TVQCustomBandSet {
public:
    explicit TVQCustomPager(TComponent* owner = nullptr);
    ~TVQCustomPager() override;
    std::string ClassName() const override { return "TVQCustomPager"; }

    bool IsCompleting() const override { return FPagerStatus.Contains(psCompleting); }

    // What the record source and the report answer; a plain pager has no records. The skipper
    // that walks the records (the report, a sub-detail) overrides the record operations, the
    // report the cancel flag and Parse (without a parser: the unassigned variant).
    virtual bool GetDataEof() const { return true; }
    virtual bool GetRecordMoved() const { return false; }
    virtual void SetRecordMoved(bool value) { (void)value; }
    virtual void DataNext() {}
    // DataNext for a group's walk, unless the record moved already (an inner group's walk):
    // the record walked past is kept first, so the bands that end the run can present it.
    void StepPastRecord(bool recordMoved);
    virtual TDataSource* GetDataSource() const { return nullptr; }
    virtual bool GetCanceled() const { return false; }
    virtual Variant Parse(TPersistent* sender, const std::string& expression);

    // Band scheduling.
    void BeginDoc();
    void EndDoc();
    void NewPage();
    void PrintDetails();
    TVQPrintBandResults PrintBands(TVQBandType type);
    void PrintBand(TVQCustomBand& band);
    void PrintSite(TVQCustomSite& site);
    // Every child pager of a kind (groups), in child order.
    void PrintPagers(bool (*kind)(const TVQCustomControl&));
    void PrintHeaders();
    void PrintFooters(bool summarize);
    void PrintCompletion();
    void MeasureFooters();

    // Rows, relative to the pager's top, recomputed whenever asked.
    int32_t GetRelativeFooterRow() const;
    int32_t GetRelativeSummaryRow() const;
    int32_t GetRelativeColumnFooterRow() const;
    int32_t GetRelativeColumnFooterRowNoSummary() const;
    bool GoFooterRow();
    bool GoSummaryRow();
    bool GoColumnFooterRow();
    int32_t GetRelativePagerRow() const { return FRelativePagerRow; }
    void SetRelativePagerRow(int32_t value) { FRelativePagerRow = value; }

    void InvalidatePage() { FNewPageNeeded = true; }
    void Initialize() override;
    void ComputeDetail(TPersistent* caller) override;

    // The new page of the whole tree, caused by caller; a move-only pager keeps its surface
    // open and moves to the top of the enclosing pager's new page.
    void InternalNewPage(TVQCustomControl* caller, bool moveOnly);
    // A data band printed on this page (and MinBands details when ForceMinBands is set).
    bool IsSatisfied() const;
    // Answers the pending new-page request and drops it.
    bool GetNewPageNeeded();
    void SortBands();
    void InitializePageInfo();
    // Whether row stands right below the page headers of a page that has nothing else placed
    // on it, in this pager and every enclosing one.
    bool IsFreshRow(int32_t row) const;
    // Counts the pages of this pager opened since it was made.
    int64_t GetPageSerial() const { return FPageSerial; }

    int32_t GetFooterHeight() const;
    int32_t GetFooterHeightSum() const;
    int32_t GetColumnFooterHeight() const;
    int32_t GetColumnFooterHeightSum() const;
    int32_t GetSummaryHeight() const;
    int32_t GetSummaryHeightSum() const;
    int32_t GetWastedBottomSum() const;

    // Design-time band management by type.
    TVQCustomBand* CreateChild(TVQBandType type);
    TVQCustomBand* FindChild(TVQBandType type) const;
    void KillChild(TVQBandType type);
    // A band child came or went (or changed its type).
    void BandsChanged(TVQCustomBand* removed);

    // The nearest enclosing pager, or none.
    TVQCustomPager* EnclosingPager() const;

    TVQAllowedBands GetAllowedBands() const { return FAllowedBands; }
    void SetAllowedBands(TVQAllowedBands value);
    int32_t GetDetailCount() const override { return FDetailCount; }
    TVQSortedBands& GetSortedBands() const { return *FSortedBands; }
    int32_t GetMaxBands() const { return FMaxBands; }
    void SetMaxBands(int32_t value) { FMaxBands = value; }
    int32_t GetMinBands() const { return FMinBands; }
    void SetMinBands(int32_t value) { FMinBands = value; }
    int32_t GetDetailsInSurface() const { return FDetailsInSurface; }
    void IncDetailsInSurface() { ++FDetailsInSurface; }
    int32_t GetDataBandPrinted() const { return FDataBandPrinted; }
    void IncDataBandPrinted() { ++FDataBandPrinted; }
    TVQPageBreaking GetPageBreaking() const { return FPageBreaking; }
    void SetPageBreaking(TVQPageBreaking value) { FPageBreaking = value; }
    TVQCustomControl* GetNewPageCaller() const { return FNewPageCaller; }
    bool GetForceMinBands() const { return FForceMinBands; }
    void SetForceMinBands(bool value) { FForceMinBands = value; }
    TVQFooterMeasuring GetFooterMeasuring() const { return FFooterMeasuring; }
    void SetFooterMeasuring(TVQFooterMeasuring value) { FFooterMeasuring = value; }
    TVQPagerStatus GetPagerStatus() const { return FPagerStatus; }

protected:
    // Pager dynamic operations, in their fixed order.
    virtual void InternalBeginDoc();
    virtual void InternalEndDoc();

    void SurfaceOpening() override;
    void SurfaceBeginDraw() override;
    void SurfaceEndDraw() override;
    void TruncateSurface() override;
    void SurfaceClosed() override;
    void MarkPrintPosition() override;

    // Visible bands of one type: the sum of their heights.
    int32_t BandHeights(TVQBandType type, bool alignedToBottomOnly) const;
    int32_t ReportPrintHeight() const;
    // The bottom wasted pixels, design and print values.
    int32_t GetWastedBottom() const;
    int32_t GetPrintWastedBottom() const;
    // A value summed over a pager and every pager enclosing it.
    static int32_t SumOverPagers(const TVQCustomPager* from,
                                 int32_t (TVQCustomPager::*value)() const);
    bool MoveRowDownTo(int32_t row);

    TVQAllowedBands FAllowedBands;
    int32_t FDetailCount = 0;
    std::unique_ptr<TVQSortedBands> FSortedBands;
    int32_t FMaxBands = 0;
    int32_t FMinBands = 0;
    int32_t FRelativePagerRow = 0;
    int32_t FDetailsInSurface = 0;
    bool FNewPageNeeded = false;
    TVQPageBreaking FPageBreaking = pbNone;
    bool FJumpPending = false;
    int32_t FJumpLength = 0;
    TVQCustomControl* FNewPageCaller = nullptr;
    bool FForceMinBands = false;
    TVQFooterMeasuring FFooterMeasuring = fmNone;
    int32_t FDataBandPrinted = 0;
    TVQPagerStatus FPagerStatus;

private:
    void PrintUnprinted(TVQBandType type, TVQPrintBandResults& result);
    // The row below the headers of this page; -1 when something printed once only (a title)
    // stands among them, so that a new page would give more room.
    int32_t FFreshRow = 0;
    bool FTitleOnPage = false;
    int64_t FPageSerial = 0;
    // Bounds saved around one band's print, reused from band to band.
    std::vector<std::pair<TVQCustomControl*, TRect>> FSavedBounds;
    // The record a group's walk last stepped past (see StepPastRecord), room reused.
    friend class TVQPassedRecord;
    std::vector<Variant> FPassedRecord;
    bool FHasPassedRecord = false;
};

using TVQOnGetBreakEvent = std::function<void(TVQCustomControl* Sender, bool& BreakIt)>;

class TVQCustomGroup : public TVQCustomPager {
public:
    explicit TVQCustomGroup(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomGroup"; }

    void ComputeDetail(TPersistent* caller) override;
    void Paint(TCanvas& canvas) override;

    const std::string& GetDataFields() const { return FDataFields; }
    // Setting one of DataFields and DataFormula to a non-empty value empties the other.
    void SetDataFields(const std::string& value);
    const std::string& GetDataFormula() const { return FDataFormula; }
    void SetDataFormula(const std::string& value);
    bool GetBroken() const { return FBroken; }

    TVQOnGetBreakEvent OnGetBreak;

    // The key of the current record: field texts joined with their lengths, so that no two
    // different field lists give one key.
    std::string GetKey();
    // Whether the run ends before the current record (a key change here or a break of the
    // enclosing group).
    bool CheckBreak();

protected:
    void InternalPrint() override;

    std::string FDataFields;
    std::string FDataFormula;
    std::string FLastKey;
    bool FBroken = false;

private:
    // The group's skipper and the group around it, asked for once a record.
    TKeptCast<TVQCustomPager> FSkipperCast;
    TKeptCast<TVQCustomGroup> FOuterCast;
    std::vector<std::string> FFieldNames;
    // The fields named by DataFields, found once per run.
    std::vector<TField*> FKeyFields;
    const TDataSet* FKeyDataSet = nullptr;
};

class TVQGroup : public TVQCustomGroup {
public:
    using TVQCustomGroup::TVQCustomGroup;
    std::string ClassName() const override { return "TVQGroup"; }
};

} // namespace vq
