// Delimited token lists and file-dialog filter strings.
#pragma once

#include <string>
#include <string_view>

namespace vq {

// Field index; empty when the text has fewer fields. A delimiter at the very end starts no field.
std::string Token(std::string_view text, int index, char delimiter = '|');
// The text with field index replaced by value; missing fields are appended empty.
std::string TokenListChanged(std::string_view text, int index, std::string_view value,
                             char delimiter = '|');

// A non-empty extension without a leading "." gets one.
std::string FormatFileExt(std::string_view ext);
// filter + "|" (when filter is not empty) + "description (*.ext)|*.ext".
std::string AddFileFilter(std::string_view filter, std::string_view description,
                          std::string_view ext);
// The extension of the filter entry chosen by a dialog's 1-based filter index.
std::string GetFileFilterExt(std::string_view filter, int index);

} // namespace vq
