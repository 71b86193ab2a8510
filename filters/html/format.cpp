// The HTML format in the table of save formats.
#include "kolvex/filters/html/htmlfilter.h"
#include "kolvex/filters/saveformats.h"

namespace vq {

void RegisterSaveFormats_html() {
    RegisterSaveFormat({"html", {".html", ".htm"}, "Web page", &NewSaveFilter<TVQHTMLFilter>});
}

} // namespace vq
