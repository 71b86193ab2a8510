// Helpers of the data-layer tests: process-wide format settings set for one test.
#pragma once

#include "kolvex/platform/formatsettings.h"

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

} // namespace vq::test
