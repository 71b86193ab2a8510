// Loading prepared-report files for the commands.
#include "kolvex/cli/storefile.h"

#include "kolvex/cli/fileerror.h"
#include "kolvex/cli/options.h"
#include "kolvex/filters/filter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/exception.h"

#include <sys/stat.h>

namespace vq::cli {

// Puts the file name or the offending option into the errors of commands that read prepared
// reports: a file or page that cannot be read becomes an EFileError of the input, a page choice
// that does not fit becomes an EUsageError. A selection can be checked as text before loading,
// then against the page count of the loaded store. Messages caught from the store pass through
// Printable, which repairs the encoding first and then replaces control bytes, so a line break in
// them becomes '?'.
std::string Printable(std::string_view AText) {
    std::string s = ValidUtf8(AText);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

void LoadStore(const std::string& AFileName, TVQGraphicStorage& AStorage) {
    struct stat st;
    // When stat itself fails, as for a missing file, the check is passed over and LoadFromFile is
    // left to deal with it.
    if (::stat(AFileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EFileError(TFileSide::Input, AFileName + ": not a regular file");
    try {
        AStorage.LoadFromFile(AFileName);
    } catch (const Exception& e) {
        throw EFileError(TFileSide::Input, AFileName + ": " + Printable(e.what()));
    }
}

std::shared_ptr<TVQGraphicSurface> Page(TVQGraphicStorage& AStorage, int AIndex,
                                        const std::string& AFileName) {
    try {
        return AStorage.GetPages(AIndex);
    } catch (const Exception& e) {
        throw EFileError(TFileSide::Input, AFileName + ": page " + std::to_string(AIndex + 1) +
                                               ": " + Printable(e.what()));
    }
}

void CheckPages(TVQGraphicStorage& AStorage, int AFirst, int ALast, const std::string& AFileName) {
    for (int i = AFirst; i <= ALast; ++i)
        Page(AStorage, i, AFileName);
}

int PageIndex(const TVQGraphicStorage& AStorage, int ANumber) {
    // With 5 pages, 1 gives index 0 and 5 gives index 4, while 0 and 6 are refused.
    if (ANumber < 1 || ANumber > AStorage.GetPageCount())
        throw EUsageError("page " + std::to_string(ANumber) + " does not exist (the file has " +
                          std::to_string(AStorage.GetPageCount()) + " pages)");
    return ANumber - 1;
}

void CheckPageSelection(const std::string& ASelection) {
    const std::string error = TVQCustomFilter::PageSelectionError(ASelection);
    if (!error.empty()) throw EUsageError("--pages \"" + ASelection + "\": " + error);
}

void RequireSelectedPages(const TVQGraphicStorage& AStorage, const std::string& ASelection) {
    const int count = AStorage.GetPageCount();
    // Returns at the first page that matches; a store of no pages skips the loop and is refused.
    for (int page = 1; page <= count; ++page)
        if (TVQCustomFilter::PageInRange(page, ASelection)) return;
    throw EUsageError("--pages \"" + ASelection + "\" selects no page of the " +
                      std::to_string(count) + (count == 1 ? " page" : " pages") +
                      "; nothing was written");
}

TStoreHold::TStoreHold() : FStore(new TVQGraphicStorage()) {}

// Filters link themselves to the store while they run; the creator's hold goes last.
TStoreHold::~TStoreHold() {
    FStore->Unlink(nullptr);
}

} // namespace vq::cli
