// The kolvex program's progress: a bar on standard error when that is a terminal, in place of
// the progress window, and Ctrl+C as its cancel button.
#pragma once

namespace vq::cli {

// Installs the bar as the progress callback and asks the library for no progress windows.
void InstallProgressBar();
// Ends the bar's line, if one was drawn.
void EndProgressBar();
// From now on the first Ctrl+C cancels the running progress (the run then ends with its silent
// abort); a second one ends the program as before.
void CancelOnInterrupt();

} // namespace vq::cli
