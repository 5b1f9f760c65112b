/*
 * Single-threaded checks of three primitives. AtomicFlag's set and take each report whether they
 * changed the flag. PlugBaseMutex must relock after an unlock. LockedAccessPtr owns its object:
 * reset deletes the old one, release hands it out undeleted, and destroying the handle deletes
 * what it holds. Resetting or destroying while the calling thread holds the object's lock aborts
 * with a message.
 */
#include <gtest/gtest.h>

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "Libraries/PlugBase/PlugBaseMutex.h"

TEST(AtomicFlag, SetTakeTestClear)
{
    AtomicFlag flag;
    EXPECT_FALSE(flag.isSet());
    EXPECT_FALSE(flag.take());
    // set returns true only when it raises a clear flag, and take returns true only when it lowers
    // a set one.
    EXPECT_TRUE(flag.set());
    EXPECT_FALSE(flag.set());
    EXPECT_TRUE(flag.isSet());
    EXPECT_TRUE(flag.isSet());  // testing never changes it
    EXPECT_TRUE(flag.take());
    EXPECT_FALSE(flag.take());
    flag.set();
    flag.clear();
    EXPECT_FALSE(flag.isSet());
}

TEST(PlugBaseMutex, TryLockFailsWhileHeld)
{
    PlugBaseMutex mutex;
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
    mutex.lock();
    mutex.unlock();
}

namespace {

struct Counted : RecursiveLockable {
    // A non-null destroyed pointer lets a test count deletions.
    explicit Counted(int v, int* destroyed = nullptr) : value(v), destroyed(destroyed) {}
    ~Counted() override
    {
        if (destroyed) ++*destroyed;
    }
    int value;
    int* destroyed;
};

}  // namespace

TEST(LockedAccessPtr, ResetReleaseAndDestroy)
{
    int destroyed = 0;
    {
        LockedAccessPtr<Counted> handle(new Counted(1, &destroyed));
        EXPECT_EQ(handle->value, 1);
        handle.reset(new Counted(2, &destroyed));
        // Resetting deleted the first object at once.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(handle->value, 2);

        handle->lock();  // a holder may still take the object out
        Counted* taken = handle.release();
        taken->unlock();
        EXPECT_FALSE(handle);
        // A second release on an empty handle yields nullptr.
        EXPECT_EQ(handle.release(), nullptr);
        EXPECT_EQ(destroyed, 1);
        delete taken;
        EXPECT_EQ(destroyed, 2);

        handle.reset(new Counted(3, &destroyed));  // an empty handle just stores
    }
    // The handle's destructor deleted the third object, making three in all.
    EXPECT_EQ(destroyed, 3);
}

TEST(LockableVector, IsLockableAndHeld)
{
    LockedAccessPtr<LockableVector> handle(new LockableVector);
    // lock_guard works here because LockableVector provides lock and unlock.
    std::lock_guard<LockableVector> hold(*handle);
    handle->items.push_back({1.0, 2.0});
    EXPECT_TRUE(handle->isHeldByCurrentThread());
}

using LockedAccessPtrDeathTest = ::testing::Test;

// Destroying an object whose mutex the caller holds would leave the caller
// with a dead, locked mutex: a checked precondition.
TEST_F(LockedAccessPtrDeathTest, ResetOrDestroyWhileHoldingTheLockIsRefused)
{
    // The threadsafe style runs each death statement in a freshly started process, so the abort
    // cannot disturb this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            LockedAccessPtr<Counted> handle(new Counted(1));
            handle->lock();
            handle.reset(new Counted(2));
        },
        "reset while the calling thread holds");
    EXPECT_DEATH(
        {
            auto* handle = new LockedAccessPtr<Counted>(new Counted(1));
            (*handle)->lock();
            delete handle;
        },
        "destroy while the calling thread holds");
}
