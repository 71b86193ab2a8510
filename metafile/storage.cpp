// The page store: holds, the swap file with its append-only page records, the five-page cache
// and the report-wide macros with the properties they back.
#include "kolvex/metafile/storage.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/rpf_format_p.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/rounding_p.h"
#include "kolvex/utils/tempfiles.h"

#include <algorithm>
#include <limits>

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

TFileStream& TVQGraphicStorage::NeedSwapFile() {
    if (!FTempStream) {
        std::string name = GetTempFileName();
        RegisterTempFile(name);
        try {
            FTempStream = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive);
        } catch (...) {
            DeleteFile(name);
            UnregisterTempFile(name);
            throw;
        }
        FTempFileName = std::move(name);
    }
    return *FTempStream;
}

void TVQGraphicStorage::CloseSwapFile() {
    if (!FTempStream) return;
    FTempStream.reset();
    DeleteFile(FTempFileName);
    UnregisterTempFile(FTempFileName);
    FTempFileName.clear();
}

int64_t TVQGraphicStorage::GetSwapFileSize() const {
    return FTempStream ? FTempStream->GetSize() : 0;
}

int64_t TVQGraphicStorage::AppendRecord(const uint8_t* AData, int64_t ACount) {
    if (ACount > std::numeric_limits<int32_t>::max())
        throw EWriteError("Page too large for its record");
    TFileStream& swap = NeedSwapFile();
    const int64_t p = swap.Seek(0, soEnd);
    swap.WriteInt32(static_cast<int32_t>(ACount));
    swap.WriteBuffer(AData, ACount);
    return p;
}

// Copies ACount bytes of a page stream from ASource into a new record that becomes the next page.
void TVQGraphicStorage::AppendRecordFrom(TStream& ASource, int64_t ACount) {
    TFileStream& swap = NeedSwapFile();
    const int64_t p = swap.Seek(0, soEnd);
    swap.WriteInt32(static_cast<int32_t>(ACount));
    CopyStream(ASource, swap, ACount, *FBuffer);
    FPageAllocation.push_back(p);
    FPageSizes.push_back(static_cast<int32_t>(ACount));
}

void TVQGraphicStorage::SetPageRecord(TVQGraphicSurface& ASurface, int64_t AOffset, int32_t ASize) {
    const int index = ASurface.GetPageIndex();
    if (index < 0 || index >= GetPageCount()) {
        FPageAllocation.push_back(AOffset);
        FPageSizes.push_back(ASize);
        ASurface.SetPageIndex(GetPageCount() - 1);
    } else {
        FPageAllocation[static_cast<size_t>(index)] = AOffset;
        FPageSizes[static_cast<size_t>(index)] = ASize;
    }
}

// Records are only appended: a page stored again gets a new record and its entry moves there.
void TVQGraphicStorage::StorePage(TVQGraphicSurface& ASurface) {
    // The page stream is built in memory first, so a failing page writes nothing.
    TMemoryStream& buffer = *FBuffer;
    buffer.Clear();
    ASurface.SaveToStream(buffer);
    const int64_t size = buffer.GetSize();
    const int64_t p = AppendRecord(buffer.Memory(), size);
    SetPageRecord(ASurface, p, static_cast<int32_t>(size));
}

void TVQGraphicStorage::LoadPageRecord(int Index, TVQGraphicSurface& ASurface) {
    TFileStream& swap = NeedSwapFile();
    const int64_t offset = FPageAllocation[static_cast<size_t>(Index)];
    swap.SetPosition(offset);
    const int32_t size = swap.ReadInt32();
    if (size != FPageSizes[static_cast<size_t>(Index)]) RaiseCorruptedFile();
    // The surface reads from a copy of exactly its record, so no count can reach past it.
    TMemoryStream& buffer = *FBuffer;
    buffer.Clear();
    buffer.SetSize(size);
    swap.ReadBuffer(buffer.Memory(), size);
    buffer.SetPosition(0);
    ASurface.LoadFromStream(buffer);
}

// ---- Pages

void TVQGraphicStorage::CachePage(const std::shared_ptr<TVQGraphicSurface>& ASurface) {
    if (std::find(FPageCache.begin(), FPageCache.end(), ASurface) != FPageCache.end()) return;
    if (static_cast<int>(FPageCache.size()) >= MaxCachedPages) {
        TVQGraphicSurface& oldest = *FPageCache.front();
        if (oldest.GetModified()) Update(oldest);
        FPageCache.erase(FPageCache.begin());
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
    FPageAllocation.clear();
    FPageSizes.clear();
    if (FTempStream) FTempStream->SetSize(0);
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
    if (AVersion < 1 || AVersion > 3) throw Exception("Invalid file version!");
    FFileVersion = AVersion;
}

} // namespace vq
