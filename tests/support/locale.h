// Locale helpers of the tests: process-wide format settings for one test, and the C library's
// locale switched to one with a decimal comma.
#pragma once

#include "kolvex/platform/formatsettings.h"
#include "support/run.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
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

// Removes every locale variable of the environment while the scope lives, sets the given ones,
// and puts the old values back afterwards.
class ScopedLocaleEnvironment {
public:
    explicit ScopedLocaleEnvironment(const std::map<std::string, std::string>& values = {}) {
        for (const char* name : kNames) {
            const char* old = std::getenv(name);
            FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            Set(name, value.c_str());
    }
    ~ScopedLocaleEnvironment() {
        for (const auto& [name, value] : FSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

    // nullptr unsets the variable.
    void Set(const std::string& name, const char* value) {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    static constexpr const char* kNames[] = {"LANG",        "LANGUAGE",   "LC_ALL",
                                             "LC_CTYPE",    "LC_NUMERIC", "LC_TIME",
                                             "LC_MONETARY", "LC_COLLATE", "LC_MESSAGES"};
    std::map<std::string, std::optional<std::string>> FSaved;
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
