// The HTML format in the table of save formats, and the filter's published settings.
#include "kolvex/filters/filterclasses.h"
#include "kolvex/filters/html/htmlfilter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/properties.h"

namespace vq {

void RegisterSaveFormats_html() {
    RegisterFilterBaseClasses();
    const TEnumInfo& styles = RegisterEnum("TVQHTMLDocumentStyle", {"dsCSS2", "dsOldStyle"});
    using H = TVQHTMLFilter;
    RegisterClass<H>("TVQHTMLFilter", "TVQCustomSaveFilter")
        .Enum("DocumentStyle", styles, &H::GetDocumentStyle, &H::SetDocumentStyle, dsCSS2);
    RegisterSaveFormat({"html", {".html", ".htm"}, "Web page", &NewSaveFilter<TVQHTMLFilter>});
}

} // namespace vq
