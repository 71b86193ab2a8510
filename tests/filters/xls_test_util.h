// Helpers of the spreadsheet tests: pages of placed texts, laying them out, and a walk over the
// records of a BIFF8 stream.
#pragma once

#include "kolvex/filters/xls/xlslayout.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vq::xlstest {

inline std::unique_ptr<TVQGraphicSurface> NewPage(int32_t AWidth = 794, int32_t AHeight = 1123) {
    auto page = std::make_unique<TVQGraphicSurface>();
    page->SetWidth(AWidth);
    page->SetHeight(AHeight);
    page->GetFont().SetName("Arial");
    page->GetFont().SetSize(10);
    return page;
}

// A text in the rectangle (pixels), aligned and laid out as given.
inline void Text(TVQGraphicSurface& APage, int32_t ALeft, int32_t ATop, int32_t ARight,
                 int32_t ABottom, const AnsiString& AText, uint8_t AAlignment = mtaLeft,
                 uint16_t AFlags = mtfWholeLine, uint8_t ALayout = mtlTop) {
    APage.TextRectEx(Rect(ALeft, ATop, ARight, ABottom), ALeft, ATop, AText, AAlignment, ALayout,
                     AFlags);
}

// The pages laid out into AWorkbook.
inline void LayOut(TVQXLSWorkbook& AWorkbook, const std::vector<TVQGraphicSurface*>& APages,
                   TVQXLSFilterOptions AOptions = {}) {
    TVQXLSPageLayout layout(AWorkbook);
    layout.BeginDoc(AOptions);
    for (TVQGraphicSurface* page : APages)
        layout.LayoutPage(*page);
}

inline uint16_t U16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1])
                                                                   << 8);
}
inline uint32_t U32(const std::string& s, size_t at) {
    return U16(s, at) | static_cast<uint32_t>(U16(s, at + 2)) << 16;
}
inline double F64(const std::string& s, size_t at) {
    double d;
    std::memcpy(&d, s.data() + at, 8);
    return d;
}

struct TRecord {
    uint16_t Id;
    size_t Offset; // of the header in the stream
    std::string Data;
};

// Every record of a BIFF8 stream, in order, up to the zero padding after the last EOF.
inline std::vector<TRecord> Records(const std::string& AStream) {
    std::vector<TRecord> records;
    for (size_t at = 0; at + 4 <= AStream.size();) {
        const uint16_t id = U16(AStream, at), length = U16(AStream, at + 2);
        if (id == 0 && length == 0) break;
        records.push_back({id, at, AStream.substr(at + 4, length)});
        at += 4 + size_t(length);
    }
    return records;
}

inline std::vector<TRecord> RecordsWithId(const std::vector<TRecord>& ARecords, uint16_t AId) {
    std::vector<TRecord> found;
    for (const TRecord& r : ARecords)
        if (r.Id == AId) found.push_back(r);
    return found;
}

} // namespace vq::xlstest
