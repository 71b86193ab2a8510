// Module state of VQUtils (temporary directory, log file name, the shared scratch bitmap), module
// start and end, the log file, new bitmaps and 8-bit text on streams.
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/log.h"
#include "kolvex/utils/streamtext.h"
#include "kolvex/utils/tempfiles.h"

#include "kolvex/platform/datetime.h"
#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/stream.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace vq {

std::string TempDir = ".";
std::string LogFileName = "vqib.log";

namespace {

std::unique_ptr<TVQBitmap> GAuxBitmap;

void FreeAuxBitmap() {
    GAuxBitmap.reset();
}

// The current time in the short time format of the platform's format settings.
std::string ShortTimeText() {
    return FormatDateTime("t", Time());
}

// Module start: the system's temporary directory and a fresh log. Module end frees the scratch
// bitmap (the temporary-file registry clears itself, see tempfiles.cpp).
struct TUtilsModule {
    TUtilsModule() {
        TempDir = SystemTempPath();
        if (ProgramLogFileName) LogFileName = ProgramLogFileName();
        LogClear();
    }
    ~TUtilsModule() { FreeAuxBitmap(); }
};
TUtilsModule GUtilsModule;

} // namespace

std::unique_ptr<TBitmap> NewBitmap() {
    return NewBitmap(1, 1);
}

std::unique_ptr<TBitmap> NewBitmap(int32_t width, int32_t height) {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->SetPixelFormat(pf32bit);
    return bitmap;
}

TVQBitmap& NeedAuxBitmap() {
    if (!GAuxBitmap) {
        GAuxBitmap = std::make_unique<TVQBitmap>(1, 1);
        // Painting resources must go before the application object does.
        if (QCoreApplication::instance()) qAddPostRoutine(FreeAuxBitmap);
    }
    return *GAuxBitmap;
}

void Log(const std::string& text) noexcept {
    try {
        std::string line = ShortTimeText();
        line += ": ";
        line += text;
        line += '\n';
        if (std::FILE* f = std::fopen(LogFileName.c_str(), "ab")) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    } catch (...) {
        // Logging is best effort: it runs on failure paths that must not fail again.
    }
}

void LogClear() noexcept {
    if (!LogFileName.empty()) ::unlink(LogFileName.c_str());
}

void StreamWrite(TStream& stream, const AnsiString& text) {
    if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void StreamWriteLn(TStream& stream, const AnsiString& text) {
    StreamWrite(stream, text);
    stream.WriteBuffer("\r\n", 2);
}

} // namespace vq
