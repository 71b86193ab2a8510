// The font name of a meta font lives in the font list of its user's surface.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"

namespace vq {

namespace {

TStringList& SurfaceFonts(const TVQGraphicObject* user) {
    TVQGraphicSurface* surface = user ? user->GetSurface() : nullptr;
    if (!surface) throw EInvalidOperation("Font name needs an object on a surface");
    return surface->GetFonts();
}

} // namespace

std::string TVQMetaFont::GetName() const {
    return SurfaceFonts(FUser)[FNameId];
}

void TVQMetaFont::SetName(const std::string& AName) {
    TStringList& fonts = SurfaceFonts(FUser);
    int index = fonts.IndexOf(AName);
    if (index < 0) {
        fonts.Add(AName);
        index = fonts.Count() - 1;
    }
    FNameId = index;
}

} // namespace vq
