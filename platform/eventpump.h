// The event pump: lets windows repaint and buttons be clicked while long work runs on the
// user-interface thread.
#pragma once

#include <functional>

namespace vq {

// Processes the pending window messages of the application; nothing without an application.
void ProcessMessages();
// Processes messages, waiting for new ones, until done() holds; returns at once without an
// application.
void ProcessMessagesUntil(const std::function<bool()>& done);

} // namespace vq
