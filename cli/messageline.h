// The kolvex program's message service: a message the library would show in a box is written
// to standard error as one line, and the box's default button answers.
#pragma once

#include <string>
#include <string_view>

namespace vq::cli {

// The text as one line: a carriage return (with the line feed after it) becomes ": ", since a
// bare one would overwrite the line on a terminal; a lone line feed becomes a space and other
// control characters '?'. The exception class a report's error names is left out
// ("Error while preparing report: Nesting too deep at 1000!"), and std::bad_alloc reads "out of
// memory".
std::string MessageLine(std::string_view text);

// Installs the service; every message then reads "kolvex: TEXT" on standard error.
void InstallMessageLine();

} // namespace vq::cli
