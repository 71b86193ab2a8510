// The PDF format in the table of save formats.
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/filters/saveformats.h"

namespace vq {

void RegisterSaveFormats_pdf() {
    RegisterSaveFormat({"pdf", {".pdf"}, "PDF document", &NewSaveFilter<TVQPDFFilter>});
}

} // namespace vq
