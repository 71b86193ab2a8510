// JSON strings as every writer of this library makes them, so that one text comes out as the same
// JSON from the commands and from definition files.
#pragma once

#include <string>
#include <string_view>

namespace vq {

// Appends AUtf8 as a quoted JSON string (RFC 8259, section 7): '"' and '\' escaped; backspace,
// form feed, line feed, carriage return and tab by their short escapes; the other C0 controls
// and DEL as \u00XX; bytes that are no valid UTF-8 as U+FFFD, so that the output stays JSON.
void AppendJsonString(std::string& AOut, std::string_view AUtf8);
std::string JsonString(std::string_view AUtf8);

} // namespace vq
