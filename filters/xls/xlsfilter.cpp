// The spreadsheet save filters.
#include "kolvex/filters/xls/xlsfilter.h"

#include "kolvex/filters/xls/xlsxbook_p.h"
#include "kolvex/platform/formatsettings.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tempfiles.h"

#include <cstdio>
#include <fstream>

namespace vq {

TVQXLSFilter::TVQXLSFilter(TComponent* AOwner) : TVQCustomSaveFilter(AOwner) {
    SetDisplayName(LocaleStrings.LS_XLSFormatStr);
    SetDefaultExt(".xls");
}

TVQXLSFilter::~TVQXLSFilter() = default;

void TVQXLSFilter::InternalBeginDoc() {
    FWorkbook.SetValueSyntax(TVQXLSValueSyntax::FromFormatSettings(FormatSettings()));
    FLayout.BeginDoc(FOptions);
}

void TVQXLSFilter::InternalDrawPage(TVQGraphicSurface& APage) {
    FLayout.LayoutPage(APage);
}

void TVQXLSFilter::InternalEndDoc() {
    WriteWorkbook();
}

void TVQXLSFilter::WriteWorkbook() {
    FWorkbook.SaveToStream(Output());
}

TVQXLSXFilter::TVQXLSXFilter(TComponent* AOwner) : TVQXLSFilter(AOwner) {
    SetDisplayName(LocaleStrings.LS_XLSFormatStr + " (.xlsx)");
    SetDefaultExt(".xlsx");
}

// The library writes a file of its own; it is made in the temporary folder and copied into the
// output, so the target is still replaced all or nothing.
void TVQXLSXFilter::WriteWorkbook() {
    const std::string temp = GetTempFileName();
    RegisterTempFile(temp);
    struct TRemove {
        std::string Name;
        ~TRemove() {
            std::remove(Name.c_str());
            UnregisterTempFile(Name);
        }
    } remove{temp};
    WriteXLSXWorkbook(FWorkbook, temp);
    std::ifstream in(temp, std::ios::binary);
    if (!in) throw EXLSError("Cannot read back the .xlsx workbook " + temp + ".");
    TStream& out = Output();
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0) out.WriteBuffer(buffer, in.gcount());
    }
}

} // namespace vq
