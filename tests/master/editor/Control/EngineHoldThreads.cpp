// The editor's hold on the edit worker against a scripted worker whose apply
// blocks until the test lets it go: a wait that gives up while the worker is
// still applying, a drain that ends during the wait, and a nested hold.
#include "master/editor/Control/EngineHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace rareri;

namespace {

constexpr int32_t kBlockingKind = 100;
constexpr int32_t kCountedKind = 101;

// Applies kBlockingKind by announcing it and waiting for the test's release;
// counts kCountedKind.
class ScriptedWorker : public EDLWorker {
public:
    ~ScriptedWorker() override { stopWorker(); }

    void applyEntry(EDLEntryPtr& entry, EDLEntryList& target) override
    {
        if (entry && entry->kind == kBlockingKind) {
            applying.set_value();
            released.wait();
            return;
        }
        if (entry && entry->kind == kCountedKind) {
            counted.fetch_add(1);
            return;
        }
        EDLWorker::applyEntry(entry, target);
    }
    void setHold(bool hold, std::condition_variable* waiter, std::mutex* waiterLock) override
    {
        EDLWorker::setHold(hold, waiter, waiterLock);
        if (hold && waiter && !holdSeen.exchange(true)) holdRaised.set_value();
    }

    std::promise<void> applying;
    std::shared_future<void> released;
    std::promise<void> holdRaised;
    std::atomic<bool> holdSeen{false};
    std::atomic<int> counted{0};
};

struct EngineHoldThreads : ::testing::Test {
    EngineHoldThreads() { worker.released = release.get_future().share(); }
    void startBlockingDrain()
    {
        worker.postEntry(std::make_unique<EDLEntry>(kBlockingKind, false));
        worker.applying.get_future().wait();
    }

    std::promise<void> release;
    HoldSignal signal;
    ScriptedWorker worker;
};

}  // namespace

TEST_F(EngineHoldThreads, WaitGivesUpWhileTheWorkerApplies)
{
    startBlockingDrain();
    {
        EngineHold hold(worker, signal);
        EXPECT_TRUE(hold.tookHold());
        EXPECT_FALSE(hold.obtained()) << "a drain still runs: no direct writes";
        EXPECT_TRUE(worker.isHeld());
        // Posting still works; the record waits for the hold to end.
        worker.postEntry(std::make_unique<EDLEntry>(kCountedKind, false));
        // The drain ends after the wait gave up and notifies the editor's
        // signal, which is still alive.
        release.set_value();
        worker.waitWhileApplying();
        EXPECT_EQ(worker.counted.load(), 0) << "no drain starts while held";
    }
    EXPECT_FALSE(worker.isHeld());
    worker.waitUntilIdle();
    EXPECT_EQ(worker.counted.load(), 1);
}

TEST_F(EngineHoldThreads, DrainEndingDuringTheWaitIsObtained)
{
    startBlockingDrain();
    std::thread releaser([this] {
        worker.holdRaised.get_future().wait();
        release.set_value();
    });
    {
        // A long limit: only the drain's end can wake the hold in time.
        EngineHold hold(worker, signal, std::chrono::minutes(5));
        EXPECT_TRUE(hold.obtained());
        EXPECT_FALSE(worker.isApplying());
    }
    releaser.join();
}

TEST_F(EngineHoldThreads, NestedHoldNeitherWaitsNorReleases)
{
    EngineHold outer(worker, signal);
    ASSERT_TRUE(outer.obtained());
    {
        EngineHold inner(worker, signal);
        EXPECT_FALSE(inner.tookHold());
        EXPECT_TRUE(inner.obtained());
    }
    EXPECT_TRUE(worker.isHeld());
    outer.release();
    outer.release();
    EXPECT_FALSE(worker.isHeld());
}
