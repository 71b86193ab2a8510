// The log file: one line per entry, cleared at module start.
#pragma once

#include <string>

namespace vq {

// The log file, initially "vqib.log" in the process's current directory. The host may change
// it at any time; only the user-interface thread uses it.
extern std::string LogFileName;

// Appends "<short time>: <text>" and a line break to LogFileName, creating the file when needed.
// Best effort: it is called on failure paths, so it never throws.
void Log(const std::string& text) noexcept;
// Deletes LogFileName when it exists (at module start, so every run starts a fresh log).
void LogClear() noexcept;

// A program may define this function to name its own log (an empty name for none). Module start
// takes its answer before it clears the log: a program's own static initialisers may run too
// late, and the default name would delete a "vqib.log" in whatever folder the user is in.
[[gnu::weak]] std::string ProgramLogFileName();

} // namespace vq
