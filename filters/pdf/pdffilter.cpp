// The PDF save filter: pages composed (on worker threads when there are several pages ahead)
// and written in page order into the filter's output.
#include "kolvex/filters/pdf/pdffilter.h"

#include "kolvex/filters/pdf/pdfcontent_p.h"
#include "kolvex/filters/pdf/pdfdocument_p.h"

#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace vq {

TVQPDFFilterDocumentInfo& DefaultPDFDocumentInfo() {
    static TVQPDFFilterDocumentInfo info = [] {
        TVQPDFFilterDocumentInfo i;
        i.Creator = "KolvexReport";
        i.Producer = "KolvexReport PDF filter";
        return i;
    }();
    return info;
}

TVQPDFFilterTextControl& DefaultPDFTextControl() {
    static TVQPDFFilterTextControl control = [] {
        TVQPDFFilterTextControl c;
        c.FormFeed = true;
        return c;
    }();
    return control;
}

// Workers compose the pages of the plan ahead of the writer, each page read from the store by
// index into a surface of its own; the writer takes them in plan order. A window bounds the
// pages held, so memory does not grow with the page count.
class TVQPDFFilter::TPipeline {
public:
    TPipeline(const TVQGraphicStorage& AStore, std::vector<int> APlan, TVQPDFFaceCache& AFaces,
              TVQPDFComposeOptions AOptions, int AThreads)
        : FStore(AStore), FFaces(AFaces), FPlan(std::move(APlan)),
          FWindow(static_cast<size_t>(AThreads) * 3), FSlots(FWindow) {
        FFaces.OnRequest = [this] {
            std::lock_guard<std::mutex> hold(FLock);
            FDone.notify_all();
        };
        for (int i = 0; i < AThreads; ++i)
            FWorkers.push_back(
                StartWorkerThread([this, &AFaces, AOptions] { Work(AFaces, AOptions); }));
    }
    ~TPipeline() {
        {
            std::lock_guard<std::mutex> hold(FLock);
            FStop = true;
        }
        FWake.notify_all();
        FFaces.Stop();
        for (std::thread& t : FWorkers)
            t.join();
        FFaces.OnRequest = nullptr;
    }

    // The composed page APageIndex when it is the next one of the plan (false otherwise: the
    // caller composes the page itself). A worker's error is raised here.
    bool Take(int APageIndex, TVQPDFComposedPage& AOut) {
        std::unique_lock<std::mutex> hold(FLock);
        if (FTaken >= FPlan.size() || FPlan[FTaken] != APageIndex) return false;
        TSlot& slot = FSlots[FTaken % FWindow];
        // Waiting, this thread makes the faces the workers ask for.
        for (;;) {
            FDone.wait(hold, [&] {
                return slot.State == TSlot::Ready || slot.State == TSlot::Failed ||
                       FFaces.Pending();
            });
            if (!FFaces.Pending()) break;
            hold.unlock();
            FFaces.Serve();
            hold.lock();
        }
        const bool failed = slot.State == TSlot::Failed;
        std::exception_ptr error = slot.Error;
        if (!failed) std::swap(slot.Page, AOut);
        slot.State = TSlot::Free;
        slot.Error = nullptr;
        ++FTaken;
        hold.unlock();
        // One more page may be composed: one worker is enough (waking all of them costs most
        // when the machine is busy).
        FWake.notify_one();
        if (failed) std::rethrow_exception(error);
        return true;
    }

private:
    struct TSlot {
        enum { Free, Working, Ready, Failed } State = Free;
        TVQPDFComposedPage Page;
        std::exception_ptr Error;
    };

    void Work(TVQPDFFaceCache& AFaces, TVQPDFComposeOptions AOptions) {
        TVQPDFPageComposer composer(AFaces, AOptions);
        TVQPDFComposedPage page;
        std::unique_lock<std::mutex> hold(FLock);
        for (;;) {
            FWake.wait(hold,
                       [&] { return FStop || (FNext < FPlan.size() && FNext < FTaken + FWindow); });
            if (FStop) return;
            const size_t position = FNext++;
            TSlot& slot = FSlots[position % FWindow];
            slot.State = TSlot::Working;
            hold.unlock();
            std::exception_ptr error;
            try {
                const std::unique_ptr<TVQGraphicSurface> surface =
                    FStore.ReadPageCopy(FPlan[position]);
                if (!surface)
                    throw EListError("Page " + std::to_string(FPlan[position] + 1) + " is gone");
                composer.Compose(*surface, &FStore.GetMacros(), page);
            } catch (...) {
                error = std::current_exception();
            }
            hold.lock();
            if (error) {
                slot.State = TSlot::Failed;
                slot.Error = error;
            } else {
                std::swap(slot.Page, page);
                slot.State = TSlot::Ready;
            }
            FDone.notify_all();
        }
    }

    const TVQGraphicStorage& FStore;
    TVQPDFFaceCache& FFaces;
    std::vector<int> FPlan;
    size_t FWindow;
    std::vector<TSlot> FSlots;
    std::vector<std::thread> FWorkers;
    std::mutex FLock;
    std::condition_variable FWake, FDone;
    size_t FNext = 0, FTaken = 0;
    bool FStop = false;
};

TVQPDFFilter::TVQPDFFilter(TComponent* AOwner)
    : TVQCustomSaveFilter(AOwner), FComposed(std::make_unique<TVQPDFComposedPage>()) {
    SetDisplayName(LocaleStrings.LS_PDFFormatStr);
    SetDefaultExt(".pdf");
    FDocumentInfo.Assign(DefaultPDFDocumentInfo());
    FTextControl.Assign(DefaultPDFTextControl());
    FPageSetup.FontPointSize = 10;
    FPageSetup.ColumnFontPointSize = 10;
    FPageSetup.LeadingPointSize = 12;
    FPageSetup.ColumnLeadingPointSize = 12;
    FPageSetup.SetColumnCount(1);
    FPageSetup.SetRowCount(1);
}

TVQPDFFilter::~TVQPDFFilter() {
    FPipeline.reset();
}

void TVQPDFFilter::SetPageSetup(const TVQPDFFilterPageSetup* AValue) {
    if (AValue)
        FPageSetup.Assign(*AValue);
    else
        FPageSetup.Clear();
}

void TVQPDFFilter::SetTextControl(const TVQPDFFilterTextControl* AValue) {
    if (AValue)
        FTextControl.Assign(*AValue);
    else
        FTextControl.Clear();
}

bool TVQPDFFilter::EmulatesCopies(TVQGraphicStorage& APages, int AFirstPage, int ALastPage,
                                  const std::string& APageSelection, int AOddPages) {
    FPlan.clear();
    const int count = APages.GetPageCount();
    const int last = ALastPage == -1 || ALastPage > count ? count : ALastPage;
    for (int n = std::max(AFirstPage, 1); n <= last; ++n)
        if (PageWanted(n, APageSelection, AOddPages)) FPlan.push_back(n - 1);
    return TVQCustomSaveFilter::EmulatesCopies(APages, AFirstPage, ALastPage, APageSelection,
                                               AOddPages);
}

void TVQPDFFilter::InternalBeginDoc() {
    FPipeline.reset();
    FComposedAhead = 0;
    TVQGraphicStorage* store = GetPages();
    const int32_t width = store ? store->GetOrientedWidth() : 0;
    const int32_t height = store ? store->GetOrientedHeight() : 0;
    FFontEncoding = feWinAnsiEncoding;
    TStream& out = Output();
    FDocument = std::make_unique<TVQPDFDocument>([&out](const char* AData, size_t ACount) {
        out.WriteBuffer(AData, static_cast<int64_t>(ACount));
    });
    FDocument->EmbedFonts = FEmbedFonts;
    FDocument->CompressContent = FCompressContent;
    FFaces = std::make_unique<TVQPDFFaceCache>();
    const TVQPDFComposeOptions options{FImageFormat, FCompressContent};
    FComposer = std::make_unique<TVQPDFPageComposer>(*FFaces, options);
    TVQPDFDocumentInfoTexts info{FDocumentInfo.Title,   FDocumentInfo.Subject,
                                 FDocumentInfo.Author,  FDocumentInfo.KeyWords,
                                 FDocumentInfo.Creator, FDocumentInfo.Producer};
    FDocument->BeginDoc(info, width, height);

    int threads = FThreads;
    // Composing and compressing is the whole export's work: one worker for every processor but
    // the writer's (the customer list on 15 processors: 14 workers finish about 15 ms sooner than
    // 8), at least two, at most sixteen.
    if (threads == 0) {
        const int processors = static_cast<int>(std::thread::hardware_concurrency());
        threads = processors <= 1 ? 1 : std::clamp(processors - 1, 2, 16);
    }
    // The plan serves this run only: a document begun without the page loop has none.
    std::vector<int> plan = std::exchange(FPlan, {});
    // A worker more than there are pages would only be started and stopped (a batch of short
    // documents in parallel processes would start hundreds).
    threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), plan.size()));
    if (store && threads > 1 && plan.size() > 1) {
        // Workers read the pages' records, so changes still in memory go there first.
        store->Flush();
        FPipeline = std::make_unique<TPipeline>(*store, std::move(plan), *FFaces, options, threads);
    }
}

void TVQPDFFilter::InternalDrawPage(TVQGraphicSurface& APage) {
    const bool taken = FPipeline && APage.GetStorage() == GetPages() &&
                       FPipeline->Take(APage.GetPageIndex(), *FComposed);
    if (taken) ++FComposedAhead;
    if (!taken) {
        TVQGraphicStorage* store = APage.GetStorage();
        FComposer->Compose(APage, store ? &store->GetMacros() : nullptr, *FComposed);
    }
    FDocument->WritePage(*FComposed);
}

void TVQPDFFilter::InternalDrawPageAt(int AIndex) {
    if (FPipeline && FPipeline->Take(AIndex, *FComposed)) {
        ++FComposedAhead;
        FDocument->WritePage(*FComposed);
        return;
    }
    // Not in the plan (or no workers): read here.
    TVQCustomSaveFilter::InternalDrawPageAt(AIndex);
}

void TVQPDFFilter::InternalEndDoc() {
    FPipeline.reset();
    FDocument->EndDoc();
    FDocument.reset();
    FComposer.reset();
    FFaces.reset();
}

void TVQPDFFilter::InternalAbortDoc() noexcept {
    FPipeline.reset();
    FDocument.reset();
    FComposer.reset();
    FFaces.reset();
    TVQCustomSaveFilter::InternalAbortDoc();
}

} // namespace vq
