// The record walk of skippers.
#include "kolvex/report/recordwalk.h"

namespace vq {

int TVQRecordWalk::WalkDataCount() const {
    if (OnDataCount) {
        int count = 0;
        OnDataCount(FSender, count);
        return count;
    }
    if (FDataSource)
        if (TDataSet* data = FDataSource->GetDataSet(); data && data->GetActive())
            return data->GetRecordCount();
    return 0;
}

void TVQRecordWalk::Fetch(bool first, bool retained) {
    bool more = false;
    if (retained) {
        more = true;
    } else if (FDataSource) {
        if (TDataSet* data = FDataSource->GetDataSet(); data && data->GetActive()) {
            if (!first)
                data->Next();
            else if (FRecordRange == rrAllRecords)
                data->First();
            more = !data->Eof();
        }
    } else if (OnNeedData) {
        OnNeedData(FSender, more);
    }
    if (FRecordRange == rrNextN && FRecNo > FRangeCount) more = false;
    // A retained record is still the current one.
    if (!first && !retained && FRecordRange == rrCurrentOnly) more = false;
    FDataEof = !more;
    FRecordAction = raUseIt;
    // A handler that ends the data leaves no current record: the one offered is not printed.
    if (OnDataRecord) OnDataRecord(FSender, FRecNo, FCopyNo, FDataEof, FRecordAction);
}

void TVQRecordWalk::WalkFirst() {
    FRecNo = 1;
    FCopyNo = 1;
    Fetch(true, false);
    // Ignored records at the start follow the rules of the next record.
    while (!FDataEof && FRecordAction == raIgnoreIt)
        Fetch(false, false);
    FRecordMoved = false;
}

void TVQRecordWalk::WalkNext() {
    const TVQRecordAction last = FRecordAction;
    FCopyNo = last == raUseAndRetain ? FCopyNo + 1 : 1;
    if (last == raUseIt) ++FRecNo;
    bool retained = last == raUseAndRetain || last == raBlankAndRetain;
    do {
        Fetch(false, retained);
        retained = false;
    } while (!FDataEof && FRecordAction == raIgnoreIt);
    FRecordMoved = true;
}

} // namespace vq
