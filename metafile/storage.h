// The page store of a prepared report: finished pages swapped to a private temporary file behind
// a cache of five, report-wide macros, and the prepared-report file (".rpf") in three versions.
#pragma once

#include "platform/stringlist.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TComponent;
class TFileStream;
class TStream;
class TVQGraphicSurface;

class TVQGraphicStorage {
public:
    static constexpr int MaxCachedPages = 5;

    // Without an owner the creator holds the store (released by Unlink(nullptr)); with an owner,
    // the owner is the first holder. A store that may free itself must live on the heap.
    explicit TVQGraphicStorage(TComponent* AOwner = nullptr);
    virtual ~TVQGraphicStorage();
    TVQGraphicStorage(const TVQGraphicStorage&) = delete;
    TVQGraphicStorage& operator=(const TVQGraphicStorage&) = delete;

    // Holds: Link adds a holder unless present; Unlink removes one (nullptr: the creator's hold)
    // and frees the store when no hold remains. Unlinking what holds nothing does nothing.
    void Link(TComponent* AComponent);
    void Unlink(TComponent* AComponent);
    int HoldCount() const;

    // Takes the finished page. A page of this store is stored again at its index; a page of
    // another store (or of none) becomes a new last page.
    void Add(std::shared_ptr<TVQGraphicSurface> ASurface);
    // Stores the page again and clears its Modified flag.
    void Update(TVQGraphicSurface& ASurface);
    // The page, shared with the cache: eviction never frees a page a caller still holds.
    // Empty only for an index out of range; a page that cannot be read raises the error.
    std::shared_ptr<TVQGraphicSurface> GetPages(int Index);
    int GetPageCount() const { return static_cast<int>(FPageAllocation.size()); }
    // Truncates the swap file and forgets pages and macros; FileVersion stays.
    void Clear();
    // Stores every modified cached page.
    void Flush();

    // Called by TVQGraphicSurface::SetStorage when a page leaves this store: drops it from the
    // cache without freeing it (its holders keep it).
    void DetachSurface(TVQGraphicSurface* ASurface);

    TStringList& GetMacros() { return FMacros; }
    const TStringList& GetMacros() const { return FMacros; }

    int32_t GetFileVersion() const { return FFileVersion; }
    void SetFileVersion(int32_t AVersion);

    int32_t GetFirstPageNumber() const;
    void SetFirstPageNumber(int32_t AValue);
    int32_t GetLastPageNumber() const;
    void SetLastPageNumber(int32_t AValue);
    AnsiString GetTitle() const;
    void SetTitle(const AnsiString& AValue);
    AnsiString GetJobTitle() const;
    void SetJobTitle(const AnsiString& AValue);
    uint8_t GetOrientation() const;
    void SetOrientation(uint8_t AValue);
    double GetPaperWidth() const;
    void SetPaperWidth(double AValue);
    double GetPaperHeight() const;
    void SetPaperHeight(double AValue);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    double GetOrientedPaperWidth() const;
    double GetOrientedPaperHeight() const;
    int32_t GetOrientedWidth() const;
    int32_t GetOrientedHeight() const;

    void SaveToFile(const std::string& AFileName);
    void LoadFromFile(const std::string& AFileName);
    void SaveToStream(TStream& AStream);
    // Reads any of the three versions. On failure the error propagates and the store is empty.
    void LoadFromStream(TStream& AStream);

    // Introspection for tools and tests.
    const std::string& GetSwapFileName() const { return FTempFileName; }
    int64_t GetSwapFileSize() const;
    int CachedPageCount() const { return static_cast<int>(FPageCache.size()); }
    // Page record of page Index in the swap file: its page stream without the size field.
    std::vector<uint8_t> ReadPageRecord(int Index);

private:
    friend class TVQStorageFormat;

    TFileStream& NeedSwapFile();
    void CloseSwapFile();
    void StorePage(TVQGraphicSurface& ASurface);
    int64_t AppendRecord(const uint8_t* AData, int64_t ACount);
    void CachePage(std::shared_ptr<TVQGraphicSurface> ASurface);
    std::shared_ptr<TVQGraphicSurface> LoadPage(int Index);
    void ReleaseCache();

    std::vector<std::shared_ptr<TVQGraphicSurface>> FPageCache;
    std::vector<int64_t> FPageAllocation;
    std::unique_ptr<TFileStream> FTempStream;
    std::string FTempFileName;
    int32_t FFileVersion = 3;
    TStringList FMacros;
    std::vector<TComponent*> FReferenceList;
    bool FCreatorHold = false;
};

} // namespace vq
