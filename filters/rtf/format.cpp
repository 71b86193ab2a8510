// The RTF format in the table of save formats, and the filter's published settings.
#include "kolvex/filters/filterclasses.h"
#include "kolvex/filters/rtf/rtffilter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/properties.h"

namespace vq {

void RegisterSaveFormats_rtf() {
    RegisterFilterBaseClasses();
    using R = TVQRichFilter;
    RegisterClass<R>("TVQRichFilter", "TVQCustomSaveFilter")
        .Integer("Language", &R::GetLanguage, &R::SetLanguage, 0);
    RegisterSaveFormat(
        {"rtf", {".rtf"}, "Rich Text Format document", &NewSaveFilter<TVQRichFilter>});
}

} // namespace vq
