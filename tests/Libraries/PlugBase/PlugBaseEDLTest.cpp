// The edit list joined to the effect base: parameter gestures as "param
// change" records, the parameter redo stack, the editor hand-over and the
// base block processing.

#include "Libraries/PlugBase/PlugBaseEDL.h"
#include "Libraries/PlugBase/EDLTestEffect.h"
#include "Platform/vst2/AEffEditor.h"

#include <gtest/gtest.h>

#include <thread>

using Strings = std::vector<std::string>;

namespace {

// Four plain 0..1 parameters, each with default 0, which is where each undo in these cases
// returns.
constexpr int32_t kNumParams = 4;

PlugParameter testTable[kNumParams] = {
    {"P0", "", 0.0f, 0.0f, 1.0f, 0, 0.0f, 0},
    {"P1", "", 0.0f, 0.0f, 1.0f, 0, 0.0f, 0},
    {"P2", "", 0.0f, 0.0f, 1.0f, 0, 0.0f, 0},
    {"P3", "", 0.0f, 0.0f, 1.0f, 0, 0.0f, 0},
};

// One program, four parameters and no A/B slots, in the same argument order as the JSON test
// effect.
class TestEffect final : public EDLRecorder<PlugBaseEDL> {
public:
    TestEffect() : EDLRecorder<PlugBaseEDL>(nullptr, 1, kNumParams, 0x54657374, testTable, 0) {}
    // Runs in the most-derived destructor, so it happens before the members and base parts are
    // destroyed.
    ~TestEffect() override { beginDestruction(); }

    // Records how many records had been applied when the block reached this override, for the
    // block-processing case.
    void processAudio(float**, float**, int32_t, double) override { appliedAtBlock = applied.load(); }
    void processAudioDouble(double**, double**, int32_t, double) override { appliedAtBlock = applied.load(); }

    // One host gesture that ends at value.
    void gesture(int32_t index, float value)
    {
        beginEdit(index);
        setParameter(index, value);
        endEdit(index);
    }
    void request(int32_t kind) { postEntry(std::make_unique<EDLEntry>(kind, false)); }

    // Stays -1 until a block has reached processAudio.
    int appliedAtBlock = -1;
};

// Opens itself at construction, so the effect finds an open editor when records are relayed to it.
class OpenEditor : public AEffEditor {
public:
    OpenEditor() { open(this); }
};

// Renders each record as kind/index, e.g. a parameter change on parameter 1 as "5/1" and a grouped
// one as "5/-1".
Strings kinds(const EDLEntryList& list)
{
    Strings texts;
    for (const auto& entry : list) texts.push_back(std::to_string(entry->kind) + "/" + std::to_string(entry->index));
    return texts;
}

}  // namespace

TEST(PlugBaseEDL, ChangingGestureIsOneUndoableRecord)
{
    TestEffect effect;
    // Parameter 1 moves from 0 to 0.5 in one begin/set/end gesture, which must give exactly one
    // kind-5 record for index 1.
    effect.gesture(1, 0.5f);
    effect.settle();
    EXPECT_EQ(kinds(effect.undoHistory), Strings({"5/1"}));
    EXPECT_TRUE(effect.canUndo());

    // Undo restores the value from before the gesture and moves the record to the redo history.
    effect.request(kEDLUndo);
    effect.settle();
    EXPECT_FLOAT_EQ(effect.getParameter(1), 0.0f);
    EXPECT_TRUE(effect.undoHistory.empty());
    EXPECT_EQ(kinds(effect.redoHistory), Strings({"5/1"}));
    EXPECT_FALSE(effect.canUndo());
    EXPECT_TRUE(effect.canRedo());

    // Redo reapplies 0.5 and moves the same record back to the undo history.
    effect.request(kEDLRedo);
    effect.settle();
    EXPECT_FLOAT_EQ(effect.getParameter(1), 0.5f);
    EXPECT_EQ(kinds(effect.undoHistory), Strings({"5/1"}));
    EXPECT_TRUE(effect.redoHistory.empty());
}

TEST(PlugBaseEDL, UnchangedGesturePostsNothing)
{
    TestEffect effect;
    // Parameter 2 is already 0, so this gesture changes nothing and no record or stack entry may
    // appear.
    effect.gesture(2, 0.0f);
    effect.settle();
    EXPECT_TRUE(effect.undoHistory.empty());
    EXPECT_TRUE(effect.undoEntries().empty());
}

TEST(PlugBaseEDL, GestureGroupIsOneRecordAndOneUndo)
{
    TestEffect effect;
    // Three gestures inside one group collapse to one record with index -1, undone and redone as a
    // whole.
    effect.beginUndoGroup();
    effect.gesture(0, 0.25f);
    effect.gesture(1, 0.5f);
    effect.gesture(2, 0.75f);
    effect.endUndoGroup();
    effect.settle();
    EXPECT_EQ(kinds(effect.undoHistory), Strings({"5/-1"}));

    effect.request(kEDLUndo);
    effect.settle();
    for (int32_t index : {0, 1, 2}) EXPECT_FLOAT_EQ(effect.getParameter(index), 0.0f) << index;
    EXPECT_EQ(kinds(effect.redoHistory), Strings({"5/-1"}));

    effect.request(kEDLRedo);
    effect.settle();
    EXPECT_FLOAT_EQ(effect.getParameter(0), 0.25f);
    EXPECT_FLOAT_EQ(effect.getParameter(2), 0.75f);
}

TEST(PlugBaseEDL, EmptyGestureGroupLeavesNothing)
{
    TestEffect effect;
    effect.beginUndoGroup();
    // The group's only gesture leaves its value unchanged, so closing the group posts nothing.
    effect.gesture(0, 0.0f);
    effect.endUndoGroup();
    effect.settle();
    EXPECT_TRUE(effect.undoHistory.empty());
    EXPECT_TRUE(effect.undoEntries().empty());
}

TEST(PlugBaseEDL, SuppressedGesturesLeaveNoHistory)
{
    TestEffect effect;
    // With suppression on, values still change, as parameter 3 at 1.0 shows, but nothing reaches
    // the histories or stacks.
    effect.suppressParameterUndo.store(true);
    effect.gesture(1, 0.5f);
    effect.gesture(3, 1.0f);
    effect.settle();
    EXPECT_TRUE(effect.undoHistory.empty());
    EXPECT_TRUE(effect.undoEntries().empty());
    EXPECT_FLOAT_EQ(effect.getParameter(3), 1.0f);
}

TEST(PlugBaseEDL, NewEditsClearRecordAndParameterRedo)
{
    struct Case {
        const char* name;
        void (*post)(TestEffect&);
        bool clearsRedo;
    };
    // Only the first and third cases are expected to drop the pending redo; empty edit-group
    // markers leave it.
    const Case cases[] = {
        {"new edit record", [](TestEffect& e) { e.postEntry(makeSet(0, 1)); }, true},
        {"edit group markers",
         [](TestEffect& e) {
             e.beginEditGroup();
             e.endEditGroup();
         },
         false},
        {"changing gesture", [](TestEffect& e) { e.gesture(2, 0.5f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEffect effect;
        // Each case starts from one undone gesture, so exactly one redo record exists before the
        // case posts its own edit.
        effect.gesture(1, 0.5f);
        effect.request(kEDLUndo);
        effect.settle();
        ASSERT_EQ(effect.redoHistory.size(), 1u);
        ASSERT_FALSE(effect.redoEntries().empty());
        c.post(effect);
        effect.settle();
        EXPECT_EQ(effect.redoHistory.empty(), c.clearsRedo);
        EXPECT_EQ(effect.redoEntries().empty(), c.clearsRedo);
    }
}

TEST(PlugBaseEDL, ClearUndoHistoryEmptiesStacksAndHistories)
{
    TestEffect effect;
    // Two gestures and one undo leave one record on each stack, so the clear must empty both.
    effect.gesture(1, 0.5f);
    effect.gesture(2, 0.5f);
    effect.request(kEDLUndo);
    effect.settle();
    effect.clearUndoHistory();
    EXPECT_FALSE(effect.canUndo());
    EXPECT_FALSE(effect.canRedo());
    EXPECT_TRUE(effect.undoEntries().empty());
    EXPECT_TRUE(effect.redoEntries().empty());
}

TEST(PlugBaseEDL, EditorHandOverNeedsAnOpenEditor)
{
    TestEffect effect;
    EDLEntryPtr record = std::make_unique<EDLEntry>(kEDLNone);
    // With no editor set, the record is left in the caller's pointer.
    effect.postToEditor(record);
    EXPECT_TRUE(record);  // no editor: it stays with the caller

    effect.setEditor(new OpenEditor);
    // Once an editor is open, relaying moves the record out of the caller's pointer into
    // editorQueue.
    effect.relayToEditor(record);
    EXPECT_FALSE(record);
    EDLEntryPtr received;
    ASSERT_TRUE(effect.editorQueue.try_dequeue(received));
    EXPECT_EQ(received->kind, kEDLNone);
}

TEST(PlugBaseEDL, BaseBlockProcessingAppliesQueuedRecordsFirst)
{
    TestEffect effect;
    // If processFloat applies queued records before calling processAudio, the first block sees one
    // applied record and the second sees two.
    effect.postEntry(makeSet(0, 3));
    effect.processFloat(nullptr, nullptr, 0, 0.0);
    EXPECT_EQ(effect.appliedAtBlock, 1);
    effect.postEntry(makeSet(0, 4));
    effect.processDouble(nullptr, nullptr, 0, 0.0);
    EXPECT_EQ(effect.appliedAtBlock, 2);
    // The later set record wins, so value 0 ends at 4.
    EXPECT_EQ(effect.values[0], 4);
}

namespace {

// The product shape of a state load during construction: the constructor
// posts a record and waits until the worker has applied it.
class StartupEffect final : public EDLRecorder<PlugBaseEDL> {
public:
    StartupEffect() : EDLRecorder<PlugBaseEDL>(nullptr, 1, kNumParams, 0x54657374, testTable, 0)
    {
        // The predicate form of wait returns at once if done is already true, so a record applied
        // before the wait starts is not missed.
        std::unique_lock<std::mutex> lock(mutex);
        postEntry(std::make_unique<SignalDoneEntry>(&done, &mutex, &signal));
        signal.wait(lock, [this] { return done; });  // the test's time limit catches a deadlock
        completed = done;
    }
    ~StartupEffect() override { beginDestruction(); }
    void processAudio(float**, float**, int32_t, double) override {}
    void processAudioDouble(double**, double**, int32_t, double) override {}

    // These members are constructed before the constructor body runs, so the body can lock, post
    // and wait on them.
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
    bool completed = false;
};

}  // namespace

TEST(PlugBaseEDL, ConstructorMayWaitForItsOwnRecord)
{
    StartupEffect effect;
    EXPECT_TRUE(effect.completed);
}

TEST(PlugBaseEDL, DeletingTheEffectWithQueuedRecordsFreesThem)
{
    // The counts are taken first; after deleting an effect with 1000 records still queued, both
    // must return to these values.
    const int threadsBefore = threadCount();
    const int liveBefore = CountedEntry::live.load();
    auto effect = std::make_unique<TestEffect>();
    for (int i = 0; i < 1000; ++i) effect->postEntry(makeSet(0, i));
    effect.reset();
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(CountedEntry::live.load(), liveBefore);
}

TEST(PlugBaseEDL, GesturesRaceUndoAndRedoSafely)
{
    TestEffect effect;
    std::thread requests([&] {
        // Two undo requests for every redo, posted from another thread while gestures are being
        // made.
        for (int i = 0; i < 500; ++i) effect.request(i % 3 == 2 ? kEDLRedo : kEDLUndo);
    });
    for (int i = 0; i < 500; ++i) {
        // Groups open at i % 10 == 0 and close at i % 10 == 9, so the 500 gestures form 50 groups
        // of ten.
        if (i % 10 == 0) effect.beginUndoGroup();
        // Cycles through parameters 0 to 3 with values 0/7 to 6/7.
        effect.gesture(i % kNumParams, static_cast<float>(i % 7) / 7.0f);
        if (i % 10 == 9) effect.endUndoGroup();
    }
    requests.join();
    effect.settle();
    // The histories stay usable: everything can still be undone.
    while (effect.canUndo()) {
        effect.request(kEDLUndo);
        effect.settle();
    }
    EXPECT_FALSE(effect.canUndo());
}
