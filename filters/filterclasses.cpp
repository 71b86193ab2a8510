// The published settings of the abstract filters.
#include "kolvex/filters/filterclasses.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/properties.h"

namespace vq {

namespace {

void RegisterBase() {
    using F = TVQCustomFilter;
    RegisterClass<F>("TVQCustomFilter", "TComponent")
        .String("DisplayName", &F::GetDisplayName, &F::SetDisplayName)
        .Stored(&F::IsDisplayName)
        .Boolean("ShowProgress", &F::GetShowProgress, &F::SetShowProgress, true)
        .Hide("Name");
    // FileName is left out on purpose: a definition or a setting never chooses where a file is
    // written; the host or the command line does.
    using S = TVQCustomSaveFilter;
    RegisterClass<S>("TVQCustomSaveFilter", "TVQCustomFilter")
        .Integer("Copies", &S::GetCopies, &S::SetCopies, 1);
}

} // namespace

void RegisterFilterBaseClasses() {
    EnsureRegistered(&RegisterBase);
}

void RegisterFilterClasses() {
    RegisterFilterBaseClasses();
    // The format folders register their filter classes with their formats.
    SaveFormats();
}

} // namespace vq
