// The page store of a prepared report: finished pages swapped to a private temporary file behind
// a cache of five, report-wide macros, and the prepared-report file (".rpf") in four versions.
#pragma once

#include "kolvex/platform/component.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace vq {

class TFileStream;
class TPageBuffer;
class TMemoryStream;
class TStream;
class TVQGraphicSurface;

// A component created with no owner of its own: AOwner becomes its first holder, not its owner.
class TVQGraphicStorage : public TComponent {
public:
    static constexpr int MaxCachedPages = 5;

    // Without an owner the creator holds the store (released by Unlink(nullptr)); with an owner,
    // the owner is the first holder. A store that may free itself must live on the heap.
    explicit TVQGraphicStorage(TComponent* AOwner = nullptr);
    // Tells every holder that the store goes (Notification opRemove) and deletes the swap file.
    ~TVQGraphicStorage() override;
    std::string ClassName() const override { return "TVQGraphicStorage"; }

    // Holds: Link adds a holder unless present; Unlink removes one (nullptr: the creator's hold)
    // and frees the store when no hold remains. Unlinking what holds nothing does nothing.
    void Link(TComponent* AComponent);
    void Unlink(TComponent* AComponent);
    int HoldCount() const;
    bool IsLinked(const TComponent* AComponent) const;
    // A holder that is destroyed is unlinked.
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    // Takes the finished page. A page of this store is stored again at its index; a page of
    // another store (or of none) becomes a new last page.
    void Add(std::shared_ptr<TVQGraphicSurface> ASurface);
    // Stores a page of this store again and clears its Modified flag.
    void Update(TVQGraphicSurface& ASurface);
    // The page, shared with the cache: eviction never frees a page a caller still holds.
    // Empty only for an index out of range; a page that cannot be read raises the error.
    std::shared_ptr<TVQGraphicSurface> GetPages(int Index);
    int GetPageCount() const { return static_cast<int>(FPageAllocation.size()); }
    // Truncates the swap file and forgets pages and macros; FileVersion stays. Pages that
    // callers still hold leave the store.
    void Clear();
    // Stores every modified page of this store that is in memory.
    void Flush();

    // The recorded bytes of page AIndex (its page stream as last stored) into ABytes; false for
    // an index out of range. Safe to call from several threads at once beside the store's own
    // work and its background writer; changes still in memory are not seen (Flush first). A
    // failed swap-file write or a damaged record raises.
    bool ReadPageRecord(int AIndex, std::vector<uint8_t>& ABytes) const;
    // The same page read into a new surface of no store (the store's macros are not linked);
    // nullptr for an index out of range. Safe from several threads like ReadPageRecord.
    std::unique_ptr<TVQGraphicSurface> ReadPageCopy(int AIndex) const;

    // Called by TVQGraphicSurface::SetStorage when a page leaves this store: drops it from the
    // cache without freeing it (its holders keep it).
    void DetachSurface(TVQGraphicSurface* ASurface);

    TStringList& GetMacros() { return FMacros; }
    const TStringList& GetMacros() const { return FMacros; }

    // The version SaveToStream writes. Unless one was chosen (or read), it is 3, or 4 when a
    // page or a macro holds text beyond Windows-1252, so every file format 3 can hold stays one.
    int32_t GetFileVersion() const;
    // 1 to 4, or 0 for the choice above; anything else raises "Invalid file version!". In
    // versions 1 to 3 characters beyond Windows-1252 are written as '?'.
    void SetFileVersion(int32_t AVersion);
    // Characters the last save wrote as '?'.
    size_t GetReplacedCharacters() const { return FReplaced; }
    // Whether a page or a report-wide macro holds text beyond Windows-1252.
    bool HoldsWideText() const;

    // Properties backed by the report-wide macros.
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

    // SaveToFile replaces the file only once the whole report is written; on failure an
    // existing file stays as it was.
    void SaveToFile(const std::string& AFileName);
    void LoadFromFile(const std::string& AFileName);
    // Writes the file in FileVersion. Formats 3 and 4 raise before writing when a position
    // would not fit their 32-bit fields.
    void SaveToStream(TStream& AStream);
    // Reads any of the four versions. On failure the error propagates and the store is left
    // empty, with no swap file.
    void LoadFromStream(TStream& AStream);

    // For tools and tests. The swap file leaves the folder as soon as it is open (the store
    // keeps using it through its handle): the name is where it was created, empty before that.
    const std::string& GetSwapFileName() const { return FTempFileName; }
    // Waits for the background writer.
    int64_t GetSwapFileSize() const;
    // Waits until every page handed over is written; raises the error of a failed write.
    void CheckWritten() const;
    int CachedPageCount() const { return static_cast<int>(FPageCache.size()); }

private:
    struct TLivePage {
        TVQGraphicSurface* Surface;
        std::weak_ptr<TVQGraphicSurface> Ref;
    };

    class TSwapWriter;

    // The swap file for direct use: every record handed to the writer is written first.
    TFileStream& NeedSwapFile();
    void EnsureSwapFile();
    void CheckWriteError() const;
    void CloseSwapFile();
    void StorePage(TVQGraphicSurface& ASurface);
    void ReadRecord(int64_t AOffset, int32_t ASize, uint8_t* ATarget) const;
    void AppendRecordFrom(TStream& ASource, int64_t ACount, int AVersion);
    void SetPageRecord(TVQGraphicSurface& ASurface, int64_t AOffset, int32_t ASize, int AVersion);
    void CachePage(const std::shared_ptr<TVQGraphicSurface>& ASurface);
    std::shared_ptr<TVQGraphicSurface> FindLive(int Index);
    void LoadPageRecord(int Index, TVQGraphicSurface& ASurface);
    void ReleaseLivePages();
    void CopyRecords(TStream& ATarget, size_t AFrom, size_t ATo);
    void SaveFormat3(TStream& AStream, int32_t AVersion);
    // LoadPageRecord, with a damaged page's error naming the page.
    void LoadNamedPage(int AIndex, TVQGraphicSurface& AScratch);
    void SaveOldFormat(TStream& AStream, int32_t AVersion);
    void ReadFile(TStream& AStream);
    int64_t Format3Size(int64_t AStart, const std::vector<int32_t>& ASizes) const;
    bool RewrittenForFile(size_t AIndex, int32_t AVersion) const;
    void FileFormRecord(int AIndex, int32_t AVersion, TPageBuffer& AOut);

    std::vector<std::shared_ptr<TVQGraphicSurface>> FPageCache;
    // Swap-file offset of each page's record, and the record's size without its size field.
    std::vector<int64_t> FPageAllocation;
    std::vector<int32_t> FPageSizes;
    // The page-stream version of each page's record (3, or 4 for text beyond Windows-1252).
    std::vector<uint8_t> FPageVersions;
    std::unique_ptr<TFileStream> FTempStream;
    std::string FTempFileName;
    int32_t FFileVersion = 0; // 0: chosen by the content
    size_t FReplaced = 0;
    TStringList FMacros;
    std::vector<TComponent*> FReferenceList;
    bool FCreatorHold = false;
    // Some stored page holds a picture in a form the files do not describe (a JPEG file).
    bool FHasEncodedImages = false;
    bool FDestroying = false;
    // Pages in memory that belong to this store: the cache and those callers still hold.
    std::vector<TLivePage> FLivePages;
    // Pages that left the cache through DetachSurface, released at the next store operation so
    // that a surface is never freed from inside its own SetStorage.
    std::vector<std::shared_ptr<TVQGraphicSurface>> FRetired;
    std::unique_ptr<TMemoryStream> FBuffer;
    // Writes page records in the background, in the order they were stored.
    std::unique_ptr<TSwapWriter> FWriter;
    // Where the next record goes: the swap file's length once the writer has caught up.
    int64_t FSwapEnd = 0;
    size_t FLastRecordSize = 0;
    // Guards the page table against readers on other threads.
    mutable std::shared_mutex FTableLock;
};

} // namespace vq
