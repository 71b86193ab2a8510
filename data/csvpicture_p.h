// The bytes of a picture cell of a CSV file: base64 data, or the name of a picture file in the
// CSV's folder.
#pragma once

#include <string>
#include <string_view>

namespace vq::data {

// Strict base64 (blanks and line ends ignored, "=" only as padding) is decoded; anything else
// is a file name relative to folder (the current folder when empty), read whole. A name that
// is absolute or leads out of folder (by "..", or a link pointing elsewhere) is refused with
// EDatabaseError, and so is a file that cannot be read.
std::string CsvPictureBytes(std::string_view cell, const std::string& folder);

} // namespace vq::data
