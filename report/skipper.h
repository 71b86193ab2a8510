// Skippers: pagers that walk records and are the record source of their detail bands; and
// sub-details, skippers printed among their parent's bands of one type, typically for the
// detail records of the current master record.
#pragma once

#include "kolvex/report/pager.h"
#include "kolvex/report/recordwalk.h"

#include <string>

namespace vq {

class TVQCustomSkipper : public TVQCustomPager, public TVQRecordWalk {
public:
    explicit TVQCustomSkipper(TComponent* owner = nullptr);
    ~TVQCustomSkipper() override;
    std::string ClassName() const override { return "TVQCustomSkipper"; }

    // A record answered with "blank and retain" prints as ballast.
    bool IsBlankingRecord() const override {
        return !FDataEof && FRecordAction == raBlankAndRetain;
    }

    bool GetDataEof() const override { return FDataEof; }
    bool GetRecordMoved() const override { return FRecordMoved; }
    void SetRecordMoved(bool value) override { FRecordMoved = value; }
    TDataSource* GetDataSource() const override { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSource* GetBoundDataSource() const override { return FDataSource; }
    // What system information prints of the current record.
    int32_t GetRecNo() const override { return FRecNo; }
    int32_t GetCopyNo() const override { return FCopyNo; }

    // Skipper dynamic operations, in their fixed order.
    virtual int DataCount() { return WalkDataCount(); }
    virtual void DataFirst() { WalkFirst(); }
    void DataNext() override { WalkNext(); }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The record loop of a skipper inside a report: headers, the details of every record of
    // the range, footers and summary.
    void InternalPrint() override;
};

class TVQCustomSubDetail : public TVQCustomSkipper {
public:
    explicit TVQCustomSubDetail(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomSubDetail"; }

    int GetSortedBandType() const override { return FPositioning; }
    void Paint(TCanvas& canvas) override;

    TVQBandType GetPositioning() const { return FPositioning; }
    void SetPositioning(TVQBandType value);

protected:
    TVQBandType FPositioning = btDetail;
};

class TVQSubDetail : public TVQCustomSubDetail {
public:
    using TVQCustomSubDetail::TVQCustomSubDetail;
    std::string ClassName() const override { return "TVQSubDetail"; }
};

} // namespace vq
