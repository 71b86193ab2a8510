// New bitmaps, the shared scratch bitmap, releasing, 8-bit text on streams and work on the
// user-interface thread.
#include "kolvex/platform/stream.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/release.h"
#include "kolvex/utils/scopeguard.h"
#include "kolvex/utils/streamtext.h"
#include "kolvex/utils/thread.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(Bitmaps, NewBitmapIs32BitOfTheGivenSize) {
    // Without arguments the bitmap is 1 by 1, not empty.
    const auto one = vq::NewBitmap();
    EXPECT_EQ(one->GetWidth(), 1);
    EXPECT_EQ(one->GetHeight(), 1);
    const auto sized = vq::NewBitmap(30, 7);
    EXPECT_EQ(sized->GetWidth(), 30);
    EXPECT_EQ(sized->GetHeight(), 7);
    EXPECT_EQ(sized->GetPixelFormat(), vq::pf32bit);
}

TEST(Bitmaps, AuxBitmapIsShared) {
    vq::TVQBitmap& aux = vq::NeedAuxBitmap();
    aux.SetSize(40, 20);
    // Both calls give the same object, so a size set by one user is what the next one finds.
    EXPECT_EQ(&vq::NeedAuxBitmap(), &aux);
    EXPECT_EQ(vq::NeedAuxBitmap().GetWidth(), 40);
}

TEST(Release, FreeObjAndFreePtr) {
    auto owned = std::make_unique<int>(5);
    vq::FreeObj(owned);
    EXPECT_EQ(owned, nullptr);
    int* raw = new int(6);
    vq::FreeObj(raw);
    EXPECT_EQ(raw, nullptr);
    // The first call set the pointer to null, so freeing again must be harmless.
    vq::FreeObj(raw); // nothing to free
    // Memory from malloc goes to FreePtr, an object from new to FreeObj. Both also clear the
    // caller's variable, raw or smart pointer alike.
    char* block = static_cast<char*>(std::malloc(16));
    vq::FreePtr(block);
    EXPECT_EQ(block, nullptr);
    auto array = std::make_unique<char[]>(8);
    vq::FreePtr(array);
    EXPECT_EQ(array, nullptr);
}

TEST(Streams, WriteBytesAndLines) {
    vq::TMemoryStream stream;
    vq::StreamWrite(stream, "ab\xE9");
    vq::StreamWrite(stream, "");
    vq::StreamWriteLn(stream, "c");
    vq::StreamWriteLn(stream, "");
    // The literal is split because a hex escape takes in every hex digit after it, and "c" is one.
    // The empty line adds only its CR LF.
    EXPECT_EQ(stream.AsString(), "ab\xE9"
                                 "c\r\n\r\n");
}

// A fixed number of rounds lets repeated work come up again, yet ends even if that work never
// stops.
void ProcessEvents(int rounds) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

TEST(ThreadIt, WithoutLoopCallsNothing) {
    int calls = 0;
    // With false as the second argument the function is not called even once, and the handle has
    // expired after the events are processed.
    auto handle = vq::ThreadIt([&] { ++calls; }, false);
    ProcessEvents(10);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(handle.expired());
}

TEST(ThreadIt, LoopsOnTheInterfaceThreadUntilStopped) {
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;
    bool onMainThread = true;
    // Declared before the call because the lambda uses it to stop its own thread. It is assigned
    // in time, as the lambda runs only once events are processed.
    std::weak_ptr<vq::TInternalThread> handle;
    handle = vq::ThreadIt(
        [&] {
            onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
            if (++calls == 5) handle.lock()->Terminate();
        },
        true);
    // Nothing runs before the event loop does.
    EXPECT_EQ(calls, 0);
    // Far more rounds than the five calls need, so a count of exactly 5 shows that Terminate
    // stopped the loop.
    ProcessEvents(50);
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(handle.expired());
}

TEST(ThreadIt, AnExceptionEndsTheThread) {
    int calls = 0;
    auto handle = vq::ThreadIt(
        [&] {
            ++calls;
            throw std::runtime_error("stop");
        },
        true);
    // The exception must not escape from here, and despite the loop argument there is no second
    // call.
    ProcessEvents(20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.expired());
}

TEST(ScopeGuard, RunsOnceOnEveryWayOut) {
    int runs = 0;
    {
        // The guard needs a name: an unnamed temporary would be destroyed at the end of this
        // statement.
        const auto guard = vq::OnScopeExit([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    try {
        const auto guard = vq::OnScopeExit([&] { ++runs; });
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    // The second run came from stack unwinding, before the handler was entered.
    EXPECT_EQ(runs, 2);
}

} // namespace
