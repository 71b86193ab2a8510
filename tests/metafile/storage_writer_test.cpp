// The page store's background writer: a failed swap-file write is reported instead of losing a
// page, page records are read from several threads while pages are still being stored, a page is
// stored as it was when added, and records still queued are dropped cleanly.
#include "storage_test_util.h"

#include "../support/filesizelimit.h"

#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vq {
namespace {

using storetest::PageStreamBytes;
using storetest::SamplePage;
using storetest::TempDirScope;
using test::FileSizeLimit;

TEST(StorageWriterTest, AFailedSwapFileWriteIsReportedAndNoPageGoesMissing) {
    TempDirScope temp;
    TVQGraphicStorage store;
    // Sized from page 0's record, so the limit below lets ten and a half such records through: ten
    // are written whole and the eleventh fails partway.
    const int64_t pageBytes = static_cast<int64_t>(PageStreamBytes(*SamplePage(0)).size()) + 4;
    FileSizeLimit limit(static_cast<rlim_t>(pageBytes * 10 + pageBytes / 2));
    int added = 0;
    bool raised = false;
    try {
        for (; added < 40; ++added)
            store.Add(SamplePage(added));
    } catch (const EWriteError&) {
        raised = true;
    }
    // Adding may return before its record is written; then the next call reports it.
    if (!raised) {
        TMemoryStream out;
        EXPECT_THROW(store.SaveToStream(out), EWriteError);
    }
    // A call that throws leaves added unchanged, and ten records fit under the limit, so a lower
    // count would mean the error came too early.
    EXPECT_GE(added, 10);
    // Page 0 was written whole before the failure, yet reading it raises too: once a write has
    // failed, the store refuses reads and further adds until it is cleared.
    EXPECT_THROW(store.GetPages(0), EWriteError);
    EXPECT_THROW(store.Add(SamplePage(99)), EWriteError);
    std::vector<uint8_t> bytes;
    EXPECT_THROW(store.ReadPageRecord(store.GetPageCount() - 1, bytes), EWriteError);

    // Clearing starts over on the same swap file.
    limit.Lift();
    store.Clear();
    store.Add(SamplePage(1));
    // More pages follow, so the page read back below is not the one stored last.
    for (int i = 0; i < 6; ++i)
        store.Add(SamplePage(i + 2));
    const auto page = store.GetPages(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageStreamBytes(*page), PageStreamBytes(*SamplePage(1)));
}

TEST(StorageWriterTest, PageRecordsAreReadFromSeveralThreadsWhilePagesAreStored) {
    TempDirScope temp;
    TVQGraphicStorage store;
    // Built in full before the threads start; afterwards the vector is only read, so it needs no
    // lock.
    std::vector<std::string> expected;
    for (int i = 0; i < 80; ++i)
        expected.push_back(PageStreamBytes(*SamplePage(i)));
    for (int i = 0; i < 40; ++i)
        store.Add(SamplePage(i));

    std::atomic<int> mismatches{0}, reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            // One buffer per thread; only the store and the two atomic counters are shared and
            // changed.
            std::vector<uint8_t> bytes;
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < 40; ++i) {
                    // 7 and 40 have no common factor, so a round visits each of the 40 pages once,
                    // in an order that jumps about: thread 0 reads 0, 7, 14, 21, 28, 35, 2 and so
                    // on, and thread t starts at page t.
                    const int index = (i * 7 + t) % 40;
                    if (!store.ReadPageRecord(index, bytes) ||
                        std::string(bytes.begin(), bytes.end()) != expected[index])
                        ++mismatches;
                    ++reads;
                }
        });
    // Readers stay below index 40, so they ask only for pages added before they started while the
    // list grows behind those.
    for (int i = 40; i < 80; ++i)
        store.Add(SamplePage(i));
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(mismatches.load(), 0);
    // 4 threads x 3 rounds x 40 pages = 480 reads, which shows that no reader stopped early and
    // left the mismatch count at zero for want of work.
    EXPECT_EQ(reads.load(), 4 * 3 * 40);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.ReadPageRecord(79, bytes)); // stored last, possibly not yet written
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected[79]);
    // An index outside 0..79 gives false, not an exception. ReadPageCopy below answers the same
    // case with a null pointer.
    EXPECT_FALSE(store.ReadPageRecord(-1, bytes));
    EXPECT_FALSE(store.ReadPageRecord(80, bytes));
    const auto copy = store.ReadPageCopy(5);
    ASSERT_NE(copy, nullptr);
    // The copy is detached: it belongs to no store, though it streams to the same bytes as the
    // stored page.
    EXPECT_EQ(copy->GetStorage(), nullptr);
    EXPECT_EQ(PageStreamBytes(*copy), expected[5]);
    EXPECT_EQ(store.ReadPageCopy(80), nullptr);
}

TEST(StorageWriterTest, APageIsStoredAsItWasWhenAdded) {
    TempDirScope temp;
    TVQGraphicStorage store;
    std::vector<std::string> expected;
    // Handed over (nobody else holds them): serialised in the background, cached as they are.
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<TVQGraphicSurface> page = SamplePage(i);
        expected.push_back(PageStreamBytes(*page));
        const TVQGraphicSurface* raw = page.get();
        store.Add(std::move(page));
        const auto cached = store.GetPages(i);
        EXPECT_EQ(cached.get(), raw) << i;
        EXPECT_EQ(cached->GetPageIndex(), i);
        EXPECT_FALSE(cached->GetModified());
    }
    // Held by the caller, who goes on changing it: the record keeps what was added, and so do
    // pages the caller changes after GetPages until they are stored again.
    std::shared_ptr<TVQGraphicSurface> held = SamplePage(3);
    expected.push_back(PageStreamBytes(*held));
    store.Add(held);
    held->TextOut(10, 10, "changed after adding");
    store.GetPages(0)->TextOut(10, 10, "changed in the cache");
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(store.ReadPageRecord(i, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected[static_cast<size_t>(i)]) << i;
    }
    // Flushed, the changed pages have new records.
    store.Flush();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.ReadPageRecord(3, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), PageStreamBytes(*held));
    ASSERT_TRUE(store.ReadPageRecord(0, bytes));
    EXPECT_NE(std::string(bytes.begin(), bytes.end()), expected[0]);

    // Cleared or destroyed while pages are still queued: nothing of them stays behind.
    for (int i = 0; i < 30; ++i)
        store.Add(SamplePage(i));
    store.Clear();
    EXPECT_EQ(store.GetPageCount(), 0);
    EXPECT_EQ(store.GetSwapFileSize(), 0);
    store.Add(SamplePage(7));
    EXPECT_EQ(PageStreamBytes(*store.ReadPageCopy(0)), PageStreamBytes(*SamplePage(7)));
    auto doomed = std::make_unique<TVQGraphicStorage>();
    for (int i = 0; i < 30; ++i)
        doomed->Add(SamplePage(i));
    doomed.reset();
}

} // namespace
} // namespace vq
