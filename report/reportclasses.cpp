// The published properties of skippers, sub-details and reports.
#include "kolvex/filters/filter.h"
#include "kolvex/parser/parser.h"
#include "kolvex/parser/parserclasses.h"
#include "kolvex/platform/properties.h"
#include "kolvex/report/report.h"

namespace vq {

// Registers base classes before their descendants: each call names its parent class by string,
// from TVQCustomSkipper down to TVQReport. The parser classes come first of all.
void RegisterDriverClasses() {
    RegisterParserClasses();
    // The result of the lookup is dereferenced at once, so TVQBandType must already be registered
    // when this line runs.
    const TEnumInfo& bandType = *FindEnum("TVQBandType");
    const TEnumInfo& range =
        RegisterEnum("TVQRecordRange", {"rrAllRecords", "rrCurrentOnly", "rrUntilEof", "rrNextN"});
    const TEnumInfo& quality = RegisterEnum("TVQPrintQuality", {"pqFullFeature", "pqFixedOnly"});

    using K = TVQCustomSkipper;
    // Stored follows RangeCount and ties it to RecordRange: the count is stored with rrNextN and
    // left out with, say, rrUntilEof, where no count applies. Each Event getter only reports
    // whether a handler is assigned; it does not hand the handler out.
    RegisterClass<K>("TVQCustomSkipper", "TVQCustomPager")
        .Component("DataSource", "TDataSource", &K::GetDataSource, &K::SetDataSource)
        .Enum("RecordRange", range, &K::GetRecordRange, &K::SetRecordRange, rrAllRecords)
        .Integer("RangeCount", &K::GetRangeCount, &K::SetRangeCount, 0)
        .Stored([](const K& k) { return k.GetRecordRange() == rrNextN; })
        .Event("OnDataCount", "TVQOnDataCountEvent",
               [](const K& k) { return static_cast<bool>(k.OnDataCount); })
        .Event("OnDataRecord", "TVQOnDataRecordEvent",
               [](const K& k) { return static_cast<bool>(k.OnDataRecord); })
        .Event("OnNeedData", "TVQOnNeedDataEvent",
               [](const K& k) { return static_cast<bool>(k.OnNeedData); });

    using D = TVQCustomSubDetail;
    // Positioning uses the enum looked up above, while the skipper properties come through the
    // named parent. There is no Creatable call here; that is left to the concrete class that
    // follows.
    RegisterClass<D>("TVQCustomSubDetail", "TVQCustomSkipper")
        .Enum("Positioning", bandType, &D::GetPositioning, &D::SetPositioning, btDetail);
    RegisterClass<TVQSubDetail>("TVQSubDetail", "TVQCustomSubDetail").Creatable();

    using R = TVQCustomReport;
    // CompositeOptions, PageSetup and PreviewOptions are given a getter only: the report hands out
    // its own object and the object's properties are set in place. The Component entries take a
    // setter as well, because they link to another component that can be exchanged. ParentColor
    // and ParentFont get a default of 0 here but no accessors, so they rely on an entry from an
    // ancestor.
    RegisterClass<R>("TVQCustomReport", "TVQCustomSkipper")
        .Boolean("AdjustableMargins", &R::GetAdjustableMargins, &R::SetAdjustableMargins, false)
        .Object("CompositeOptions", "TVQCompositeOptions", &R::GetCompositeOptions)
        .Component("DefaultFilter", "TVQCustomPrintFilter", &R::GetDefaultFilter,
                   &R::SetDefaultFilter)
        .Component("ExpressionParser", "TVQExpressionParser", &R::GetExpressionParser,
                   &R::SetExpressionParser)
        .Integer("FirstPageNumber", &R::GetFirstPageNumber, &R::SetFirstPageNumber, 1)
        .Boolean("ForcePrepare", &R::GetForcePrepare, &R::SetForcePrepare, true)
        .String("JobTitle", &R::GetJobTitle, &R::SetJobTitle)
        .Stored(&R::IsJobTitleStored)
        .Component("NextReport", "TVQCustomReport", &R::GetNextReportLink, &R::SetNextReport)
        .Object("PageSetup", "TVQPageSetup", &R::GetPageSetup)
        .Object("PreviewOptions", "TVQPreviewOptions", &R::GetPreviewOptions)
        .Boolean("PrintDialog", &R::GetPrintDialog, &R::SetPrintDialog, true)
        .Boolean("PrintEmpty", &R::GetPrintEmpty, &R::SetPrintEmpty, true)
        .Enum("PrintQuality", quality, &R::GetPrintQuality, &R::SetPrintQuality, pqFullFeature)
        .Boolean("ShowDesigners", &R::GetShowDesigners, &R::SetShowDesigners, true)
        .Boolean("ShowExplosion", &R::GetShowExplosion, &R::SetShowExplosion, false)
        .Boolean("ShowProgress", &R::GetShowProgress, &R::SetShowProgress, true)
        .Boolean("ShowTracks", &R::GetShowTracks, &R::SetShowTracks, true)
        .String("Title", &R::GetTitle, &R::SetTitle)
        .Default("ParentColor", int64_t(0))
        .Default("ParentFont", int64_t(0))
        .Event("OnFilterText", "TVQBeforeTextEvent",
               [](const R& r) { return static_cast<bool>(r.OnFilterText); })
        .Event("OnPageEnding", "TNotifyEvent",
               [](const R& r) { return static_cast<bool>(r.OnPageEnding); })
        .Event("OnPageStarting", "TNotifyEvent",
               [](const R& r) { return static_cast<bool>(r.OnPageStarting); });
    // Adds no properties; it only makes the report creatable under its concrete name.
    RegisterClass<TVQReport>("TVQReport", "TVQCustomReport").Creatable();
}

} // namespace vq
