// Temporary files: unique names in TempDir and the registry that program end clears.
#pragma once

#include <string>

namespace vq {

// The directory for temporary files: the system's temporary directory after module start.
// The host may change it at any time; only the user-interface thread uses it.
extern std::string TempDir;

// Creates a new empty file TempDir/~qz<number>.tmp (exclusive create, so an existing file is
// never reused) and returns its name. Raises EFCreateError when the directory is not writable.
std::string GetTempFileName();
// The registry of temporary files that module end (and program exit) deletes; a program that
// installs InstallExitCleanupHandlers (platform/exitcleanup.h) also loses them on a signal.
void RegisterTempFile(const std::string& fileName);
// Removes the first entry equal to fileName, letter case ignored.
void UnregisterTempFile(const std::string& fileName);
// Deletes every registered file (failures ignored) and empties the registry.
void ClearTempFiles();

} // namespace vq
