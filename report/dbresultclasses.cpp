// The published properties of the data result.
#include "kolvex/platform/properties.h"
#include "kolvex/report/dbresult.h"

namespace vq {

// Registers the enum first because the Info property needs it, then the base class with its
// properties, then the derived class, the one marked creatable.
void RegisterDBResult() {
    // The names must stay in the order of the enumerators.
    const TEnumInfo& info =
        RegisterEnum("TVQResultInfo", {"riAverage", "riCount", "riFirst", "riLast", "riMax",
                                       "riMin", "riSum", "riFirstText", "riLastText", "riSimple"});
    using R = TVQCustomDBResult;
    // The defaults repeat the member initialisers in the class; change both together.
    RegisterClass<R>("TVQCustomDBResult", "TVQCustomDBText")
        .Enum("Info", info, &R::GetInfo, &R::SetInfo, riSimple)
        .Boolean("ResetAfterPrint", &R::GetResetAfterPrint, &R::SetResetAfterPrint, false)
        .Boolean("ComputeNulls", &R::GetComputeNulls, &R::SetComputeNulls, true)
        .Event("OnCompute", "TVQOnComputeEvent",
               [](const R& e) { return static_cast<bool>(e.OnCompute); });
    RegisterClass<TVQDBResult>("TVQDBResult", "TVQCustomDBResult").Creatable();
}

} // namespace vq
