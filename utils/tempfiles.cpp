// Temporary files: unique names created exclusively in TempDir, and the registry of files that
// module end deletes (page swap files and export work files of unfinished runs).
#include "kolvex/utils/tempfiles.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/tempfiles_p.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vq {

std::mt19937& TempNameGenerator() {
    // Seeded once: reseeding from the clock on every call repeats names within one clock tick.
    static std::mt19937 generator([] {
        std::random_device device;
        std::seed_seq seed{
            device(), device(),
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()),
            static_cast<unsigned>(::getpid())};
        return std::mt19937(seed);
    }());
    return generator;
}

namespace {

// Created on first registration. A plain pointer and flag, so that other modules' static
// destructors may still register and unregister after module end without touching freed memory.
std::vector<std::string>* GRegistry = nullptr;
bool GModuleEnded = false;

struct TTempFilesModule {
    ~TTempFilesModule() {
        ClearTempFiles();
        delete GRegistry;
        GRegistry = nullptr;
        GModuleEnded = true;
    }
};
TTempFilesModule GTempFilesModule;

} // namespace

std::string GetTempFileName() {
    std::string prefix = TempDir;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    prefix += "~qz";
    std::uniform_int_distribution<int32_t> number(0, 2147483646);
    // A directory full of our names would take billions of tries; give up long before that.
    constexpr int kMaxTries = 100000;
    for (int attempt = 0; attempt < kMaxTries; ++attempt) {
        std::string name = prefix + std::to_string(number(TempNameGenerator())) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw EFCreateError("Cannot create file \"" + name + "\". " + std::strerror(errno));
    }
    throw EFCreateError("Cannot create a temporary file in \"" + TempDir + "\".");
}

void RegisterTempFile(const std::string& fileName) {
    if (GModuleEnded) return;
    if (!GRegistry) GRegistry = new std::vector<std::string>;
    GRegistry->push_back(fileName);
    // Also removed when a signal ends the program.
    RegisterExitCleanupFile(fileName);
}

void UnregisterTempFile(const std::string& fileName) {
    if (!GRegistry) return;
    for (auto it = GRegistry->begin(); it != GRegistry->end(); ++it) {
        if (SameText(*it, fileName)) {
            UnregisterExitCleanupFile(*it);
            GRegistry->erase(it);
            return;
        }
    }
}

void ClearTempFiles() {
    if (!GRegistry) return;
    for (const std::string& name : *GRegistry) {
        ::unlink(name.c_str());
        UnregisterExitCleanupFile(name);
    }
    GRegistry->clear();
}

} // namespace vq
