// Writing 8-bit text to streams.
#pragma once

#include "kolvex/platform/types.h"

namespace vq {

class TStream;

// Writes the bytes of text (nothing for an empty text); ...Ln adds CR LF.
void StreamWrite(TStream& stream, const AnsiString& text);
void StreamWriteLn(TStream& stream, const AnsiString& text);

} // namespace vq
