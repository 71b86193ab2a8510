// The published properties of the rich-text controls: those of the memo and the data memo.
#include "kolvex/platform/properties.h"
#include "kolvex/report/richtextcontrols.h"

namespace vq {

void RegisterRichTextControls() {
    RegisterClass<TVQCustomRichText>("TVQCustomRichText", "TVQCustomMemo");
    RegisterClass<TVQRichText>("TVQRichText", "TVQCustomRichText").Creatable();
    RegisterClass<TVQCustomDBRichText>("TVQCustomDBRichText", "TVQCustomDBMemo");
    RegisterClass<TVQDBRichText>("TVQDBRichText", "TVQCustomDBRichText").Creatable();
}

} // namespace vq
