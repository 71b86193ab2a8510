// The kolvex program's progress: a bar on standard error when that is a terminal, in place of
// the progress window, and Ctrl+C as its cancel button (a second Ctrl+C ends the program).
#pragma once

namespace vq::cli {

// Installs the bar as the progress callback and asks the library for no progress windows.
void InstallProgressBar();
// Ends the bar's line, if one was drawn.
void EndProgressBar();

} // namespace vq::cli
