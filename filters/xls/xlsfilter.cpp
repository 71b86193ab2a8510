// The spreadsheet save filters.
#include "kolvex/filters/xls/xlsfilter.h"

#include "kolvex/filters/xls/xlsxbook_p.h"
#include "kolvex/platform/formatsettings.h"
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stringlist.h"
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

TVQXLSFilterOptions XLSFilterOptionsFromText(const std::string& AText) {
    TVQXLSFilterOptions options;
    std::string_view rest = AText;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = TrimBlanks(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.empty()) continue;
        if (SameText(item, "foFindValueCells"))
            options.Include(foFindValueCells);
        else if (SameText(item, "foOneSheetOnly"))
            options.Include(foOneSheetOnly);
        else
            throw EXLSError("Unknown spreadsheet option \"" + std::string(item) +
                            "\" (foFindValueCells, foOneSheetOnly).");
    }
    return options;
}

std::string XLSFilterOptionsToText(TVQXLSFilterOptions AOptions) {
    std::string text;
    if (AOptions.Contains(foFindValueCells)) text = "foFindValueCells";
    if (AOptions.Contains(foOneSheetOnly)) text += std::string(text.empty() ? "" : ",") + "foOneSheetOnly";
    return text;
}

} // namespace vq
