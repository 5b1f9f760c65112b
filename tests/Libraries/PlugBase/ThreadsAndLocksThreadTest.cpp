#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <semaphore>
#include <thread>

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "Libraries/PlugBase/PlugBaseMutex.h"
#include "Libraries/PlugBase/PlugBaseThread.h"
#include "tests/support/EventCount.h"

namespace {

// Counts its runs, also those that come after stop() returned.
class CountingThread : public PlugBaseThread {
public:
    explicit CountingThread(int32_t period) : PlugBaseThread(period) {}
    ~CountingThread() override { stop(); }
    void run() override
    {
        if (stopReturned) ++runsAfterStop;
        runs.add();
        if (stopInsideRun) stop();
    }

    EventCount runs;
    std::atomic<bool> stopInsideRun{false};
    std::atomic<bool> stopReturned{false};
    std::atomic<int> runsAfterStop{0};
};

}  // namespace

TEST(PlugBaseThread, RunsUntilStoppedAndRestarts)
{
    CountingThread thread(1);
    EXPECT_FALSE(thread.isRunning());
    ASSERT_TRUE(thread.start());
    thread.runs.waitFor(3);
    thread.stop();
    thread.stopReturned = true;
    EXPECT_FALSE(thread.isRunning());  // joined: no run can follow
    const int runs = thread.runs.count();

    thread.stopReturned = false;
    ASSERT_TRUE(thread.start());
    thread.runs.waitFor(runs + 1);
    thread.stop();
    EXPECT_EQ(thread.runsAfterStop.load(), 0);
}

// A period of weeks: after its first run the thread sleeps, and only stop can
// end that sleep (were it not to, the test would hang until its time limit).
TEST(PlugBaseThread, LongPeriodSleepsAndStopEndsTheSleep)
{
    constexpr int32_t kWeeks = std::numeric_limits<int32_t>::max();
    CountingThread thread(1);
    thread.setPeriod(kWeeks);
    EXPECT_EQ(thread.getPeriod(), kWeeks);
    ASSERT_TRUE(thread.start());
    thread.runs.waitFor(1);
    thread.stop();
    EXPECT_EQ(thread.runs.count(), 1);
}

TEST(PlugBaseThread, StopFromInsideRun)
{
    CountingThread thread(1);
    thread.stopInsideRun = true;
    ASSERT_TRUE(thread.start());
    thread.runs.waitFor(1);
    thread.stop();  // joins the ended thread
    EXPECT_EQ(thread.runs.count(), 1);
}

// A start after a stop asked inside run() starts the thread anew: the ending
// one is joined first.
TEST(PlugBaseThread, StartAfterAStopAskedInsideRun)
{
    // The first run asks the stop before it counts.
    struct StopsFirst : CountingThread {
        using CountingThread::CountingThread;
        void run() override
        {
            if (runs.count() == 0) stop();
            CountingThread::run();
        }
    } thread(1);
    ASSERT_TRUE(thread.start());
    thread.runs.waitFor(1);
    ASSERT_TRUE(thread.start());
    thread.runs.waitFor(3);
    thread.stop();
}

// An object destroyed from its own run(): the thread ends after that run()
// without touching the freed object (AddressSanitizer would see it).
TEST(PlugBaseThread, DestroyedFromItsOwnRun)
{
    static std::binary_semaphore threadEnded{0};
    // Destroyed as the worker thread ends, after everything it did.
    struct EndSignal {
        ~EndSignal() { threadEnded.release(); }
    };
    struct SelfDeleting : PlugBaseThread {
        SelfDeleting() : PlugBaseThread(1) {}
        ~SelfDeleting() override { stop(); }
        void run() override
        {
            thread_local EndSignal signal;
            (void)signal;
            delete this;
        }
    };
    ASSERT_TRUE((new SelfDeleting)->start());
    EXPECT_TRUE(threadEnded.try_acquire_for(std::chrono::seconds(60))) << "the thread did not end";
}

namespace {
// The handle locks its object through T::lock, so this one can tell the test
// when a thread other than the holder asks for the lock.
struct Guarded : RecursiveLockable {
    explicit Guarded(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Guarded() override { ++*destroyed; }
    void lock()
    {
        if (std::this_thread::get_id() != holder) lockAsked.release();
        RecursiveLockable::lock();
    }
    std::atomic<int>* destroyed;
    std::thread::id holder;
    std::counting_semaphore<16> lockAsked{0};
};
}  // namespace

TEST(LockedAccessPtrThread, ResetWaitsForTheHolder)
{
    std::atomic<int> destroyed{0};
    LockedAccessPtr<Guarded> handle(new Guarded(&destroyed));
    Guarded* old = handle.get();
    std::binary_semaphore held{0}, letGo{0};
    std::thread user([&] {
        old->holder = std::this_thread::get_id();
        old->lock();
        old->lock();  // recursive
        held.release();
        letGo.acquire();
        old->unlock();
        old->unlock();
    });
    held.acquire();
    std::atomic<bool> resetDone{false};
    std::thread resetter([&] {
        handle.reset(new Guarded(&destroyed));
        resetDone = true;
    });
    // The resetter asks for the old object's lock, which the user holds: it
    // can neither return nor destroy the object until the user lets go.
    old->lockAsked.acquire();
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
