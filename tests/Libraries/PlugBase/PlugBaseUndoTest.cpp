// The parameter undo stack: gestures, groups, undo and redo.
#include <gtest/gtest.h>

#include "PlugBaseTestEffect.h"

// Lets gtest print an UndoEntry as "{index, value}", so a failed comparison of entry vectors shows
// each entry.
void PrintTo(const UndoEntry& entry, std::ostream* out) { *out << "{" << entry.index << ", " << entry.value << "}"; }

namespace {

class PlugBaseUndo : public ::testing::Test {
protected:
    // The constructor body runs after every member is initialised, so editor already holds its new
    // RecordingEditor when setEditor gets it. host is declared before effect, so its address is
    // valid when effect is built.
    PlugBaseUndo() : effect(1, 0, &host) { effect.setEditor(editor); }

    TestHost host;
    TestEffect effect;
    RecordingEditor* editor = new RecordingEditor;  // owned by the effect
};

TEST_F(PlugBaseUndo, GroupUndoesAndRedoesAsOneStep)
{
    const float a = effect.getParameter(kMode);
    const float b = effect.getParameter(kGain);
    effect.beginUndoGroup();
    effect.setValueWithGesture(kMode, false, 0.8f);
    effect.setValueWithGesture(kGain, false, 0.75f);
    effect.endUndoGroup();
    // Inside a group the undo stack holds the old values a and b in gesture order, between begin
    // and end markers whose value is 0.
    EXPECT_EQ(effect.undoEntries(),
              (std::vector<UndoEntry>{{kUndoGroupBegin, 0}, {kMode, a}, {kGain, b}, {kUndoGroupEnd, 0}}));

    effect.undo();
    EXPECT_FLOAT_EQ(effect.getParameter(kMode), a);
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), b);
    EXPECT_FALSE(effect.canUndo());
    // After the undo, the redo stack holds the same group in reverse order, now carrying the new
    // values 0.75 and 0.8 that a redo puts back.
    EXPECT_EQ(effect.redoEntries(),
              (std::vector<UndoEntry>{{kUndoGroupEnd, 0}, {kGain, 0.75f}, {kMode, 0.8f}, {kUndoGroupBegin, 0}}));

    effect.redo();
    EXPECT_FLOAT_EQ(effect.getParameter(kMode), 0.8f);
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.75f);
    EXPECT_FALSE(effect.canRedo());
    // Redo moves all four entries back, so the group can be undone again as one step.
    EXPECT_EQ(effect.undoEntries().size(), 4u);
}

TEST_F(PlugBaseUndo, UnchangedGestureLeavesNothingAndKeepsRedo)
{
    effect.setValueWithGesture(kGain, false, 0.75f);
    effect.undo();
    ASSERT_TRUE(effect.canRedo());
    // Setting kMix to the value it already has changes nothing, so it adds no undo entry and
    // leaves the redo stack alone.
    effect.setValueWithGesture(kMix, false, effect.getParameter(kMix));
    EXPECT_FALSE(effect.canUndo());
    EXPECT_TRUE(effect.canRedo());
    // A gesture that changes a value clears the redo stack.
    effect.setValueWithGesture(kMix, false, 0.9f);
    EXPECT_FALSE(effect.canRedo());
}

TEST_F(PlugBaseUndo, NoUndoGestureOnlyTellsTheHost)
{
    host.calls.clear();
    // A true second argument skips the undo stack. The host is still told of the change with
    // exactly one begin, one automate and one end call.
    effect.setValueWithGesture(kGain, true, 0.75f);
    EXPECT_FALSE(effect.canUndo());
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.75f);
    EXPECT_EQ(host.callsOf(audioMasterBeginEdit).size(), 1u);
    EXPECT_EQ(host.callsOf(audioMasterAutomate).size(), 1u);
    EXPECT_EQ(host.callsOf(audioMasterEndEdit).size(), 1u);
}

TEST_F(PlugBaseUndo, EmptyGroupLeavesTheStackAsItWas)
{
    effect.setValueWithGesture(kGain, false, 0.75f);
    const auto before = effect.undoEntries();
    effect.beginUndoGroup();
    effect.endUndoGroup();
    // A group with no gestures in it leaves no markers behind.
    EXPECT_EQ(effect.undoEntries(), before);
}

TEST_F(PlugBaseUndo, EditorNoticesPassZeroOnUndoAndOneOnRedo)
{
    effect.setValueWithGesture(kGain, false, 0.75f);
    // A begin and end edit pair on kUndoEditorNotice records an entry. Undoing or redoing it only
    // sends the editor that index with 0 or 1, and leaves every parameter as it is.
    effect.beginEdit(static_cast<int32_t>(kUndoEditorNotice));
    effect.endEdit(static_cast<int32_t>(kUndoEditorNotice));
    editor->shown.clear();

    effect.undo();
    ASSERT_EQ(editor->shown.size(), 1u);
    EXPECT_EQ(editor->shown[0].index, kUndoEditorNotice);
    EXPECT_EQ(editor->shown[0].value, 0.0f);
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.75f);  // nothing else undone

    effect.redo();
    ASSERT_EQ(editor->shown.size(), 2u);
    EXPECT_EQ(editor->shown[1].index, kUndoEditorNotice);
    EXPECT_EQ(editor->shown[1].value, 1.0f);
}

TEST_F(PlugBaseUndo, PlainValueGroupedIsOneStep)
{
    // One grouped plain-value set makes three entries. One undo reverts all three, returning kMode
    // to plain 2.
    effect.setPlainValueGrouped(kMode, 4.0f, false);
    EXPECT_FLOAT_EQ(effect.getPlain(kMode), 4.0f);
    EXPECT_EQ(effect.undoEntries().size(), 3u);
    effect.undo();
    EXPECT_FLOAT_EQ(effect.getPlain(kMode), 2.0f);
    effect.clearUndoHistory();
    EXPECT_FALSE(effect.canUndo());
    EXPECT_FALSE(effect.canRedo());
    // Undo on an empty history must do nothing.
    effect.undo();  // empty: nothing happens
}

}  // namespace
