// The page store: holds, the swap file with its append-only page records, the five-page cache
// and the report-wide macros with the properties they back.
#include "kolvex/metafile/storage.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/pagestream_p.h"
#include "kolvex/metafile/rpf_format_p.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/internal/rounding.h"
#include "kolvex/utils/tempfiles.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace vq {

namespace {

constexpr const char* kFirstPageNumber = "FirstPageNumber";
constexpr const char* kLastPageNumber = "LastPageNumber";
constexpr const char* kTitle = "Title";
constexpr const char* kJobTitle = "JobTitle";
constexpr const char* kOrientation = "Orientation";
constexpr const char* kPaperWidth = "PaperWidth";
constexpr const char* kPaperHeight = "PaperHeight";

int32_t MillimetresToPixels(double AValue) {
    return RoundToInt32(AValue * 96.0 / 25.4);
}

} // namespace

// ---- Life cycle and holds

TVQGraphicStorage::TVQGraphicStorage(TComponent* AOwner)
    : TComponent(nullptr), FBuffer(std::make_unique<TMemoryStream>()) {
    if (AOwner)
        Link(AOwner);
    else
        FCreatorHold = true;
}

TVQGraphicStorage::~TVQGraphicStorage() {
    // Holders hear of it while the store is whole; an Unlink they send back is ignored.
    FDestroying = true;
    FCreatorHold = false;
    while (!FReferenceList.empty()) {
        TComponent* holder = FReferenceList.back();
        FReferenceList.pop_back();
        RemoveFreeNotification(holder);
        holder->Notification(this, opRemove);
    }
    ReleaseLivePages();
    FPageCache.clear();
    FRetired.clear();
    CloseSwapFile();
}

void TVQGraphicStorage::Link(TComponent* AComponent) {
    if (FDestroying || !AComponent || AComponent == this || IsLinked(AComponent)) return;
    FReferenceList.push_back(AComponent);
    FreeNotification(AComponent);
}

void TVQGraphicStorage::Unlink(TComponent* AComponent) {
    if (FDestroying) return;
    if (!AComponent) {
        if (!FCreatorHold) return;
        FCreatorHold = false;
    } else {
        auto it = std::find(FReferenceList.begin(), FReferenceList.end(), AComponent);
        if (it == FReferenceList.end()) return;
        FReferenceList.erase(it);
        RemoveFreeNotification(AComponent);
    }
    if (HoldCount() == 0) delete this;
}

void TVQGraphicStorage::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    // Last, as it may free the store.
    if (AOperation == opRemove && AComponent) Unlink(AComponent);
}

int TVQGraphicStorage::HoldCount() const {
    return static_cast<int>(FReferenceList.size()) + (FCreatorHold ? 1 : 0);
}

bool TVQGraphicStorage::IsLinked(const TComponent* AComponent) const {
    return std::find(FReferenceList.begin(), FReferenceList.end(), AComponent) !=
           FReferenceList.end();
}

// ---- Swap file

// Page records go to the swap file on a thread of their own, in the order they were stored, at
// the offsets the store gave them; the store waits for it before any direct use of the file.
// The writer is woken for a batch of records, not for each: by a full batch, by a full queue,
// by anyone who waits for it, and when it stops.
class TVQGraphicStorage::TSwapWriter {
public:
    explicit TSwapWriter(const TFileStream& AFile)
        : FFile(AFile), FThread(StartWorkerThread([this] { Run(); })) {}
    ~TSwapWriter() {
        {
            std::lock_guard lock(FLock);
            FStop = true;
        }
        FWake.notify_one();
        FThread.join();
    }
    TSwapWriter(const TSwapWriter&) = delete;
    TSwapWriter& operator=(const TSwapWriter&) = delete;

    // A buffer to build the next record in, with the memory an earlier record grew.
    TPageBuffer Take() {
        std::lock_guard lock(FLock);
        if (FPool.empty()) return {};
        TPageBuffer b = std::move(FPool.back());
        FPool.pop_back();
        return b;
    }
    // Waits while too much is queued, so memory stays bounded whatever the disk's speed.
    void Submit(int64_t AOffset, TPageBuffer&& ABuffer) {
        std::unique_lock lock(FLock);
        if (Full() && !FError) {
            Hurry();
            FDone.wait(lock, [this] { return !Full() || FError; });
        }
        FPendingBytes += ABuffer.Size();
        FJobs.push_back({AOffset, std::move(ABuffer)});
        if (FJobs.size() >= kWakeBatch || FPendingBytes >= kMaxPendingBytes / 2) FDrain = true;
        const bool wake = FDrain;
        lock.unlock();
        // While the writer works through the queue, this finds nobody waiting: no system call.
        if (wake) FWake.notify_one();
    }
    void WaitIdle() const {
        std::unique_lock lock(FLock);
        if (FJobs.empty() && !FBusy) return;
        Hurry();
        FDone.wait(lock, [this] { return FJobs.empty() && !FBusy; });
    }
    // Waits until the bytes before AEnd are written (or the writer is idle).
    void WaitWritten(int64_t AEnd) const {
        std::unique_lock lock(FLock);
        auto written = [&] { return (FJobs.empty() && !FBusy) || FWrittenEnd >= AEnd; };
        if (written()) return;
        Hurry();
        FDone.wait(lock, written);
    }
    std::exception_ptr Error() const {
        std::lock_guard lock(FLock);
        return FError;
    }
    // Drops what is queued (its records are about to go) and waits for the record in hand.
    void Discard() {
        std::unique_lock lock(FLock);
        for (TJob& job : FJobs) {
            FPendingBytes -= job.Data.Size();
            if (FPool.size() < kMaxPooled) FPool.push_back(std::move(job.Data));
        }
        FJobs.clear();
        FDrain = false;
        FDone.notify_all();
        FDone.wait(lock, [this] { return !FBusy; });
    }
    // Before the file is truncated: records start again at 0 and an old failure is forgotten.
    void Restart() {
        Discard();
        std::lock_guard lock(FLock);
        FError = nullptr;
        FWrittenEnd = 0;
    }

private:
    static constexpr size_t kMaxPendingBytes = 8u << 20;
    static constexpr size_t kMaxQueuedJobs = 64;
    // Records queued before the writer is woken: each wake costs the submitting thread a system
    // call of several microseconds. A reader of a record still queued wakes the writer itself.
    static constexpr size_t kWakeBatch = 16;
    static constexpr size_t kMaxPooled = kWakeBatch + 2;

    struct TJob {
        int64_t Offset;
        TPageBuffer Data;
    };

    bool Full() const {
        return FJobs.size() >= kMaxQueuedJobs || FPendingBytes >= kMaxPendingBytes;
    }
    // Under the lock: the writer works through the whole queue now, batch or not.
    void Hurry() const {
        FDrain = true;
        FWake.notify_one();
    }

    void Run() {
        std::unique_lock lock(FLock);
        for (;;) {
            FWake.wait(lock, [this] { return FStop || (FDrain && !FJobs.empty()); });
            if (FJobs.empty()) return; // stopping, and everything is written
            TJob job = std::move(FJobs.front());
            FJobs.pop_front();
            FBusy = true;
            const bool skip = static_cast<bool>(FError);
            lock.unlock();
            std::exception_ptr error;
            if (!skip) {
                const auto size = static_cast<int64_t>(job.Data.Size());
                errno = 0;
                if (FFile.WriteAt(job.Data.Data(), size, job.Offset) != size) {
                    const int err = errno;
                    error = std::make_exception_ptr(
                        EWriteError("Cannot write the page store's swap file" +
                                    (err ? ": " + std::string(std::strerror(err)) : "")));
                }
            }
            lock.lock();
            FBusy = false;
            FPendingBytes -= job.Data.Size();
            if (error && !FError) FError = error;
            if (!FError) FWrittenEnd = job.Offset + static_cast<int64_t>(job.Data.Size());
            if (FPool.size() < kMaxPooled) FPool.push_back(std::move(job.Data));
            if (FJobs.empty()) FDrain = false;
            FDone.notify_all();
        }
    }

    const TFileStream& FFile;
    mutable std::mutex FLock;
    mutable std::condition_variable FWake;
    mutable std::condition_variable FDone;
    std::deque<TJob> FJobs;
    std::vector<TPageBuffer> FPool;
    size_t FPendingBytes = 0;
    int64_t FWrittenEnd = 0;
    bool FBusy = false;
    bool FStop = false;
    // Set by a full batch or by someone who waits; cleared once the queue is empty.
    mutable bool FDrain = false;
    std::exception_ptr FError;
    std::thread FThread; // last: it starts once everything above is set
};

void TVQGraphicStorage::EnsureSwapFile() {
    if (FTempStream) return;
    std::string name = GetTempFileName();
    RegisterTempFile(name);
    try {
        FTempStream = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive);
    } catch (...) {
        DeleteFile(name);
        UnregisterTempFile(name);
        throw;
    }
    // Gone from the folder at once: nothing is left behind however the program ends.
    DeleteFile(name);
    UnregisterTempFile(name);
    FTempFileName = std::move(name);
    FSwapEnd = 0;
    FWriter = std::make_unique<TSwapWriter>(*FTempStream);
}

void TVQGraphicStorage::CheckWriteError() const {
    if (FWriter)
        if (std::exception_ptr e = FWriter->Error()) std::rethrow_exception(e);
}

TFileStream& TVQGraphicStorage::NeedSwapFile() {
    EnsureSwapFile();
    FWriter->WaitIdle();
    CheckWriteError();
    return *FTempStream;
}

void TVQGraphicStorage::CloseSwapFile() {
    if (!FTempStream) return;
    // The file goes with its handle: what is still queued need not be written.
    FWriter->Discard();
    FWriter.reset();
    FTempStream.reset();
    FTempFileName.clear();
    FSwapEnd = 0;
}

void TVQGraphicStorage::CheckWritten() const {
    if (!FTempStream) return;
    FWriter->WaitIdle();
    CheckWriteError();
}

int64_t TVQGraphicStorage::GetSwapFileSize() const {
    if (!FTempStream) return 0;
    FWriter->WaitIdle();
    return FTempStream->GetSize();
}

// Copies ACount bytes of a page stream from ASource into a new record that becomes the next page.
void TVQGraphicStorage::AppendRecordFrom(TStream& ASource, int64_t ACount, int AVersion) {
    TFileStream& swap = NeedSwapFile();
    const int64_t p = FSwapEnd;
    swap.SetPosition(p);
    swap.WriteInt32(static_cast<int32_t>(ACount));
    CopyStream(ASource, swap, ACount, *FBuffer);
    FSwapEnd = p + 4 + ACount;
    std::unique_lock lock(FTableLock);
    FPageAllocation.push_back(p);
    FPageSizes.push_back(static_cast<int32_t>(ACount));
    FPageVersions.push_back(static_cast<uint8_t>(AVersion));
}

void TVQGraphicStorage::SetPageRecord(TVQGraphicSurface& ASurface, int64_t AOffset, int32_t ASize,
                                      int AVersion) {
    const int index = ASurface.GetPageIndex();
    std::unique_lock lock(FTableLock);
    if (index < 0 || index >= GetPageCount()) {
        FPageAllocation.push_back(AOffset);
        FPageSizes.push_back(ASize);
        FPageVersions.push_back(static_cast<uint8_t>(AVersion));
        ASurface.SetPageIndex(GetPageCount() - 1);
    } else {
        FPageAllocation[static_cast<size_t>(index)] = AOffset;
        FPageSizes[static_cast<size_t>(index)] = ASize;
        FPageVersions[static_cast<size_t>(index)] = static_cast<uint8_t>(AVersion);
    }
}

// Records are only appended: a page stored again gets a new record and its entry moves there.
void TVQGraphicStorage::StorePage(TVQGraphicSurface& ASurface) {
    EnsureSwapFile();
    CheckWriteError();
    // The record is built in memory first, so a failing page writes nothing.
    TPageBuffer record = FWriter->Take();
    record.Clear();
    // Pages of one report are much alike: a new buffer starts at the last record's size.
    record.Reserve(FLastRecordSize);
    record.Int32(0);
    const int version = WritePageStream(record, ASurface).Version;
    if (!FHasEncodedImages)
        for (int i = 0; i < ASurface.GetObjectCount(); ++i) {
            const TVQGraphicObject& o = *ASurface.ObjectAt(i);
            // The kind first: a class check of every object of every page is not free.
            if (o.Kind() != gkImage) continue;
            if (const auto* image = dynamic_cast<const TVQImageObject*>(&o);
                image && !IsFileFormMetaGraphic(image->GetData()))
                FHasEncodedImages = true;
        }
    const size_t size = record.Size() - 4;
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EWriteError("Page too large for its record");
    record.PatchInt32(0, static_cast<int32_t>(size));
    const int64_t p = FSwapEnd;
    FSwapEnd += static_cast<int64_t>(record.Size());
    FLastRecordSize = record.Size();
    FWriter->Submit(p, std::move(record));
    SetPageRecord(ASurface, p, static_cast<int32_t>(size), version);
}

void TVQGraphicStorage::ReadRecord(int64_t AOffset, int32_t ASize, uint8_t* ATarget) const {
    FWriter->WaitWritten(AOffset + 4 + ASize);
    CheckWriteError();
    uint8_t head[4];
    if (FTempStream->ReadAt(head, 4, AOffset) != 4) throw EReadError();
    const int32_t stored = static_cast<int32_t>(
        static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
        static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24);
    if (stored != ASize) RaiseCorruptedFile();
    if (FTempStream->ReadAt(ATarget, ASize, AOffset + 4) != ASize) throw EReadError();
}

void TVQGraphicStorage::LoadPageRecord(int Index, TVQGraphicSurface& ASurface) {
    EnsureSwapFile();
    const int64_t offset = FPageAllocation[static_cast<size_t>(Index)];
    const int32_t size = FPageSizes[static_cast<size_t>(Index)];
    // The surface reads from a copy of exactly its record, so no count can reach past it.
    TMemoryStream& buffer = *FBuffer;
    buffer.SetSize(size);
    ReadRecord(offset, size, buffer.Memory());
    ASurface.LoadFromBytes(buffer.Memory(), static_cast<size_t>(size));
}

bool TVQGraphicStorage::ReadPageRecord(int AIndex, std::vector<uint8_t>& ABytes) const {
    int64_t offset;
    int32_t size;
    {
        std::shared_lock lock(FTableLock);
        if (AIndex < 0 || static_cast<size_t>(AIndex) >= FPageAllocation.size()) return false;
        offset = FPageAllocation[static_cast<size_t>(AIndex)];
        size = FPageSizes[static_cast<size_t>(AIndex)];
    }
    ABytes.resize(static_cast<size_t>(size));
    ReadRecord(offset, size, ABytes.data());
    return true;
}

std::unique_ptr<TVQGraphicSurface> TVQGraphicStorage::ReadPageCopy(int AIndex) const {
    std::vector<uint8_t> bytes;
    if (!ReadPageRecord(AIndex, bytes)) return nullptr;
    auto page = std::make_unique<TVQGraphicSurface>();
    page->LoadFromBytes(bytes.data(), bytes.size());
    page->SetModified(false);
    return page;
}

// ---- Pages

void TVQGraphicStorage::CachePage(const std::shared_ptr<TVQGraphicSurface>& ASurface) {
    if (std::find(FPageCache.begin(), FPageCache.end(), ASurface) != FPageCache.end()) return;
    if (static_cast<int>(FPageCache.size()) >= MaxCachedPages) {
        TVQGraphicSurface& oldest = *FPageCache.front();
        if (oldest.GetModified()) Update(oldest);
        std::shared_ptr<TVQGraphicSurface> evicted = std::move(FPageCache.front());
        FPageCache.erase(FPageCache.begin());
        // A page nobody else holds goes now: its entry would only lengthen every search.
        if (evicted.use_count() == 1) {
            TVQGraphicSurface* raw = evicted.get();
            std::erase_if(FLivePages, [raw](const TLivePage& p) { return p.Surface == raw; });
        }
    }
    FPageCache.push_back(ASurface);
    TVQGraphicSurface* raw = ASurface.get();
    auto live = std::find_if(FLivePages.begin(), FLivePages.end(),
                             [raw](const TLivePage& p) { return p.Surface == raw; });
    if (live == FLivePages.end()) FLivePages.push_back({raw, ASurface});
}

std::shared_ptr<TVQGraphicSurface> TVQGraphicStorage::FindLive(int Index) {
    std::shared_ptr<TVQGraphicSurface> found;
    auto it = FLivePages.begin();
    while (it != FLivePages.end()) {
        std::shared_ptr<TVQGraphicSurface> page = it->Ref.lock();
        if (!page) {
            it = FLivePages.erase(it);
            continue;
        }
        if (!found && page->GetPageIndex() == Index && page->GetStorage() == this)
            found = std::move(page);
        ++it;
    }
    return found;
}

void TVQGraphicStorage::Add(std::shared_ptr<TVQGraphicSurface> ASurface) {
    FRetired.clear();
    if (!ASurface) return;
    if (ASurface->GetStorage() != this) {
        // Its index, if any, belongs to another store.
        ASurface->SetStorage(this);
        ASurface->SetPageIndex(-1);
    }
    StorePage(*ASurface);
    ASurface->SetModified(false);
    CachePage(ASurface);
}

void TVQGraphicStorage::Update(TVQGraphicSurface& ASurface) {
    if (ASurface.GetStorage() != this)
        throw EInvalidOperation("The page does not belong to this page store");
    StorePage(ASurface);
    ASurface.SetModified(false);
}

std::shared_ptr<TVQGraphicSurface> TVQGraphicStorage::GetPages(int Index) {
    FRetired.clear();
    CheckWriteError();
    if (Index < 0 || Index >= GetPageCount()) return nullptr;
    for (const auto& page : FPageCache)
        if (page->GetPageIndex() == Index) return page;
    // A page evicted while a caller held it is still the page: hand out that one, not a copy.
    if (auto page = FindLive(Index)) {
        CachePage(page);
        return page;
    }
    auto page = std::make_shared<TVQGraphicSurface>();
    LoadPageRecord(Index, *page);
    page->SetStorage(this);
    page->SetPageIndex(Index);
    page->SetModified(false);
    CachePage(page);
    return page;
}

void TVQGraphicStorage::Flush() {
    FRetired.clear();
    for (const auto& page : FPageCache)
        if (page->GetModified()) Update(*page);
    for (const TLivePage& live : FLivePages)
        if (auto page = live.Ref.lock(); page && page->GetStorage() == this && page->GetModified())
            Update(*page);
}

void TVQGraphicStorage::DetachSurface(TVQGraphicSurface* ASurface) {
    auto cached = std::find_if(FPageCache.begin(), FPageCache.end(),
                               [ASurface](const auto& p) { return p.get() == ASurface; });
    if (cached != FPageCache.end()) {
        FRetired.push_back(std::move(*cached));
        FPageCache.erase(cached);
    }
    std::erase_if(FLivePages, [ASurface](const TLivePage& p) { return p.Surface == ASurface; });
}

// Pages still held by callers leave the store, so none keeps pointing at a cleared or freed one.
void TVQGraphicStorage::ReleaseLivePages() {
    std::vector<std::shared_ptr<TVQGraphicSurface>> pages;
    for (const TLivePage& live : FLivePages)
        if (auto page = live.Ref.lock()) pages.push_back(std::move(page));
    for (const auto& page : pages) {
        if (page->GetStorage() == this) {
            page->SetStorage(nullptr);
            page->SetPageIndex(-1);
        }
    }
    FLivePages.clear();
    FPageCache.clear();
    FRetired.clear();
}

void TVQGraphicStorage::Clear() {
    ReleaseLivePages();
    {
        std::unique_lock lock(FTableLock);
        FPageAllocation.clear();
        FPageSizes.clear();
        FPageVersions.clear();
        FHasEncodedImages = false;
    }
    if (FTempStream) {
        // The pages a failed write concerned are gone with the rest.
        FWriter->Restart();
        FTempStream->SetSize(0);
        FSwapEnd = 0;
    }
    FMacros.Clear();
}

// ---- Report-wide macros

int32_t TVQGraphicStorage::GetFirstPageNumber() const {
    return StrToIntDef(FMacros.GetValue(kFirstPageNumber), 0);
}
void TVQGraphicStorage::SetFirstPageNumber(int32_t AValue) {
    FMacros.SetValue(kFirstPageNumber, std::to_string(AValue));
}
int32_t TVQGraphicStorage::GetLastPageNumber() const {
    return StrToIntDef(FMacros.GetValue(kLastPageNumber), 0);
}
void TVQGraphicStorage::SetLastPageNumber(int32_t AValue) {
    FMacros.SetValue(kLastPageNumber, std::to_string(AValue));
}
AnsiString TVQGraphicStorage::GetTitle() const {
    return FMacros.GetValue(kTitle);
}
void TVQGraphicStorage::SetTitle(const AnsiString& AValue) {
    FMacros.SetValue(kTitle, AValue);
}
AnsiString TVQGraphicStorage::GetJobTitle() const {
    return FMacros.GetValue(kJobTitle);
}
void TVQGraphicStorage::SetJobTitle(const AnsiString& AValue) {
    FMacros.SetValue(kJobTitle, AValue);
}

uint8_t TVQGraphicStorage::GetOrientation() const {
    const int32_t v = StrToIntDef(FMacros.GetValue(kOrientation), 1);
    return v >= 0 && v <= 255 ? static_cast<uint8_t>(v) : 1;
}
void TVQGraphicStorage::SetOrientation(uint8_t AValue) {
    FMacros.SetValue(kOrientation, std::to_string(AValue));
}
double TVQGraphicStorage::GetPaperWidth() const {
    return PtStrToFloat(FMacros.GetValue(kPaperWidth), 0);
}
void TVQGraphicStorage::SetPaperWidth(double AValue) {
    FMacros.SetValue(kPaperWidth, FloatToPtStr(AValue));
}
double TVQGraphicStorage::GetPaperHeight() const {
    return PtStrToFloat(FMacros.GetValue(kPaperHeight), 0);
}
void TVQGraphicStorage::SetPaperHeight(double AValue) {
    FMacros.SetValue(kPaperHeight, FloatToPtStr(AValue));
}

int32_t TVQGraphicStorage::GetWidth() const {
    return MillimetresToPixels(GetPaperWidth());
}
int32_t TVQGraphicStorage::GetHeight() const {
    return MillimetresToPixels(GetPaperHeight());
}
double TVQGraphicStorage::GetOrientedPaperWidth() const {
    return GetOrientation() == 1 ? GetPaperWidth() : GetPaperHeight();
}
double TVQGraphicStorage::GetOrientedPaperHeight() const {
    return GetOrientation() == 1 ? GetPaperHeight() : GetPaperWidth();
}
int32_t TVQGraphicStorage::GetOrientedWidth() const {
    return MillimetresToPixels(GetOrientedPaperWidth());
}
int32_t TVQGraphicStorage::GetOrientedHeight() const {
    return MillimetresToPixels(GetOrientedPaperHeight());
}

void TVQGraphicStorage::SetFileVersion(int32_t AVersion) {
    if (AVersion < 0 || AVersion > 4) throw Exception("Invalid file version!");
    FFileVersion = AVersion;
}

int32_t TVQGraphicStorage::GetFileVersion() const {
    if (FFileVersion != 0) return FFileVersion;
    return HoldsWideText() ? 4 : 3;
}

bool TVQGraphicStorage::HoldsWideText() const {
    for (const uint8_t v : FPageVersions)
        if (v == 4) return true;
    for (const std::string& line : FMacros)
        if (!FitsAnsi(line)) return true;
    return false;
}

} // namespace vq
