// The scratch bitmap for text measuring and new 32-bit bitmaps.
#pragma once

#include "kolvex/platform/bitmap.h"

#include <cstdint>
#include <memory>

namespace vq {

// A new 32-bit bitmap owned by the caller (1 x 1 without arguments).
std::unique_ptr<TBitmap> NewBitmap();
std::unique_ptr<TBitmap> NewBitmap(int32_t width, int32_t height);
// The shared scratch bitmap, created 1 x 1 on first use and freed at module end. Callers set its
// size, font or canvas as they need and never free it.
TVQBitmap& NeedAuxBitmap();

} // namespace vq
