#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "Libraries/PlugBase/PlugBaseMutex.h"
#include "Libraries/PlugBase/PlugBaseThread.h"

namespace {

class CountingThread : public PlugBaseThread {
public:
    explicit CountingThread(int32_t period) : PlugBaseThread(period) {}
    ~CountingThread() override { stop(); }
    void run() override
    {
        ++runs;
        if (stopInsideRun) stop();
    }
    std::atomic<int> runs{0};
    std::atomic<bool> stopInsideRun{false};
};

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace

TEST(PlugBaseThread, RunsUntilStoppedAndRestarts)
{
    CountingThread thread(1);
    EXPECT_FALSE(thread.isRunning());
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(waitFor([&] { return thread.runs >= 3; }));
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    int runs = thread.runs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.runs, runs);  // no run after stop returned

    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(waitFor([&] { return thread.runs > runs; }));
}

TEST(PlugBaseThread, LongPeriodSleepsAndStopEndsTheSleep)
{
    CountingThread thread(1);
    thread.setPeriod(60000);
    EXPECT_EQ(thread.getPeriod(), 60000);
    thread.start();
    EXPECT_TRUE(waitFor([&] { return thread.runs >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(thread.runs, 1);  // asleep for the new period
    auto before = std::chrono::steady_clock::now();
    thread.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

TEST(PlugBaseThread, StopFromInsideRun)
{
    CountingThread thread(1);
    thread.stopInsideRun = true;
    thread.start();
    EXPECT_TRUE(waitFor([&] { return thread.runs >= 1; }));
    thread.stop();  // joins the ended thread
    EXPECT_EQ(thread.runs, 1);
}

namespace {
struct Guarded : RecursiveLockable {
    explicit Guarded(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Guarded() override { ++*destroyed; }
    std::atomic<int>* destroyed;
};
}  // namespace

TEST(LockedAccessPtrThread, ResetWaitsForTheHolder)
{
    std::atomic<int> destroyed{0};
    LockedAccessPtr<Guarded> handle(new Guarded(&destroyed));
    std::binary_semaphore held{0}, letGo{0};
    std::thread user([&] {
        handle->lock();
        handle->lock();  // recursive
        held.release();
        letGo.acquire();
        handle->unlock();
        handle->unlock();
    });
    held.acquire();
    Guarded* old = handle.get();
    std::atomic<bool> resetDone{false};
    std::thread resetter([&] {
        handle.reset(new Guarded(&destroyed));
        resetDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(resetDone.load());
    EXPECT_EQ(destroyed.load(), 0);
    letGo.release();
    user.join();
    resetter.join();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_NE(handle.get(), old);
}

TEST(AtomicFlagThread, EachRaiseIsTakenOnce)
{
    AtomicFlag flag;
    std::atomic<int> raised{0}, taken{0};
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        for (int i = 0; i < 20000; ++i)
            if (flag.set()) ++raised;
        done = true;
    });
    std::thread taker([&] {
        while (!done.load() || flag.isSet())
            if (flag.take()) ++taken;
    });
    raiser.join();
    taker.join();
    EXPECT_EQ(raised.load(), taken.load());
}

TEST(PlugBaseMutexThread, TryLockFailsWhileAnotherThreadHoldsIt)
{
    PlugBaseMutex mutex;
    mutex.lock();
    bool got = true;
    std::thread other([&] { got = mutex.tryLock(); });
    other.join();
    EXPECT_FALSE(got);
    mutex.unlock();
}
