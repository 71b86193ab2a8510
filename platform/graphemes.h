// Grapheme clusters of UTF-8 text: what a reader sees as one character, never split at a wrap.
#pragma once

#include <cstddef>
#include <string_view>

namespace vq {

// The end of the cluster that starts at utf8[AStart]: one character and the combining marks,
// variation selectors and joined characters (after a zero-width joiner) that follow it.
size_t GraphemeEnd(std::string_view utf8, size_t AStart);

} // namespace vq
