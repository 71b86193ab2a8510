// Helpers of the filter tests: a filter that records the calls of the page loop, and stores of
// numbered pages.
#pragma once

#include "kolvex/filters/filter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq::filtertest {

// "B" BeginDoc, "N" NewPage, "3" page 3 drawn, "E" EndDoc, "A" abort. With ByIndex it takes
// pages by index and reads none (OnIndex is called instead of OnDraw).
class TRecordingFilter : public TVQCustomPrintFilter {
public:
    using TVQCustomPrintFilter::TVQCustomPrintFilter;
    std::vector<std::string> Calls;
    std::function<void(TVQGraphicSurface&)> OnDraw;
    std::function<void(int)> OnIndex;
    bool FailBegin = false;
    bool ByIndex = false;
    void SetEmulateCopies(bool on) {
        if (on)
            FClassOptions.Include(foEmulateCopies);
        else
            FClassOptions.Exclude(foEmulateCopies);
    }

protected:
    void InternalBeginDoc() override {
        if (FailBegin) throw Exception("begin failed");
        Calls.push_back("B");
    }
    void InternalEndDoc() override { Calls.push_back("E"); }
    void InternalNewPage() override { Calls.push_back("N"); }
    void InternalDrawPage(TVQGraphicSurface& APage) override {
        Calls.push_back(std::to_string(APage.GetPageIndex() + 1));
        if (OnDraw) OnDraw(APage);
    }
    bool TakesPageIndexes() const override { return ByIndex; }
    void InternalDrawPageAt(int AIndex) override {
        Calls.push_back(std::to_string(AIndex + 1));
        if (OnIndex) OnIndex(AIndex);
    }
    void InternalAbortDoc() noexcept override { Calls.push_back("A"); }
};

// A store of count pages of A4 (794 x 1123), each with a text naming it; the caller holds it
// (release with Unlink(nullptr)).
inline TVQGraphicStorage* NumberedStore(int count) {
    auto* store = new TVQGraphicStorage();
    for (int i = 1; i <= count; ++i) {
        auto page = std::make_shared<TVQGraphicSurface>();
        page->SetWidth(794);
        page->SetHeight(1123);
        page->SetPaperWidth(210);
        page->SetPaperHeight(297);
        page->TextOut(100, 100, "Page " + std::to_string(i));
        store->Add(page);
    }
    return store;
}

// Releases the creator's hold on a store when the scope ends.
struct TStoreHold {
    TVQGraphicStorage* Store;
    ~TStoreHold() { Store->Unlink(nullptr); }
};

} // namespace vq::filtertest
