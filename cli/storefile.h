// Prepared-report files as the commands read them: loaded with the file's name in every error,
// pages read before any output, page numbers given by the user checked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vq {
class TVQGraphicStorage;
class TVQGraphicSurface;
} // namespace vq

namespace vq::cli {

// Texts of a file go to a terminal: control bytes become '?', malformed bytes their Latin-1
// characters.
std::string Printable(std::string_view AText);

// Loads AFileName; raises EFileError of the input ("FILE: reason"), also for a folder or a pipe,
// which open and read as nothing or cannot be read twice.
void LoadStore(const std::string& AFileName, TVQGraphicStorage& AStorage);

// Page AIndex of the file; its error as an input EFileError "FILE: page N: ...".
std::shared_ptr<TVQGraphicSurface> Page(TVQGraphicStorage& AStorage, int AIndex,
                                        const std::string& AFileName);

// Reads pages AFirst to ALast (indexes) before any output, so that a damaged page fails the
// command before a byte of it reaches standard output.
void CheckPages(TVQGraphicStorage& AStorage, int AFirst, int ALast, const std::string& AFileName);

// A page number given by the user (1-based) as a page index; EUsageError when there is no such
// page.
int PageIndex(const TVQGraphicStorage& AStorage, int ANumber);

// The --pages text of a command: a text that does not parse is an EUsageError saying where;
// checked before anything is loaded.
void CheckPageSelection(const std::string& ASelection);
// A selection that selects no page of AStorage is an EUsageError naming the page count, so that
// no output of no pages is written.
void RequireSelectedPages(const TVQGraphicStorage& AStorage, const std::string& ASelection);

// Holds a store the command created for the command's life; the last hold frees it.
class TStoreHold {
public:
    TStoreHold();
    ~TStoreHold();
    TStoreHold(const TStoreHold&) = delete;
    TStoreHold& operator=(const TStoreHold&) = delete;
    TVQGraphicStorage& operator*() const { return *FStore; }
    TVQGraphicStorage* operator->() const { return FStore; }
    TVQGraphicStorage* Get() const { return FStore; }

private:
    TVQGraphicStorage* FStore;
};

} // namespace vq::cli
