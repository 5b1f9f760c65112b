// PlugBase: the parameter undo stack. Host and editor gestures (begin-edit,
// end-edit) record the value a parameter had when the gesture began; undo and
// redo move whole steps (an entry, or a group between -1000 and -1001)
// between the two stacks and apply their values.
#include "Libraries/PlugBase/PlugBase.h"

namespace {

bool isEditorNotice(int64_t index) { return index == kUndoEditorNotice || index == kUndoEditorNoticePresetLoad; }

}  // namespace

float PlugBase::gestureValue(int64_t index)
{
    if (!isValidIndex(index)) return 0.0f;
    const auto parameter = static_cast<int32_t>(index);
    if (index == abSwitchParameter.load()) return toNormalised(parameter, static_cast<float>(getCurrentABSlot()));
    return getNormalised(parameter);
}

void PlugBase::pushUndoEntry(int64_t index, float value)
{
    std::lock_guard lock(undoStackMutex);
    undoStack.push_back({index, value});
}

bool PlugBase::dropUnchangedGesture(int64_t index)
{
    std::lock_guard lock(undoStackMutex);
    for (auto entry = undoStack.rbegin(); entry != undoStack.rend(); ++entry) {
        if (entry->index != index) continue;
        if (entry->value != gestureValue(index)) return false;
        undoStack.erase(std::next(entry).base());
        return true;
    }
    return false;
}

bool PlugBase::dropEmptyGroupBegin()
{
    std::lock_guard lock(undoStackMutex);
    if (undoStack.empty() || undoStack.back().index != kUndoGroupBegin) return false;
    undoStack.pop_back();
    return true;
}

void PlugBase::clearRedoStack()
{
    std::lock_guard lock(undoStackMutex);
    redoStack.clear();
}

bool PlugBase::beginEdit(int32_t index)
{
    if (isEditorNotice(index))
        pushUndoEntry(index, 0.0f);
    else if (isValidIndex(index))
        pushUndoEntry(index, gestureValue(index));
    return AudioEffectX::beginEdit(index);
}

bool PlugBase::endEdit(int32_t index)
{
    if (isEditorNotice(index)) {
        clearRedoStack();
    } else if (isValidIndex(index)) {
        std::lock_guard lock(undoStackMutex);
        if (!dropUnchangedGesture(index) && !undoRedoActive) redoStack.clear();
    }
    parametersChanged(true);
    return AudioEffectX::endEdit(index);
}

// On the audio thread (a value coupled to one the host automates) only the
// host is told, as with noUndo: the undo stack's lock and memory are not to
// be taken there.
void PlugBase::setValueWithGesture(int32_t index, bool noUndo, float normalised)
{
    if (noUndo || onAudioThread()) {
        automate(index, normalised);
        return;
    }
    beginEdit(index);
    setParameterAutomated(index, normalised);
    endEdit(index);
}

void PlugBase::setValueWithGestureGrouped(int32_t index, bool noUndo, float normalised)
{
    beginUndoGroup();
    setValueWithGesture(index, noUndo, normalised);
    endUndoGroup();
}

void PlugBase::setPlainValue(int32_t index, float plain, bool noUndo)
{
    setValueWithGesture(index, noUndo, toNormalised(index, plain));
}

void PlugBase::setPlainValueGrouped(int32_t index, float plain, bool noUndo)
{
    beginUndoGroup();
    setPlainValue(index, plain, noUndo);
    endUndoGroup();
}

void PlugBase::beginUndoGroup() { pushUndoEntry(kUndoGroupBegin, 0.0f); }

void PlugBase::endUndoGroup()
{
    std::lock_guard lock(undoStackMutex);
    if (!dropEmptyGroupBegin()) undoStack.push_back({kUndoGroupEnd, 0.0f});
}

void PlugBase::undo() { undoRedo(false); }

void PlugBase::redo() { undoRedo(true); }

bool PlugBase::canUndo()
{
    std::lock_guard lock(undoStackMutex);
    return !undoStack.empty();
}

bool PlugBase::canRedo()
{
    std::lock_guard lock(undoStackMutex);
    return !redoStack.empty();
}

void PlugBase::clearUndoHistory()
{
    std::lock_guard lock(undoStackMutex);
    undoStack.clear();
    redoStack.clear();
}

std::vector<UndoEntry> PlugBase::undoEntries()
{
    std::lock_guard lock(undoStackMutex);
    return undoStack;
}

std::vector<UndoEntry> PlugBase::redoEntries()
{
    std::lock_guard lock(undoStackMutex);
    return redoStack;
}

// The lock is held for the whole step, so that a gesture on another thread
// cannot interleave with a group being moved; the mutex is recursive because
// applying a value may call back into gesture operations on this thread.
void PlugBase::undoRedo(bool redo)
{
    std::lock_guard lock(undoStackMutex);
    std::vector<UndoEntry>& source = redo ? redoStack : undoStack;
    std::vector<UndoEntry>& target = redo ? undoStack : redoStack;
    if (source.empty()) return;

    undoRedoActive = true;
    bool goOn = false;
    do {
        const UndoEntry entry = source.back();
        source.pop_back();
        target.push_back({entry.index, gestureValue(entry.index)});
        if (isEditorNotice(entry.index)) {
            updateEditor(static_cast<int32_t>(entry.index), redo ? 1.0f : 0.0f);
        } else if (entry.index == kUndoGroupEnd) {
            goOn = !redo;
        } else if (entry.index == kUndoGroupBegin) {
            goOn = redo;
        } else if (isValidIndex(entry.index)) {
            automate(static_cast<int32_t>(entry.index), entry.value);
        }
    } while (goOn && !source.empty());
    undoRedoActive = false;
}
