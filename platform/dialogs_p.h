// Internals of the message service that its tests reach.
#pragma once

#include <cstddef>
#include <string>

namespace vq {

// The text as a message box shows it: "\r\n" and a lone "\r" become "\n" (Qt breaks lines only
// at "\n").
std::string MessageBoxText(const std::string& text);

// How many of its latest messages the built-in service keeps when it cannot show them, so that
// a long headless run does not grow without end.
constexpr size_t BuiltInMessagesKept = 100;

} // namespace vq
