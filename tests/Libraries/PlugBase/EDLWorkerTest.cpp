// The edit-record list on its own: queue, worker, histories, groups, hold
// handshake, start and teardown.

#include "Libraries/PlugBase/PlugBaseEDLHold.h"
#include "Libraries/PlugBase/PlugBaseEDLWorker.h"
#include "Libraries/PlugBase/EDLTestEffect.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

// The real worker under the recorder. The three parameter-history hooks only count their calls, so
// tests can see when the worker forwards undo, redo or clearing of redo to them.
class TestList : public EDLRecorder<EDLWorker> {
public:
    // Stops the worker before TestList's members and overrides go away, as beginDestruction asks
    // of the most derived class; otherwise a drain still running could call applyEntry on a
    // half-destroyed object.
    ~TestList() override { beginDestruction(); }
    // Tests read these before and after a step and compare the difference, e.g.
    // parameterRedoClears in NewEditsClearRedo.
    int parameterUndos = 0;
    int parameterRedos = 0;
    int parameterRedoClears = 0;

protected:
    void undoParameters() override { ++parameterUndos; }
    void redoParameters() override { ++parameterRedos; }
    void clearParameterRedo() override { ++parameterRedoClears; }
};

// Posts a bare record with newEdit false, used for undo and redo requests and group markers; the
// worker applies it later on its own thread, so tests call settle before checking.
void post(EDLWorker& list, int32_t kind) { list.postEntry(std::make_unique<EDLEntry>(kind, false)); }

}  // namespace

// describe gives framework kinds their names; kind 27 has none, so the text between the colon and
// the comma is empty. A record built from a kind alone has newEdit true, index -1, a 0 and b -1.
TEST(EDLEntry, DescribesFrameworkKindsByName)
{
    EXPECT_EQ(EDLEntry(kEDLParamChange, true, 7).describe(), "EDLEntry: param change, index=7\n");
    EXPECT_EQ(EDLEntry(kEDLGroupStart, false).describe(), "EDLEntry: undo group start, index=-1\n");
    EXPECT_EQ(EDLGroupUndoEntry().describe(), "EDLEntry: edl group undo, index=-1\n");
    EXPECT_EQ(EDLEntry(27).describe(), "EDLEntry: , index=-1\n");
    EDLEntry plain(kEDLNone);
    EXPECT_TRUE(plain.newEdit);
    EXPECT_EQ(plain.index, -1);
    EXPECT_EQ(plain.a, 0);
    EXPECT_EQ(plain.b, -1);
}

// Setting v0 from 0 to 5 and then to 6 files the inverses v0=0 and v0=5. Undo applies v0=5 and
// files v0=6 for redo; redo applies v0=6 and files v0=5 again, so the log holds four applies.
TEST(EDLWorker, UndoAndRedoOfSingleRecords)
{
    TestList list;
    list.postEntry(makeSet(0, 5));
    list.postEntry(makeSet(0, 6));
    post(list, kEDLUndo);
    list.settle();
    EXPECT_EQ(list.values[0], 5);
    EXPECT_EQ(describeList(list.undoHistory), Strings({"v0=0"}));
    EXPECT_EQ(describeList(list.redoHistory), Strings({"v0=6"}));
    post(list, kEDLRedo);
    list.settle();
    EXPECT_EQ(list.values[0], 6);
    EXPECT_EQ(list.log, Strings({"v0=5", "v0=6", "v0=5", "v0=6"}));
    EXPECT_TRUE(list.hasUndoStep());
    EXPECT_FALSE(list.hasRedoStep());
}

// postFromAudioThread takes the record out of the caller's pointer, which is null once the call
// returns true; the apply itself happens later on the worker.
TEST(EDLWorker, AudioThreadPostIsAppliedAndEmptiesTheCallersPointer)
{
    TestList list;
    EDLEntryPtr record = makeSet(1, 4);
    std::thread audio([&] { EXPECT_TRUE(list.postFromAudioThread(record)); });
    audio.join();
    EXPECT_EQ(record, nullptr);
    list.settle();
    EXPECT_EQ(list.log, Strings({"v1=4"}));
}

// kPostFollowUp posts a set record from inside applyEntry; settle must also wait for that second
// record, which logs v2=8.
TEST(EDLWorker, RecordsPostedWhileApplyingAreAppliedToo)
{
    TestList list;
    list.postEntry(std::make_unique<EDLEntry>(kPostFollowUp, true, 2, 8));
    list.settle();
    EXPECT_EQ(list.log, Strings({"v2=8"}));
}

// A hold taken while one is already held takes nothing, so the inner EDLHold's release leaves the
// outer hold in place; only the outer release clears isHeld.
TEST(EDLWorker, NestedHoldTakesNothing)
{
    TestList list;
    {
        EDLHold outer(list);
        EXPECT_TRUE(outer.tookHold());
        {
            EDLHold inner(list);
            EXPECT_FALSE(inner.tookHold());
        }
        EXPECT_TRUE(list.isHeld());
    }
    EXPECT_FALSE(list.isHeld());
}

// Undo and redo with empty histories, and a null record, apply nothing and file nothing.
TEST(EDLWorker, RequestsOnEmptyHistoriesDoNothing)
{
    TestList list;
    post(list, kEDLUndo);
    post(list, kEDLRedo);
    list.postEntry(nullptr);
    list.settle();
    EXPECT_TRUE(list.log.empty());
    EXPECT_TRUE(list.undoHistory.empty());
    EXPECT_TRUE(list.redoHistory.empty());
}

// The markers are filed as kind 3 (start) and kind 4 (end), around the inverses of X and Y in the
// order they were applied.
TEST(EDLWorker, GroupUndoAndRedoInExactOrder)
{
    TestList list;
    list.beginEditGroup();
    EXPECT_TRUE(list.editGroupOpen.load());
    list.postEntry(makeSet(1, 10));  // X
    list.postEntry(makeSet(2, 20));  // Y
    list.endEditGroup();
    EXPECT_FALSE(list.editGroupOpen.load());
    list.settle();
    EXPECT_EQ(describeList(list.undoHistory), Strings({"kind 3", "v1=0", "v2=0", "kind 4"}));

    post(list, kEDLUndo);
    list.settle();
    // Y's inverse first, then X's.
    EXPECT_EQ(list.log, Strings({"v1=10", "v2=20", "v2=0", "v1=0"}));
    EXPECT_TRUE(list.undoHistory.empty());
    // The group end, the two redo records, and the start on top.
    EXPECT_EQ(describeList(list.redoHistory), Strings({"kind 4", "v2=20", "v1=10", "kind 3"}));

    // Cleared so that only the redo's applies are checked; redo applies X and then Y, and the same
    // four undo records are filed again.
    list.log.clear();
    post(list, kEDLRedo);
    list.settle();
    EXPECT_EQ(list.log, Strings({"v1=10", "v2=20"}));
    EXPECT_EQ(describeList(list.undoHistory), Strings({"kind 3", "v1=0", "v2=0", "kind 4"}));
    EXPECT_TRUE(list.redoHistory.empty());
}

// With an end marker and no matching start, the undo step runs to the bottom of the history:
// v0=1's inverse is applied, and both records move to redo.
TEST(EDLWorker, UnmatchedGroupMarkersEndTheStepWithTheHistory)
{
    TestList list;
    list.postEntry(makeSet(0, 1));
    post(list, kEDLGroupEnd);  // an end without a start
    post(list, kEDLUndo);
    list.settle();
    EXPECT_EQ(list.values[0], 0);
    EXPECT_TRUE(list.undoHistory.empty());
    EXPECT_EQ(describeList(list.redoHistory), Strings({"kind 4", "v0=1"}));

    // The end marker becomes a start and is swapped to the far end, so the redo side has a start
    // with no end; redo still runs to the end of the history and sets v0 back to 1.
    list.redoHistory.front()->kind = kEDLGroupStart;  // now a start without an end on the redo side
    std::swap(list.redoHistory.front(), list.redoHistory.back());
    post(list, kEDLRedo);
    list.settle();
    EXPECT_EQ(list.values[0], 1);
    EXPECT_EQ(describeList(list.undoHistory), Strings({"kind 3", "v0=0"}));
}

// kEDLNone and the unknown kind 999 fall through to the base applyEntry; they file no undo record,
// and the live count comes back to where it began, so each record was deleted.
TEST(EDLWorker, RecordsNobodyHandlesAreFreedAfterTheirTurn)
{
    const int liveBefore = CountedEntry::live.load();
    TestList list;
    list.postEntry(std::make_unique<CountedEntry>(kEDLNone));
    list.postEntry(std::make_unique<CountedEntry>(999));
    list.settle();
    EXPECT_TRUE(list.undoHistory.empty());
    EXPECT_EQ(CountedEntry::live.load(), liveBefore);
}

// A second begin or end in the same state is ignored, and a group with no records leaves no undo
// step.
TEST(EDLWorker, EmptyEditGroupLeavesNothing)
{
    TestList list;
    list.beginEditGroup();
    list.beginEditGroup();  // already open: posts nothing
    list.endEditGroup();
    list.endEditGroup();  // already closed: posts nothing
    list.settle();
    EXPECT_TRUE(list.undoHistory.empty());
}

// Each case first leaves exactly one redo step, then posts one thing. Only a record with newEdit
// true empties redo and calls clearParameterRedo once; group markers and a record that is not a
// new edit keep it.
TEST(EDLWorker, NewEditsClearRedo)
{
    struct Case {
        const char* name;
        void (*post)(TestList&);
        bool clearsRedo;
    };
    const Case cases[] = {
        {"new edit", [](TestList& l) { l.postEntry(makeSet(3, 1)); }, true},
        {"not a new edit", [](TestList& l) { l.postEntry(makeSet(3, 1, false)); }, false},
        {"group start", [](TestList& l) { l.beginEditGroup(); }, false},
        {"group end", [](TestList& l) { l.endEditGroup(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestList list;
        list.beginEditGroup();  // so that endEditGroup posts
        list.postEntry(makeSet(0, 1, false));
        post(list, kEDLUndo);
        list.settle();
        ASSERT_EQ(list.redoHistory.size(), 1u);
        const int clearsBefore = list.parameterRedoClears;
        c.post(list);
        list.settle();
        EXPECT_EQ(list.redoHistory.empty(), c.clearsRedo);
        EXPECT_EQ(list.parameterRedoClears - clearsBefore, c.clearsRedo ? 1 : 0);
    }
}

// A list whose model is its values: an edit group that ends on the values
// it began with leaves no undo step and keeps the redo history. The value
// each slot had first is in the oldest undo record that sets it.
class ComparedList : public TestList {
protected:
    // emplace keeps the first record seen for each index, so each slot is compared with the
    // earliest record in filed. Any record that is not a set returns false, so the group is kept.
    // Example: moves 7, 9, 0 file v0=0 first, values[0] ends at 0, so the result is true.
    bool undoChangesNothing(const std::vector<const EDLEntry*>& filed) override
    {
        std::map<int32_t, int32_t> first;
        for (const EDLEntry* entry : filed) {
            if (entry->kind != kSetValue) return false;
            first.emplace(entry->index, entry->a);
        }
        for (const auto& [index, value] : first)
            if (values.at(size_t(index)) != value) return false;
        return true;
    }
};

// Each case starts with v0 at 0 and one redo step to 5. "There and back" and "nothing at all"
// leave nothing, so redo survives and restores 5. "Somewhere else" files start, two inverses and
// end (four records) and clears redo. The parameter record makes undoChangesNothing false, so even
// a return to 0 keeps five records.
TEST(EDLWorker, AGroupThatEndsWhereItBeganLeavesNothing)
{
    struct Case {
        const char* name;
        std::vector<int32_t> moves;  // values of v0 within the group
        bool parameterGesture;
        size_t undoSteps, redoSteps;
    };
    const Case cases[] = {
        {"there and back", {7, 9, 0}, false, 0, 1},
        {"nothing at all", {}, false, 0, 1},
        {"somewhere else", {7, 9}, false, 4, 0},
        {"with a parameter gesture", {7, 0}, true, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComparedList list;
        list.postEntry(makeSet(0, 5));
        post(list, kEDLUndo);  // v0 back at 0, one redo step
        list.settle();
        const int clearsBefore = list.parameterRedoClears;
        list.beginEditGroup();
        if (c.parameterGesture) list.postEntry(std::make_unique<EDLEntry>(kEDLParamChange, true, 2));
        for (int32_t v : c.moves) list.postEntry(makeSet(0, v));
        list.endEditGroup();
        list.settle();
        EXPECT_EQ(list.undoHistory.size(), c.undoSteps);
        EXPECT_EQ(list.redoHistory.size(), c.redoSteps);
        EXPECT_EQ(list.parameterRedoClears - clearsBefore, c.redoSteps ? 0 : 1);
        post(list, kEDLRedo);
        list.settle();
        // When redo survived it sets v0 to 5; otherwise redo is empty, and v0 keeps the group's
        // last move, or 0 when there was no move.
        EXPECT_EQ(list.values[0], c.redoSteps ? 5 : c.moves.empty() ? 0 : c.moves.back());
    }
}

TEST(EDLWorker, GroupAppliesChildrenAndLeavesOneReversedInverse)
{
    TestList list;
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(makeSet(0, 1));  // A
    group->children.push_back(makeSet(1, 2));  // B
    group->children.push_back(makeSet(2, 3));  // C
    // Queued together, so that one drain finds Z pending behind the group.
    list.setHold(true, nullptr);
    list.postEntry(std::move(group));
    list.postEntry(makeSet(5, 9));  // Z, after the group
    list.setHold(false, nullptr);
    list.settle();
    EXPECT_EQ(list.log, Strings({"v0=1", "v1=2", "v2=3", "v5=9"}));
    // While B is applied the next child C is pending; during C the record after the group.
    EXPECT_EQ(list.peeked, Strings({"v1=2", "v2=3", "v5=9", "none"}));
    // The group leaves one EDLGroupUndoEntry holding the children's inverses in apply order, and Z
    // leaves one record of its own.
    ASSERT_EQ(list.undoHistory.size(), 2u);
    auto* inverse = dynamic_cast<EDLGroupUndoEntry*>(list.undoHistory.front().get());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->kind, kEDLGroupUndo);
    EXPECT_TRUE(inverse->newEdit);
    EXPECT_EQ(describeList(inverse->children), Strings({"v0=0", "v1=0", "v2=0"}));

    post(list, kEDLUndo);  // Z
    post(list, kEDLUndo);  // the group
    list.settle();
    list.log.clear();
    list.peeked.clear();
    // Applying the redo group (the inverse of the inverse) gives A, B, C again.
    post(list, kEDLRedo);
    list.settle();
    EXPECT_EQ(list.log, Strings({"v0=1", "v1=2", "v2=3"}));
    EXPECT_EQ(list.undoHistory.back()->kind, kEDLGroupUndo);
}

// Undo of the group applies C's inverse first, then B's and A's, and files one group record on
// redo.
TEST(EDLWorker, UndoOfAGroupAppliesInversesLastToFirst)
{
    TestList list;
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(makeSet(0, 1));
    group->children.push_back(makeSet(1, 2));
    group->children.push_back(makeSet(2, 3));
    list.postEntry(std::move(group));
    post(list, kEDLUndo);
    list.settle();
    EXPECT_EQ(list.log, Strings({"v0=1", "v1=2", "v2=3", "v2=0", "v1=0", "v0=0"}));
    ASSERT_EQ(list.redoHistory.size(), 1u);
    EXPECT_EQ(list.redoHistory.back()->kind, kEDLGroupUndo);
}

// An empty EDLGroupEntry, an empty EDLGroupUndoEntry and a plain record of kind kEDLGroup each
// file nothing.
TEST(EDLWorker, ChildlessOrPlainGroupsLeaveNothing)
{
    TestList list;
    list.postEntry(std::make_unique<EDLGroupEntry>());
    list.postEntry(std::make_unique<EDLGroupUndoEntry>());
    post(list, kEDLGroup);  // a plain record of kind 6: no children
    list.settle();
    EXPECT_TRUE(list.undoHistory.empty());
}

// When applyEntry is called directly, the group's inverse goes into the list passed in, not into
// undoHistory.
TEST(EDLWorker, GroupAppliedDirectlyGoesToTheCallersList)
{
    TestList list;
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(makeSet(4, 7));
    EDLEntryPtr entry = std::move(group);
    EDLEntryList scratch;
    list.applyEntry(entry, scratch);
    EXPECT_EQ(list.values[4], 7);
    ASSERT_EQ(scratch.size(), 1u);
    EXPECT_TRUE(list.undoHistory.empty());
}

// While held, posted records wait in the queue: none applies, peekNextEntry shows none, and
// waitForIdle with no wait reports false because records remain. After the release they apply in
// order.
TEST(EDLWorker, HeldRecordsWaitAndApplyOnRelease)
{
    TestList list;
    list.setHold(true, nullptr);
    EXPECT_TRUE(list.isHeld());
    list.postEntry(makeSet(0, 1));
    list.postEntry(makeSet(0, 2));
    EXPECT_EQ(list.applied.load(), 0);
    EXPECT_FALSE(list.isApplying());
    EXPECT_FALSE(list.peekNextEntry());
    EXPECT_FALSE(list.waitForIdle(0ms));
    list.setHold(false, nullptr);
    list.waitUntilIdle();
    EXPECT_EQ(list.log, Strings({"v0=1", "v0=2"}));
}

// A drain that finds the queue empty, or that finds the hold set, must leave isApplying false; the
// held record applies only after the release.
TEST(EDLWorker, ApplyingIsClearAfterADrainThatFoundNothing)
{
    TestList list;
    list.drainNow();
    EXPECT_FALSE(list.isApplying());
    list.setHold(true, nullptr);
    list.postEntry(makeSet(0, 1));
    list.drainNow();  // gives way to the holder
    EXPECT_FALSE(list.isApplying());
    EXPECT_EQ(list.applied.load(), 0);
    list.setHold(false, nullptr);
    list.settle();
    EXPECT_EQ(list.applied.load(), 1);
}

// One thread posts sets of v0 nonstop while another, 10000 times, takes the hold, waits until no
// drain applies, and applies a set of v1 directly. inApply counts the applies running at once, so
// overlaps stays 0 only if no direct apply ran during a drain.
TEST(EDLWorker, HoldStressDirectAppliesNeverOverlapADrain)
{
    TestList list;
    list.keepLog = false;
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        while (!done.load()) {
            list.postEntry(makeSet(0, posted.fetch_add(1)));
            if (posted.load() % 64 == 0) std::this_thread::yield();
        }
    });
    std::thread holder([&] {
        std::mutex holdMutex;
        for (int cycle = 0; cycle < 10000; ++cycle) {
            EDLEntryPtr direct = makeSet(1, cycle);
            EDLEntryList scratch;
            if (cycle % 2 == 0) {
                EDLHold hold(list);
                ASSERT_TRUE(hold.tookHold());
                hold.waitForExclusive();
                list.applyEntry(direct, scratch);
                continue;
            }
            // The same steps by hand, with the waiter on the heap: a notification
            // after it was unregistered would touch freed memory.
            auto waiter = std::make_unique<std::condition_variable>();
            {
                // Registers the waiter with the hold so that the end of a drain can notify it; the
                // loop stops once nothing applies or 10 ms have passed.
                std::unique_lock<std::mutex> lock(holdMutex);
                list.setHold(true, waiter.get());
                const auto deadline = std::chrono::steady_clock::now() + 10ms;
                while (list.isApplying() && waiter->wait_until(lock, deadline) != std::cv_status::timeout) {}
            }
            // Unregisters the waiter before it is freed. waitWhileApplying then covers a drain
            // still running after the timed wait ran out.
            list.setHold(true, nullptr);
            waiter.reset();
            list.waitWhileApplying();
            list.applyEntry(direct, scratch);
            list.setHold(false, nullptr);
        }
    });
    holder.join();
    done.store(true);
    poster.join();
    list.settle();
    EXPECT_EQ(list.overlaps.load(), 0);
    // The last cycle set v1 to 9999, and every posted record and every direct apply counts once in
    // applied.
    EXPECT_EQ(list.values[1], 9999);
    EXPECT_EQ(list.applied.load(), posted.load() + 10000);
    EXPECT_EQ(list.values[0], posted.load() - 1);  // one poster: applied in order
}

// The worker adds one thread. Destroying the list with up to 1000 records still queued ends that
// thread and deletes every record not yet applied.
TEST(EDLWorker, TeardownWithQueuedRecordsFreesThemAndLeavesNoThread)
{
    const int threadsBefore = threadCount();
    const int liveBefore = CountedEntry::live.load();
    auto list = std::make_unique<TestList>();
    EXPECT_EQ(threadCount(), threadsBefore + 1);
    for (int i = 0; i < 1000; ++i) list->postEntry(makeSet(0, i));
    list.reset();
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(CountedEntry::live.load(), liveBefore);
}

// First loop: stopping while the hold is set means none of the queued records applies after the
// release. Second loop: stopping while the worker drains lets at most the record already under way
// reach applyEntry.
TEST(EDLWorker, NoRecordStartsAfterTheDestructorBegan)
{
    for (int round = 0; round < 20; ++round) {
        TestList list;
        // Records queued while held; the destructor begins while they wait.
        list.setHold(true, nullptr);
        for (int i = 0; i < 1000; ++i) list.postEntry(makeSet(0, i));
        list.stopWorker();
        list.setHold(false, nullptr);
        EXPECT_EQ(list.applied.load(), 0);
    }
    for (int round = 0; round < 20; ++round) {
        auto list = std::make_unique<TestList>();
        for (int i = 0; i < 1000; ++i) list->postEntry(makeSet(0, i));
        list->stopWorker();
        // Only the record whose turn had begun reaches the effect after the stop.
        EXPECT_LE(list->callsAfterStop.load(), 1);
    }
}

// A second stopWorker is harmless. A record posted after the stop is not applied, and waitForIdle
// reports idle at once. The record is still deleted by the end of the scope.
TEST(EDLWorker, StopTwiceAndPostAfterStop)
{
    const int liveBefore = CountedEntry::live.load();
    {
        TestList list;
        list.stopWorker();
        list.stopWorker();
        EXPECT_FALSE(list.isRunning());
        list.postEntry(makeSet(0, 1));
        EXPECT_TRUE(list.waitForIdle(0ms));
        EXPECT_EQ(list.applied.load(), 0);
    }
    EXPECT_EQ(CountedEntry::live.load(), liveBefore);
}

namespace {

// A product whose constructor posts a record and waits until the worker has
// applied it, as a state load during construction does.
class StartupList : public EDLRecorder<EDLWorker> {
public:
    ~StartupList() override { beginDestruction(); }
    // mutex is held from before the post until wait releases it, and the done record takes the
    // same mutex before setting done. So the notification cannot fall between the post and the
    // wait, and the worker applies records while the product is still being built.
    StartupList()
    {
        std::unique_lock<std::mutex> lock(mutex);
        postEntry(std::make_unique<SignalDoneEntry>(&done, &mutex, &signal));
        signal.wait(lock, [this] { return done; });  // the test's time limit catches a deadlock
        completed = done;
    }
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
    bool completed = false;
};

}  // namespace

TEST(EDLWorker, ConstructorMayWaitForItsOwnRecord)
{
    StartupList list;
    EXPECT_TRUE(list.completed);
}
