// The record walk of a skipper: records from a data set (through a data source) or from a host
// event, limited by a record range, each seen first by the host, which may skip it, print it,
// print it again or print an empty band in its place.
#pragma once

#include "kolvex/platform/dataset.h"

#include <functional>

namespace vq {

class TVQCustomControl;

enum TVQRecordAction { raUseIt, raIgnoreIt, raUseAndRetain, raBlankAndRetain };
enum TVQRecordRange { rrAllRecords, rrCurrentOnly, rrUntilEof, rrNextN };

using TVQOnDataCountEvent = std::function<void(TVQCustomControl* Sender, int& DataCount)>;
using TVQOnDataRecordEvent = std::function<void(TVQCustomControl* Sender, int RecNo, int CopyNo,
                                                bool& Eof, TVQRecordAction& RecordAction)>;
using TVQOnNeedDataEvent = std::function<void(TVQCustomControl* Sender, bool& MoreData)>;

// The walk's state and steps; the skipper is the sender of its events.
class TVQRecordWalk {
public:
    explicit TVQRecordWalk(TVQCustomControl* sender) : FSender(sender) {}
    virtual ~TVQRecordWalk() = default;
    TVQRecordWalk(const TVQRecordWalk&) = delete;
    TVQRecordWalk& operator=(const TVQRecordWalk&) = delete;

    // The host's count, else the active data set's record count, else 0.
    int WalkDataCount() const;
    // To the first record of the range (skipping ignored ones); the record-moved flag clears.
    void WalkFirst();
    // To the next record, or the same one again when it was retained; the record-moved flag
    // is set.
    void WalkNext();

    TDataSource* GetDataSource() const { return FDataSource; }
    TVQRecordRange GetRecordRange() const { return FRecordRange; }
    void SetRecordRange(TVQRecordRange value) { FRecordRange = value; }
    int32_t GetRangeCount() const { return FRangeCount; }
    void SetRangeCount(int32_t value) { FRangeCount = value; }
    TVQRecordAction GetRecordAction() const { return FRecordAction; }
    bool GetWalkEof() const { return FDataEof; }
    int32_t GetRecNo() const { return FRecNo; }
    int32_t GetCopyNo() const { return FCopyNo; }
    bool GetWalkMoved() const { return FRecordMoved; }
    void SetWalkMoved(bool value) { FRecordMoved = value; }

    TVQOnDataCountEvent OnDataCount;
    TVQOnDataRecordEvent OnDataRecord;
    TVQOnNeedDataEvent OnNeedData;

protected:
    // The skipper's setter adds the removal notification.
    void AssignDataSource(TDataSource* value) { FDataSource = value; }

    TVQRecordAction FRecordAction = raUseIt;
    TDataSource* FDataSource = nullptr;
    bool FDataEof = true;
    int32_t FRecNo = 0;
    int32_t FCopyNo = 0;
    bool FRecordMoved = false;
    TVQRecordRange FRecordRange = rrAllRecords;
    int32_t FRangeCount = 0;

private:
    // Fetches a record (the data set's First when first and the range asks for it, else its
    // Next, or the host's event), applies the range and offers the record to the host.
    void Fetch(bool first, bool retained);
    TVQCustomControl* FSender;
};

} // namespace vq
