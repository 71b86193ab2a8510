// Page-stream reading helpers shared by the graphic objects and the surface: counts checked
// against what is left before anything is allocated.
#pragma once

#include "kolvex/platform/stream.h"
#include "kolvex/platform/types.h"

#include <cstdint>

namespace vq::graphic_p {

// A length-prefixed byte string whose length <= 0 reads as empty; a length beyond what remains
// is a corrupt page.
AnsiString ReadCheckedString(TStream& AStream);
// A length-prefixed macro line or font name: these have no empty reading for a negative length,
// so a negative length, like one beyond what remains, is a corrupt page.
AnsiString ReadCheckedLine(TStream& AStream);
// A count of items of AItemSize bytes each: negative, or more than what remains, is corrupt.
int32_t ReadCheckedCount(TStream& AStream, int64_t AItemSize);

} // namespace vq::graphic_p
