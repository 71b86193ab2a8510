// Locale helpers of the tests: process-wide format settings for one test, and the C library's
// locale switched to one with a decimal comma.
#pragma once

#include "kolvex/platform/formatsettings.h"
#include "support/run.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vq::test {

// Sets the process-wide settings to a named locale's and restores the previous ones.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const char* locale) : FSaved(FormatSettings()) {
        SetFormatSettings(TFormatSettings::Create(locale));
    }
    ~ScopedFormatSettings() { SetFormatSettings(FSaved); }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings FSaved;
};

// Switches the C library's locale (LC_ALL) to NAME ("de_DE.UTF-8") while the scope lives; Active()
// is false when the system has no such locale and none could be compiled. A missing one is
// compiled once per build tree and found through LOCPATH; it must exist before the look-up,
// because the C library remembers a locale it failed to find.
class ScopedCLocale {
public:
    explicit ScopedCLocale(const std::string& name) : FSaved(std::setlocale(LC_ALL, nullptr)) {
        FActive = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        if (!FActive) {
            const std::string dir = std::string(KOLVEX_BINARY_DIR) + "/test-locales";
            const std::string language = name.substr(0, name.find('.'));
            std::error_code ec;
            if (!std::filesystem::is_directory(dir + "/" + name, ec)) {
                std::filesystem::create_directories(dir, ec);
                RunProgram("localedef", {"-i", language, "-f", "UTF-8", dir + "/" + name});
            }
            if (std::filesystem::is_directory(dir + "/" + name, ec))
                setenv("LOCPATH", dir.c_str(), 1);
            FActive = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        }
        if (!FActive) std::setlocale(LC_ALL, FSaved.c_str());
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, FSaved.c_str()); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    bool Active() const { return FActive; }

private:
    std::string FSaved;
    bool FActive = false;
};

} // namespace vq::test
