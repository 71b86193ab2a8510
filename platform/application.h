// The Qt application object the platform layer needs for fonts and painting.
#pragma once

namespace vq {

// Creates the application object on first call (a widgets application, so windows and
// dialogs work). With no display (no DISPLAY or WAYLAND_DISPLAY) the offscreen platform is used,
// so headless runs need no X server. Safe to call often.
void EnsureApplication();
// True when running without a real display (offscreen or minimal platform).
bool IsHeadless();

} // namespace vq
