// The page store: swap file, cache of five shared pages, holds, macros and the properties they
// back.
#include "storage_test_util.h"

#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vq {
namespace {

using storetest::PageStreamBytes;
using storetest::SamplePage;
using storetest::TempDirScope;

// Counts its destructions, so a test sees a store free itself exactly once.
class CountedStorage : public TVQGraphicStorage {
public:
    // The counter is kept by reference, so the caller's int must outlive the store. An owner
    // passed here goes on to the base class, where it becomes the first holder.
    explicit CountedStorage(int& destroyed, TComponent* owner = nullptr)
        : TVQGraphicStorage(owner), FDestroyed(destroyed) {}
    ~CountedStorage() override { ++FDestroyed; }

private:
    int& FDestroyed;
};

// A holder that remembers being told that the store went away.
class Holder : public TComponent {
public:
    // Runs the base handling first, then keeps the pointer. The component is on its way out at
    // that moment, so tests may compare Removed with null but must not dereference it.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove) Removed = c;
    }
    TComponent* Removed = nullptr;
};

// Page numbers here count from zero and the PageNo macro from one: n = 4 records "PageNo=5", which
// a text holding {PageNo} shows as "Page 5".
std::shared_ptr<TVQGraphicSurface> NumberedPage(int n) {
    std::shared_ptr<TVQGraphicSurface> page = SamplePage(n);
    page->GetMacros().SetValue("PageNo", std::to_string(n + 1));
    return page;
}

class StorageTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so the stores local to a body are gone
    // before TempDir gets its old value back.
    TempDirScope FTemp;
};

TEST_F(StorageTest, CacheKeepsFivePagesAndReloadsEvictedOnesFromTheSwapFile) {
    TVQGraphicStorage store;
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        auto page = NumberedPage(i);
        // The bytes have to be taken before the page is moved into the store, because the local
        // pointer is empty afterwards.
        expected.push_back(PageStreamBytes(*page));
        store.Add(std::move(page));
        EXPECT_LE(store.CachedPageCount(), TVQGraphicStorage::MaxCachedPages);
    }
    EXPECT_EQ(store.GetPageCount(), 12);
    EXPECT_EQ(store.CachedPageCount(), 5);
    // Pages 7 to 11 are cached; a hit does not reorder them, so page 7 is the oldest.
    const std::weak_ptr<TVQGraphicSurface> oldest = store.GetPages(7);
    // Weak pointers watch the two oldest pages without holding them. A shared pointer would keep
    // an evicted page alive, and expired() could then not show the eviction.
    const std::weak_ptr<TVQGraphicSurface> next = store.GetPages(8);
    ASSERT_FALSE(oldest.expired());

    // Page 0 left the cache long ago, so this call loads it and pushes out one page. With 7, 8, 9,
    // 10, 11 cached, page 7 goes and page 8 becomes the oldest.
    auto first = store.GetPages(0);
    EXPECT_TRUE(oldest.expired());
    EXPECT_FALSE(next.expired());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetPageIndex(), 0);
    EXPECT_EQ(first->GetStorage(), &store);
    EXPECT_FALSE(first->GetModified());
    EXPECT_EQ(PageStreamBytes(*first), expected[0]);
    EXPECT_EQ(store.CachedPageCount(), 5);
    // Starting from 8, 9, 10, 11, 0 in the cache, loading page 1 drops 8, page 2 drops 9 and so
    // on. By the time the loop gets to 8 it has been evicted too, so pages 1 to 11 are compared
    // after a reload.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(PageStreamBytes(*store.GetPages(i)), expected[static_cast<size_t>(i)]) << i;
}

TEST_F(StorageTest, PagesOutsideTheRangeAreNoneWithoutError) {
    TVQGraphicStorage store;
    EXPECT_EQ(store.GetPages(0), nullptr);
    store.Add(NumberedPage(0));
    EXPECT_EQ(store.GetPages(-1), nullptr);
    EXPECT_EQ(store.GetPages(1), nullptr);
    EXPECT_NE(store.GetPages(0), nullptr);
}

TEST_F(StorageTest, AHeldPageSurvivesEvictionAndStaysThePage) {
    TVQGraphicStorage store;
    for (int i = 0; i < 8; ++i)
        store.Add(NumberedPage(i));
    // The cache holds 3 to 7 after the adds, and 4, 5, 6, 7, 0 after this call. The loads of 1 to
    // 4 below push out 4 to 7, and the load of 5 pushes out page 0 while this pointer still holds
    // it.
    auto page0 = store.GetPages(0);
    const std::string bytes0 = PageStreamBytes(*page0);
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(store.GetPages(i));
    // Evicted from the cache but held: walking it must be safe, and it is still page 0.
    int texts = 0;
    for (int i = 0; i < page0->GetObjectCount(); ++i)
        texts += page0->GetObjects(i)->Kind() == gkText;
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(page0->GetStorage(), &store);
    // The store has to hand out the object the caller already holds. A second copy loaded from the
    // swap file would let two versions of page 0 drift apart.
    EXPECT_EQ(store.GetPages(0), page0);
    EXPECT_EQ(PageStreamBytes(*page0), bytes0);
}

TEST_F(StorageTest, PagingBackAndForthDoesNotGrowTheSwapFile) {
    TVQGraphicStorage store;
    for (int i = 0; i < 10; ++i)
        store.Add(NumberedPage(i));
    // Asking for the size also waits for the background writer, so this is the length with the ten
    // queued records written.
    const int64_t size = store.GetSwapFileSize();
    EXPECT_GT(size, 0);
    for (int round = 0; round < 3; ++round) {
        // Each direction makes pages leave the cache and come back. They are unmodified, so
        // eviction drops them without writing a record and the size stays the same.
        for (int i = 0; i < 10; ++i)
            store.GetPages(i);
        for (int i = 9; i >= 0; --i)
            store.GetPages(i);
    }
    EXPECT_EQ(store.GetSwapFileSize(), size);
    store.Flush();
    EXPECT_EQ(store.GetSwapFileSize(), size);
}

TEST_F(StorageTest, AModifiedPageIsWrittenAgainWhenItLeavesTheCache) {
    TVQGraphicStorage store;
    for (int i = 0; i < 6; ++i)
        store.Add(NumberedPage(i));
    {
        // The inner block ends this hold, so afterwards the cache alone keeps the changed page.
        // The cache now reads 2, 3, 4, 5, 0.
        auto page = store.GetPages(0);
        page->FillRect(Rect(1, 2, 3, 4));
        EXPECT_TRUE(page->GetModified());
    }
    // Taken while the changed page is still cached, so its new record is not part of this size.
    // The loads of 1 to 4 drop 2 to 5, and the load of 5 finally drops page 0.
    const int64_t before = store.GetSwapFileSize();
    for (int i = 1; i < 6; ++i)
        store.GetPages(i); // evicts page 0
    EXPECT_GT(store.GetSwapFileSize(), before);
    auto reloaded = store.GetPages(0);
    const TVQGraphicObject* last = reloaded->GetObjects(reloaded->GetObjectCount() - 1);
    EXPECT_EQ(last->Kind(), gkFillRect);
    EXPECT_EQ(last->GetBoundsRect(), MetaRect(1, 2, 3, 4));
}

TEST_F(StorageTest, FlushWritesModifiedPagesThatCallersHoldOutsideTheCache) {
    TVQGraphicStorage store;
    for (int i = 0; i < 7; ++i)
        store.Add(NumberedPage(i));
    // After this call the cache is 3, 4, 5, 6, 0. The loop below evicts page 0 when it loads page
    // 5, and this pointer keeps the object alive outside the cache.
    auto page0 = store.GetPages(0);
    for (int i = 1; i < 7; ++i)
        store.GetPages(i);
    // Changed after its eviction, so no write on leaving the cache can have caught this rectangle.
    // Flush has to find the page through the holder.
    page0->FillRect(Rect(7, 7, 8, 8));
    store.Flush();
    // Letting go before saving leaves the record Flush wrote as the sole source of the new
    // rectangle.
    page0.reset();
    TMemoryStream file;
    store.SaveToStream(file);
    TVQGraphicStorage loaded;
    file.SetPosition(0);
    loaded.LoadFromStream(file);
    auto page = loaded.GetPages(0);
    EXPECT_EQ(page->GetObjects(page->GetObjectCount() - 1)->GetBoundsRect(), MetaRect(7, 7, 8, 8));
}

TEST_F(StorageTest, AddingAPageOfThisStoreStoresItAgainAtItsIndex) {
    TVQGraphicStorage store;
    for (int i = 0; i < 3; ++i)
        store.Add(NumberedPage(i));
    auto page1 = store.GetPages(1);
    const int cached = store.CachedPageCount();
    page1->FillRect(Rect(0, 0, 5, 5));
    // The page already belongs to this store, so its record is replaced at index 1: the page count
    // and the cache size stay as they were, and the modified mark is cleared.
    store.Add(page1);
    EXPECT_EQ(store.GetPageCount(), 3);
    EXPECT_EQ(store.CachedPageCount(), cached);
    EXPECT_EQ(page1->GetPageIndex(), 1);
    EXPECT_FALSE(page1->GetModified());
    store.Clear();
    EXPECT_EQ(page1->GetStorage(), nullptr);
}

TEST_F(StorageTest, AddingAPageOfAnotherStoreAppendsIt) {
    TVQGraphicStorage a;
    TVQGraphicStorage b;
    for (int i = 0; i < 3; ++i)
        a.Add(NumberedPage(i));
    b.Add(NumberedPage(10));
    auto moved = a.GetPages(2);
    const std::string bytes = PageStreamBytes(*moved);
    // The page comes with index 2 from the other store. That index means nothing here, so it is
    // appended after the one page present and becomes index 1.
    b.Add(moved);
    EXPECT_EQ(b.GetPageCount(), 2);
    EXPECT_EQ(moved->GetPageIndex(), 1);
    EXPECT_EQ(moved->GetStorage(), &b);
    EXPECT_EQ(PageStreamBytes(*b.GetPages(0)), PageStreamBytes(*NumberedPage(10)));
    EXPECT_EQ(PageStreamBytes(*b.GetPages(1)), bytes);
    // The source keeps its page: it lives on in its swap file.
    EXPECT_EQ(a.GetPageCount(), 3);
    auto again = a.GetPages(2);
    // The moved object now belongs to the other store, so the source has to load a fresh object
    // from its own record.
    EXPECT_NE(again, moved);
    EXPECT_EQ(PageStreamBytes(*again), bytes);
}

TEST_F(StorageTest, AddingAFreshPageWithAStaleIndexAppendsIt) {
    TVQGraphicStorage store;
    auto page = NumberedPage(0);
    // An index without a store behind it carries no weight: Add appends the page and overwrites 7
    // with 0.
    page->SetPageIndex(7);
    store.Add(page);
    EXPECT_EQ(store.GetPageCount(), 1);
    EXPECT_EQ(page->GetPageIndex(), 0);
}

TEST_F(StorageTest, ClearTruncatesTheSwapFileAndKeepsTheVersion) {
    TVQGraphicStorage store;
    store.SetFileVersion(2);
    store.SetTitle("T");
    auto held = NumberedPage(0);
    store.Add(held);
    store.Add(NumberedPage(1));
    store.Clear();
    EXPECT_EQ(store.GetPageCount(), 0);
    EXPECT_EQ(store.CachedPageCount(), 0);
    // The title is kept as a macro line, so Clear takes it away with the other macros, while the
    // file version is a setting of its own and stays 2.
    EXPECT_TRUE(store.GetMacros().Empty());
    EXPECT_EQ(store.GetFileVersion(), 2);
    EXPECT_EQ(store.GetSwapFileSize(), 0);
    EXPECT_EQ(held->GetStorage(), nullptr);
    EXPECT_EQ(held->GetPageIndex(), -1);
    store.Add(NumberedPage(2));
    EXPECT_EQ(store.GetPageCount(), 1);
}

TEST_F(StorageTest, TheSwapFileLeavesTheFolderAsSoonAsItIsOpenAndStillServes) {
    TVQGraphicStorage store;
    EXPECT_TRUE(store.GetSwapFileName().empty()); // created on first need
    for (int i = 0; i < 8; ++i)
        store.Add(NumberedPage(i));
    // The store remembers the name it created the file under, although the folder no longer lists
    // it.
    EXPECT_EQ(std::filesystem::path(store.GetSwapFileName()).parent_path(), FTemp.Path());
    EXPECT_TRUE(FTemp.Files().empty());
    EXPECT_FALSE(std::filesystem::exists(store.GetSwapFileName()));
    // Module end clears the registry; a live store keeps its pages.
    ClearTempFiles();
    const auto first = store.GetPages(0); // evicted, read back through the handle
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetObjectCount(), NumberedPage(0)->GetObjectCount());
    TMemoryStream out;
    store.SaveToStream(out);
    TVQGraphicStorage again;
    out.SetPosition(0);
    again.LoadFromStream(out);
    EXPECT_EQ(again.GetPageCount(), 8);
    EXPECT_TRUE(FTemp.Files().empty());
}

TEST_F(StorageTest, PagesHeldAfterTheStoreIsGoneNoLongerPointAtIt) {
    std::shared_ptr<TVQGraphicSurface> page;
    {
        TVQGraphicStorage store;
        store.SetLastPageNumber(9);
        store.Add(NumberedPage(0));
        page = store.GetPages(0);
    }
    EXPECT_EQ(page->GetStorage(), nullptr);
    const auto* text = static_cast<const TVQTextObject*>(page->GetObjects(4));
    // The page's own PageNo macro still resolves, but LastPageNumber belonged to the store, so its
    // placeholder stays as written. The 26 characters compared are the 10 of "Page 1 of " and the
    // 16 of the placeholder.
    EXPECT_EQ(text->GetDisplayText().substr(0, 26), "Page 1 of {LastPageNumber}");
}

TEST_F(StorageTest, TextsOfStoredPagesTranslateTheStoreMacros) {
    TVQGraphicStorage store;
    store.SetLastPageNumber(12);
    // Stored at index 0 with PageNo=5. The six adds that follow make seven pages, so the cache
    // keeps 2 to 6 and this one has to be reloaded.
    store.Add(NumberedPage(4));
    for (int i = 0; i < 6; ++i)
        store.Add(NumberedPage(i));
    const auto page = store.GetPages(0); // reloaded from the swap file
    const auto* text = static_cast<const TVQTextObject*>(page->GetObjects(4));
    EXPECT_EQ(text->GetDisplayText().substr(0, 12), "Page 5 of 12");
}

TEST_F(StorageTest, APageThatCannotBeReadRaisesInsteadOfVanishing) {
    // A format-3 file whose only page record is not a page stream loads (records are copied
    // unread), and the page then fails loudly.
    storetest::Bytes file;
    // The length 18 is passed explicitly and covers the 17 letters plus the 0x1A byte. The last
    // number is the offset of the page record: 18 bytes and three 4-byte integers put it at 30,
    // where the string below begins.
    file.raw(std::string("VQGraphicStorage3\x1A", 18)).i32(0).i32(1).i32(18 + 4 + 4 + 4);
    file.str("not a page stream");
    auto in = storetest::StreamOf(file.b);
    TVQGraphicStorage store;
    store.LoadFromStream(in);
    ASSERT_EQ(store.GetPageCount(), 1);
    try {
        store.GetPages(0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "File is corrupted!");
    }
    // The failed load must leave no half-read page in the cache, and an index past the end still
    // answers with null instead of an error.
    EXPECT_EQ(store.CachedPageCount(), 0);
    EXPECT_EQ(store.GetPages(1), nullptr);
}

// ---- Holds

struct HoldCase {
    const char* Name;
    // With an owner, that holder has the first hold. Without one, the creator has an unnamed hold,
    // released by Unlink(nullptr).
    bool WithOwner;
    // Steps: 'L' link the viewer, 'U' unlink the viewer, 'O' unlink the owner, 'N' Unlink(nullptr),
    // 'F' link and unlink a filter, 'X' unlink a component that never held the store.
    const char* Steps;
    int Destroyed;
};

class HoldTest : public ::testing::TestWithParam<HoldCase> {
protected:
    TempDirScope FTemp;
};

TEST_P(HoldTest, FreesAtTheLastHold) {
    const HoldCase& c = GetParam();
    Holder owner, viewer, filter, stranger;
    int destroyed = 0;
    // Created on the heap because the last release deletes the store. For "LUN" the holds go from
    // creator, to creator and viewer, back to creator, then to none, and the store frees itself at
    // N.
    auto* store = new CountedStorage(destroyed, c.WithOwner ? &owner : nullptr);
    store->Add(NumberedPage(0));
    for (const char* s = c.Steps; *s; ++s) {
        // Checked before each step, so a store freed too early ends the test instead of being used
        // again. Only the last step of a case may free it.
        ASSERT_EQ(destroyed, 0) << "used after being freed at step " << *s;
        switch (*s) {
        case 'L':
            store->Link(&viewer);
            break;
        case 'U':
            store->Unlink(&viewer);
            break;
        case 'O':
            store->Unlink(&owner);
            break;
        case 'N':
            store->Unlink(nullptr);
            break;
        case 'F':
            store->Link(&filter);
            store->Unlink(&filter);
            break;
        case 'X':
            store->Unlink(&stranger);
            break;
        }
    }
    EXPECT_EQ(destroyed, c.Destroyed);
    // Cases that leave a hold open must be cleaned up here. Both the holders and the counter are
    // locals, and the store's destructor still writes to the counter.
    if (destroyed == 0) delete store;
}

INSTANTIATE_TEST_SUITE_P(
    Storage, HoldTest,
    ::testing::Values(HoldCase{"CreatorReleasesAfterViewer", false, "LUN", 1},
                      HoldCase{"ViewerKeepsItAfterCreator", false, "LN", 0},
                      HoldCase{"ViewerReleasesLast", false, "LNU", 1},
                      HoldCase{"FilterOverUnlinkedStoreDoesNotFreeIt", false, "F", 0},
                      HoldCase{"LinkTwiceIsOneHold", false, "LLUN", 1},
                      HoldCase{"StrangerUnlinkChangesNothing", false, "XXX", 0},
                      HoldCase{"SecondNullUnlinkIsIgnored", false, "LNNN", 0},
                      HoldCase{"OwnerIsTheFirstHolder", true, "O", 1},
                      HoldCase{"OwnerStoreIgnoresNullUnlink", true, "N", 0},
                      HoldCase{"OwnerAndViewer", true, "LOU", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(StorageTest, ADestroyedHolderIsUnlinked) {
    int destroyed = 0;
    auto* store = new CountedStorage(destroyed);
    auto viewer = std::make_unique<Holder>();
    store->Link(viewer.get());
    // Gives up the creator's hold, which leaves the viewer's as the last one. Destroying the
    // viewer below therefore frees the store, and the raw pointer must not be used after that.
    store->Unlink(nullptr);
    EXPECT_EQ(store->HoldCount(), 1);
    viewer.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(StorageTest, HoldersHearWhenTheStoreGoes) {
    Holder viewer;
    {
        // A store on the stack may be linked but must not lose its last hold through Unlink, since
        // that would delete it. Here it goes at the end of the block with the viewer still linked.
        TVQGraphicStorage store;
        store.Link(&viewer);
    }
    EXPECT_NE(viewer.Removed, nullptr);
}

// ---- Macros and the properties backed by them

TEST_F(StorageTest, MacroBackedPropertiesAndTheirDefaults) {
    TVQGraphicStorage store;
    EXPECT_EQ(store.GetFirstPageNumber(), 0);
    EXPECT_EQ(store.GetLastPageNumber(), 0);
    EXPECT_EQ(store.GetOrientation(), 1);
    EXPECT_EQ(store.GetPaperWidth(), 0.0);
    EXPECT_EQ(store.GetFileVersion(), 3);

    store.SetFirstPageNumber(3);
    store.SetLastPageNumber(-2);
    store.SetTitle("Sales");
    store.SetJobTitle("Job");
    store.SetOrientation(2);
    store.SetPaperWidth(210);
    store.SetPaperHeight(297);
    // The lines come in the order in which the properties were first set, and the paper sizes are
    // written with four decimals.
    const std::vector<std::string> lines(store.GetMacros().begin(), store.GetMacros().end());
    EXPECT_EQ(lines, (std::vector<std::string>{"FirstPageNumber=3", "LastPageNumber=-2",
                                               "Title=Sales", "JobTitle=Job", "Orientation=2",
                                               "PaperWidth=210.0000", "PaperHeight=297.0000"}));
    // Paper sizes are in millimetres and pixels at 96 per inch: 210 / 25.4 x 96 = 793.70, rounded
    // to 794.
    EXPECT_EQ(store.GetWidth(), 794);   // 793.70...
    EXPECT_EQ(store.GetHeight(), 1123); // 1122.51...
    // Orientation 2 swaps width and height in the oriented getters, while the plain ones keep the
    // paper as it was set.
    EXPECT_EQ(store.GetOrientedPaperWidth(), 297.0);
    EXPECT_EQ(store.GetOrientedPaperHeight(), 210.0);
    EXPECT_EQ(store.GetOrientedWidth(), 1123);
    EXPECT_EQ(store.GetOrientedHeight(), 794);

    // Names match without regard to case, so this overwrites FirstPageNumber=3. "x7" is no number,
    // and the getter falls back to 0.
    store.GetMacros().SetValue("firstpagenumber", "x7");
    EXPECT_EQ(store.GetFirstPageNumber(), 0);
    // An empty value removes the line, so the getter returns its default of 1.
    store.GetMacros().SetValue("Orientation", "");
    EXPECT_EQ(store.GetOrientation(), 1);
    store.SetTitle("");
    EXPECT_EQ(store.GetMacros().IndexOfName("Title"), -1);
}

TEST_F(StorageTest, FileVersionAcceptsOneToFourOrTheChoiceByContent) {
    TVQGraphicStorage store;
    // Version 3 comes last on purpose: the loop below expects a refused value to leave exactly
    // this one in place.
    for (int v : {1, 2, 4, 3}) {
        store.SetFileVersion(v);
        EXPECT_EQ(store.GetFileVersion(), v);
    }
    for (int v : {5, -1}) {
        try {
            store.SetFileVersion(v);
            FAIL() << v;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid file version!");
        }
        EXPECT_EQ(store.GetFileVersion(), 3);
    }
}

} // namespace
} // namespace vq
