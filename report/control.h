// The base of every report element: the bounds pipeline, auto-size anchors, alignment and
// anchors, the design and preparing captions, the print cycle with its overridable
// operations, statics, measuring, relations to the enclosing elements and friendly names; and
// the base of data-bound controls.
#pragma once

#include "kolvex/platform/control.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/variant.h"
#include "kolvex/report/appearance.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vq {

class TVQGraphicSurface;
class TVQCustomControl;

// A child control with its element part (none for a host control).
struct TVQChild {
    TControl* Control;
    TVQCustomControl* Element;
};
// The children of an element in z-order and in the order their components were created.
struct TVQChildren {
    std::vector<TVQChild> InZOrder;
    std::vector<TVQChild> InCreationOrder;
};

// Holds an element's children list alive while they change. The count is a plain one, not an
// atomic one: it is taken several times a record, and elements live on one thread.
class TVQChildrenRef {
public:
    TVQChildrenRef() = default;
    explicit TVQChildrenRef(TVQChildren&& children) : FNode(new TNode{std::move(children), 1}) {}
    TVQChildrenRef(const TVQChildrenRef& other) : FNode(other.FNode) {
        if (FNode) ++FNode->Holders;
    }
    TVQChildrenRef& operator=(TVQChildrenRef other) {
        std::swap(FNode, other.FNode);
        return *this;
    }
    ~TVQChildrenRef() {
        if (FNode && --FNode->Holders == 0) delete FNode;
    }
    const TVQChildren& operator*() const { return FNode->Children; }
    const TVQChildren* operator->() const { return &FNode->Children; }

private:
    struct TNode {
        TVQChildren Children;
        int Holders;
    };
    TNode* FNode = nullptr;
};

// Alignments that give the element its width or height; the others leave it free.
bool IsWidthDictated(TVQControlAlign align);
bool IsHeightDictated(TVQControlAlign align);

using TVQTextAlignment = TAlignment;
using TVQTextLayout = TTextLayout;
enum TVQControlAnchor { fkLeft, fkTop, fkRight, fkBottom };
using TVQControlAnchors = TSet<TVQControlAnchor>;
enum TVQControlBehaviorItem { beSiteExpander };
using TVQControlBehavior = TSet<TVQControlBehaviorItem>;
enum TVQAutoSizeDir { asWidthDir, asHeightDir };
using TVQAutoSizeDirSet = TSet<TVQAutoSizeDir>;
enum TVQControlStateItem {
    stPrinting,
    stAligningControls,
    stAdjustingHoldeds,
    stAdjustingBounds,
    stExpandingParent,
    stRestoringBounds,
    stMeasuringHeights
};
using TVQControlState = TSet<TVQControlStateItem>;
enum TVQHoldStyle {
    hsAsColumn,
    hsHorizontally,
    hsVertically,
    hsRelatively,
    hsCopyWidth,
    hsCopyHeight,
    hsCopySize
};
enum TVQReportState { rsAbout, rsWriting, rsClosing, rsReady };
// What an element is. Each class adds its kinds in its constructor, so a report is also a site,
// a pager and a skipper; printable controls are none.
enum TVQElementKind { ekSite, ekPanel, ekBand, ekPager, ekGroup, ekSkipper, ekSubDetail, ekReport };
using TVQElementKinds = TSet<TVQElementKind>;
enum TVQPrintQuality { pqFullFeature, pqFixedOnly };

using TVQNotifyEvent = std::function<void(TVQCustomControl* Sender)>;
using TVQAfterPrintEvent = std::function<void(TVQCustomControl* Sender)>;
using TVQBeforePrintEvent = std::function<void(TVQCustomControl* Sender, bool& PrintIt)>;
using TVQBeforeTextEvent =
    std::function<void(TVQCustomControl* Sender, std::string& Text, bool& PrintIt)>;
using TVQOnComputeEvent = std::function<void(TVQCustomControl* Sender, Variant& Value,
                                             std::string& Text, bool& ComputeIt)>;
using TVQOnDetailComputeEvent = std::function<void(TVQCustomControl* Sender, bool& ComputeIt)>;
using TVQOnDrawEvent =
    std::function<void(TVQCustomControl* Sender, TVQGraphicSurface* Surface, TRect Rect)>;

// What the elements ask of the report they print in: found once through FindReportFacts instead
// of a virtual question on every element. The answers are these defaults where there is no
// report, and the report overrides them.
class TVQReportFacts {
public:
    virtual ~TVQReportFacts() = default;
    virtual TVQReportState GetReportState() const { return rsReady; }
    virtual TVQPrintQuality GetPrintQuality() const { return pqFullFeature; }
    virtual TVQCustomControl* GetPriorReport() const { return nullptr; }
    virtual TVQCustomControl* GetNextReport() const { return nullptr; }
    // Design switches: designer labels and frames, the centimetre ruler.
    virtual bool GetShowDesigners() const { return true; }
    virtual bool GetShowTracks() const { return true; }
    // The text filter for one element's text.
    virtual void DoFilterText(TVQCustomControl* sender, std::string& text, bool& printIt) {
        (void)sender;
        (void)text;
        (void)printIt;
    }
    // The master's current page number, the position in the composite chain, the title and the
    // date-time stamped when preparation started.
    virtual int32_t GetPageNumber() const { return 0; }
    virtual int32_t CompositeIndex() const { return 0; }
    virtual std::string GetReportTitle() const { return std::string(); }
    virtual TDateTime GetReportDateTime() const { return 0; }
    // The expression evaluated on behalf of sender (its data fields first); the unassigned
    // variant while no parser is linked.
    virtual Variant Parse(TPersistent* sender, const std::string& expression) {
        (void)sender;
        (void)expression;
        return Variant();
    }
};

class TVQCustomControl : public TControl {
public:
    explicit TVQCustomControl(TComponent* owner = nullptr);
    ~TVQCustomControl() override;
    std::string ClassName() const override { return "TVQCustomControl"; }

    // The bounds pipeline: fixed size, holders, then (when anything changed) the parent site's
    // expansion and realignment, the own children and the held elements.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    // Takes the size CalcSize wants, keeping the anchor that Alignment and Layout give.
    void AdjustBounds();
    // Asks the nearest enclosing site to realign its children.
    void Realign();
    // Realigns this element's own children (sites).
    virtual void RealignControls() {}
    // Realigns after one child's bounds changed; a site may skip what cannot move.
    virtual void RealignForChild(const TVQCustomControl*) { RealignControls(); }
    void PushBoundsRect() { FPeekBoundsRect = GetBoundsRect(); }
    void PopBoundsRect();
    bool IsMeasurable() const;
    void MeasureHeight();
    // stPrinting is set while InternalPrint runs.
    void Print();

    // Nearest enclosing element of a kind, or none. Sites, bands and pagers are searched from
    // the parent up, reports and skippers from the element itself; a group search stops at
    // the first pager that is not a group.
    TVQCustomControl* FindParentSite() const { return Enclosing().Site; }
    TVQCustomControl* FindParentBand() const { return Enclosing().Band; }
    TVQCustomControl* FindParentGroup() const;
    TVQCustomControl* FindParentPager() const { return Enclosing().Pager; }
    TVQCustomControl* FindParentSkipper() const {
        return IsSkipper() ? const_cast<TVQCustomControl*>(this) : Enclosing().Skipper;
    }
    TVQCustomControl* FindParentReport() const {
        return IsReport() ? const_cast<TVQCustomControl*>(this) : Enclosing().Report;
    }
    // The surface of the nearest enclosing site (the report: its page surface).
    virtual TVQGraphicSurface* FindParentSurface() const;
    // As the Find forms; "Not found: <name>.ParentPager" and so on when there is none.
    TVQCustomControl* RequestParentPager() const;
    TVQCustomControl* RequestParentSkipper() const;
    TVQCustomControl* RequestParentReport() const;
    TVQGraphicSurface* RequestParentSurface() const;
    // The enclosing elements, nearest first (host controls between them left out), and the
    // children: both kept until a parent or an owner changes anywhere, as printing asks for
    // them per record. Holding the children's handle keeps that list while they change.
    const std::vector<TVQCustomControl*>& EnclosingElements() const { return Enclosing().Elements; }
    TVQChildrenRef GetChildren() const;

    // What expressions read and write as attributes: the caption, whatever the name; setting
    // changes nothing here.
    virtual Variant GetAttribute(const std::string& name);
    virtual bool SetAttribute(const std::string& name, const Variant& value);

    // The element's kinds, one set instead of a question per kind.
    TVQElementKinds GetKinds() const { return FKinds; }
    bool IsSite() const { return FKinds.Contains(ekSite); }
    bool IsPanel() const { return FKinds.Contains(ekPanel); }
    bool IsBand() const { return FKinds.Contains(ekBand); }
    bool IsPager() const { return FKinds.Contains(ekPager); }
    bool IsGroup() const { return FKinds.Contains(ekGroup); }
    bool IsSkipper() const { return FKinds.Contains(ekSkipper); }
    bool IsSubDetail() const { return FKinds.Contains(ekSubDetail); }
    bool IsReport() const { return FKinds.Contains(ekReport); }
    // A band's group index, by which bands of one type are ordered in their site.
    virtual int GetGroupIndex() const { return 0; }
    // A site's own recording surface.
    virtual TVQGraphicSurface* GetSiteSurface() const { return nullptr; }
    // The band type a band sorts under (a sub-detail: its positioning); -1 for others.
    virtual int GetSortedBandType() const { return -1; }
    // A report answers with its facts; other elements with none.
    virtual TVQReportFacts* GetReportFacts() const { return nullptr; }
    // The facts of the nearest enclosing report (the element's own when it is one), or none.
    TVQReportFacts* FindReportFacts() const;
    // As FindReportFacts; "Not found: <name>.ParentReport" without a report, the defaults of
    // TVQReportFacts for a report element that has no facts of its own.
    TVQReportFacts& RequestReportFacts() const;
    // Answered by a pager: filler bands are printing.
    virtual bool IsCompleting() const { return false; }
    // Answered by a skipper: its current record prints blank and is offered again.
    virtual bool IsBlankingRecord() const { return false; }
    // Facts that system information prints. A band: the carbon copy being printed (0-based).
    virtual int32_t GetCarbonIndex() const { return 0; }
    // A pager: the details computed since it began.
    virtual int32_t GetDetailCount() const { return 0; }
    // A skipper: the current record's number and its copy (1-based; 0 before the first).
    virtual int32_t GetRecNo() const { return 0; }
    virtual int32_t GetCopyNo() const { return 0; }
    // The data source an element reads its fields from, for the identifiers of expressions.
    virtual TDataSource* GetBoundDataSource() const { return nullptr; }

    // Dynamic operations, in their fixed order.
    virtual bool CanPrint();
    virtual void CalcSize(int32_t& width, int32_t& height);
    virtual void DrawBounds(TCanvas& canvas) const;
    virtual void CalcWastedPixels(TRect& pixels) const;
    virtual void CalcPrintClientRect(TRect& rect) const;
    virtual void CalcPrintBoundsRect(TRect& rect) const;
    virtual void CalcPrintSizeRect(TRect& rect) const;
    virtual void CalcSizeRect(TRect& rect) const;
    virtual std::string InternalMakeCaption();
    virtual void Initialize() {}
    virtual void ComputeDetail(TPersistent* caller) { (void)caller; }
    virtual void InternalPrint();
    virtual void InternalMeasureHeight();

    // Design caption (stored) and the caption while the report prepares.
    // Both stay valid until the caption, the name or the friendly name changes.
    const std::string& GetCaption() const;
    void SetCaption(const std::string& value);
    const std::string& GetDefaultCaption() const;
    // The design caption as stored (empty when it is the default one).
    const std::string& GetStoredCaption() const { return FCaption; }
    bool IsPreparing() const;
    bool IsBallast() const;
    std::string GetMadeCaption();
    void MakeCaption() { SetCaption(GetMadeCaption()); }

    TRect GetClientRect() const override;
    virtual void SetClientRect(const TRect& rect);
    void SetClientWidth(int32_t width);
    void SetClientHeight(int32_t height);

    TVQCustomControl* GetMasterReport() const;
    TVQCustomControl* GetLastReport() const;

    // Design-time painting; nothing of it is recorded.
    virtual void Paint(TCanvas& canvas);

    // Properties.
    TVQControlAlign GetAlign() const { return FAlign; }
    void SetAlign(TVQControlAlign value);
    TVQTextAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TVQTextAlignment value);
    TVQControlAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TVQControlAnchors value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TVQAutoSizeDirSet GetAutoSizeDir() const { return FAutoSizeDir; }
    void SetAutoSizeDir(TVQAutoSizeDirSet value) { FAutoSizeDir = value; }
    bool GetAutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool value);
    bool GetAutoTrunc() const { return FAutoTrunc; }
    void SetAutoTrunc(bool value);
    TVQControlBehavior GetBehavior() const { return FBehavior; }
    void SetBehavior(TVQControlBehavior value) { FBehavior = value; }
    TVQBorders& GetBorders() const { return *FBorders; }
    // Adopts the object (the element frees it).
    void SetBorders(std::unique_ptr<TVQBorders> borders);
    const std::string& GetFriendlyName() const { return FFriendlyName; }
    void SetFriendlyName(const std::string& value);
    TVQTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TVQTextLayout value);
    TVQRealBounds& GetRealBounds() const { return *FRealBounds; }
    void SetRealBounds(std::unique_ptr<TVQRealBounds> bounds);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);
    TVQControlState GetControlState() const { return FControlState; }
    bool GetCouldPrint() const { return FCouldPrint; }
    void SetCouldPrint(bool value) { FCouldPrint = value; }
    bool GetSizeFixed() const { return FSizeFixed; }
    TPoint GetFixedSize() const { return FFixedSize; }
    // Every change of bounds keeps this size from now on.
    void SetFixedSize(int32_t width, int32_t height);
    void ClearFixedSize() { FSizeFixed = false; }
    const TRect& GetOldBoundsRect() const { return FOldBoundsRect; }

    // Holders (what follows a holder's bounds is built with sites).
    TVQCustomControl* GetHolder() const { return FHolder; }
    void SetHolder(TVQCustomControl* holder);
    TVQHoldStyle GetHoldStyle() const { return FHoldStyle; }
    void SetHoldStyle(TVQHoldStyle style);
    TVQCustomControl* GetSecondHolder() const { return FSecondHolder; }
    void SetSecondHolder(TVQCustomControl* holder);
    TVQHoldStyle GetSecondHoldStyle() const { return FSecondHoldStyle; }
    void SetSecondHoldStyle(TVQHoldStyle style);
    const std::vector<TVQCustomControl*>& GetHoldeds() const { return FHoldeds; }
    // On a holder: takes an element in slot 0 (first holder) or 1 (second), noting its
    // distance now, and lets it follow; Unhold forgets it.
    void Hold(TVQCustomControl* element, int slot);
    void Unhold(TVQCustomControl* element);
    // The left and top edges summed over the element and all its ancestors.
    TPoint AbsolutePosition() const;

    bool CanSetWidth() const;
    bool CanSetHeight() const;

    // What a settings object of this element asks for after a change.
    virtual void SettingsChanged(TVQSettingsChange change);

    void SetName(const std::string& name) override;
    void SetParent(TControl* parent) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    TVQAfterPrintEvent AfterPrint;
    TVQBeforePrintEvent BeforePrint;
    TVQBeforeTextEvent BeforeText;
    TVQNotifyEvent OnMeasureHeight;

    // Print cycle hooks and statics (called by the parent that prints this element).
    void DoBeforePrint(bool& printIt);
    void DoBeforeText(std::string& text, bool& printIt);
    void DoAfterPrint();
    void DoOnMeasureHeight();
    void PrepareStatics();
    void PrintStatics();

protected:
    // Background (unless transparent) and borders on the parent site's surface.
    void CustomControlPrint();
    // Keeps the anchor of Alignment and Layout for a new size (old bounds: the current ones).
    void AdjustAlignment(TRect& rect) const;
    // Lets the nearest enclosing site grow with this element (after a change of bounds).
    void ExpandParentSite();
    // Held elements follow this one.
    void RealignHoldeds();
    // A holder changes the requested bounds (first the first holder, then the second).
    void AdjustToHolder(const TVQCustomControl* holder, int32_t& left, int32_t& top, int32_t& width,
                        int32_t& height) const;
    void AdjustToFixedSize(int32_t& width, int32_t& height) const;
    // The parent the element really goes to: a band dropped on a band goes to that band's
    // parent; bands and pagers never live in panels.
    TControl* CheckParent(TControl* parent) const;
    bool IsLoading() const { return InState(csLoading); }
    bool IsDesigning() const { return InState(csDesigning); }
    // For the constructors of the element classes (and test doubles that change kind).
    // A change of kind counts as a change of structure: the enclosing elements of others were
    // found by kind.
    void SetKind(TVQElementKind AKind, bool AOn) {
        if (FKinds.Contains(AKind) == AOn) return;
        if (AOn)
            FKinds.Include(AKind);
        else
            FKinds.Exclude(AKind);
        StructureChanged();
    }
    void IncludeControlState(TVQControlStateItem item) { FControlState.Include(item); }
    void ExcludeControlState(TVQControlStateItem item) { FControlState.Exclude(item); }
    void ColorChanged() override;
    void FontChanged() override;

    TVQElementKinds FKinds;
    std::string FPreparingCaption;
    // Counts the writes to either caption, so that a caption unchanged since it was measured
    // is known without comparing its text.
    uint32_t FCaptionCount = 0;
    bool IsOwnCaption(const std::string& caption) const {
        return &caption == &FPreparingCaption || &caption == &FCaption;
    }
    TVQControlAlign FAlign = faNone;
    TVQTextAlignment FAlignment = taLeftJustify;
    bool FAutoSize = false;
    TVQAutoSizeDirSet FAutoSizeDir;
    bool FAutoExpand = false;
    bool FAutoTrunc = false;
    TVQControlAnchors FAnchors;
    std::unique_ptr<TVQBorders> FBorders;
    TVQCustomControl* FHolder = nullptr;
    TVQHoldStyle FHoldStyle = hsAsColumn;
    TPoint FHolderOffset;
    TVQCustomControl* FSecondHolder = nullptr;
    TVQHoldStyle FSecondHoldStyle = hsAsColumn;
    TPoint FSecondHolderOffset;
    std::vector<TVQCustomControl*> FHoldeds;
    TRect FPeekBoundsRect;
    std::unique_ptr<TVQRealBounds> FRealBounds;
    std::string FCaption;
    TVQTextLayout FLayout = tlTop;
    TVQControlState FControlState;
    TVQControlBehavior FBehavior;
    bool FTransparent = true;
    TRect FOldBoundsRect;
    TPoint FFixedSize;
    bool FSizeFixed = false;
    std::string FFriendlyName;
    bool FCouldPrint = false;

    // Sets a state flag for one operation and clears it afterwards, also on error.
    class TStateGuard;

private:
    // The enclosing elements and the nearest of each kind, found once per structure.
    struct TEnclosing {
        uint64_t Generation = UINT64_MAX;
        std::vector<TVQCustomControl*> Elements;
        TVQCustomControl* Site = nullptr;
        TVQCustomControl* Band = nullptr;
        TVQCustomControl* Pager = nullptr;
        TVQCustomControl* Skipper = nullptr;
        TVQCustomControl* Report = nullptr;
    };
    mutable TEnclosing FEnclosing;
    // While the statics are prepared, the caption CanPrint sets is sized once afterwards
    // instead of in SetCaption as well; AdjustBounds notes whether its bounds came out as it
    // asked, as otherwise a second sizing moves them on.
    bool FDeferSizing = false;
    bool FSizingDeferred = false;
    bool FSizedAsAsked = true;
    // Asked several times a record by every element, so the kept answer is checked inline.
    const TEnclosing& Enclosing() const {
        return FEnclosing.Generation == StructureGeneration() ? FEnclosing : FindEnclosing();
    }
    const TEnclosing& FindEnclosing() const;
    mutable uint64_t FChildrenGeneration = UINT64_MAX;
    mutable TVQChildrenRef FChildren;

    void ApplyBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void LinkHolder(TVQCustomControl*& field, int slot, TVQCustomControl* holder);
};

class TVQCustomControl::TStateGuard {
public:
    TStateGuard(TVQCustomControl& control, TVQControlStateItem item)
        : FControl(control), FItem(item) {
        FControl.FControlState.Include(item);
    }
    ~TStateGuard() { FControl.FControlState.Exclude(FItem); }
    TStateGuard(const TStateGuard&) = delete;
    TStateGuard& operator=(const TStateGuard&) = delete;

private:
    TVQCustomControl& FControl;
    TVQControlStateItem FItem;
};

// The facts of a report element; none for another element or none.
inline TVQReportFacts* ReportFactsOf(const TVQCustomControl* AReport) {
    return AReport ? AReport->GetReportFacts() : nullptr;
}

// Inline, as captions ask for them several times a print.
inline TVQReportFacts* TVQCustomControl::FindReportFacts() const {
    return ReportFactsOf(FindParentReport());
}

inline bool TVQCustomControl::IsPreparing() const {
    const TVQReportFacts* report = FindReportFacts();
    if (!report) return false;
    const TVQReportState state = report->GetReportState();
    return state == rsWriting || state == rsClosing;
}

// The base of controls that show one data field.
class TVQCustomDBControl : public TVQCustomControl {
public:
    explicit TVQCustomDBControl(TComponent* owner = nullptr);
    ~TVQCustomDBControl() override;
    std::string ClassName() const override { return "TVQCustomDBControl"; }

    const std::string& GetDataField() const { return FDataField; }
    void SetDataField(const std::string& value);
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* GetDataSet() const;
    // The field named DataField, or none without a data set or field name; "Not found:
    // <name>.DataField "<field>"" when the data set has no such field.
    TField* GetField() const;

    std::string InternalMakeCaption() override;
    TDataSource* GetBoundDataSource() const override { return FDataSource; }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    std::string FDataField;
    TDataSource* FDataSource = nullptr;
};

// The field fieldName of dataSet for element's DataField; none without a data set or a name;
// "Not found: <name>.DataField "<field>"" when the data set has no such field.
TField* RequireDataField(const TVQCustomControl& element, TDataSet* dataSet,
                         const std::string& fieldName);

// Registers the published classes and settings objects of the report engine (once).
void RegisterReportClasses();

} // namespace vq
