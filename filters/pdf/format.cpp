// The PDF format in the table of save formats, and the filter's published settings.
#include "kolvex/filters/filterclasses.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/properties.h"

namespace vq {

// Makes PDF known to the program in two steps: the filter's settings are published by name, each
// tied to its getter and setter, and the format is then entered with its extension and the
// function that creates the filter.
void RegisterSaveFormats_pdf() {
    // The class registered below refers to its parent by name, so the base classes go first.
    RegisterFilterBaseClasses();
    const TEnumInfo& images =
        RegisterEnum("TVQPDFFilterImageFormat", {"ifBitmap", "ifJPeg", "ifOriginal"});
    using P = TVQPDFFilter;
    RegisterClass<P>("TVQPDFFilter", "TVQCustomSaveFilter")
        .Boolean("EmbedFonts", &P::GetEmbedFonts, &P::SetEmbedFonts, false)
        .Boolean("CompressContent", &P::GetCompressContent, &P::SetCompressContent, false)
        .Enum("ImageFormat", images, &P::GetImageFormat, &P::SetImageFormat, ifJPeg)
        .Integer("Threads", &P::GetThreads, &P::SetThreads, 0);
    RegisterSaveFormat({"pdf", {".pdf"}, "PDF document", &NewSaveFilter<TVQPDFFilter>});
}

} // namespace vq
