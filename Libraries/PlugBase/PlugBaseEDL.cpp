/*
 * Joins PlugBaseJSON's parameter undo with EDLWorker's record histories. Host and editor gestures
 * become kEDLParamChange records posted to the worker. Their values stay on PlugBase's stack,
 * which the worker reaches through undoParameters and redoParameters when it undoes or redoes such
 * a record. The two editor notice indices skip gesture tracking and each post their own record.
 * Block processing takes editMutex, applies queued records on the audio thread, runs the product's
 * audio, then wakes the worker.
 */
#include "Libraries/PlugBase/PlugBaseEDL.h"

#include "Platform/vst2/AEffEditor.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

// Indices the editor passes through beginEdit and endEdit in place of a parameter index.
bool isEditorNotice(int32_t index) { return index == kUndoEditorNotice || index == kUndoEditorNoticePresetLoad; }

}  // namespace

PlugBaseEDL::PlugBaseEDL(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams, int32_t uniqueId,
                         PlugParameter* table, int64_t numABSlots)
    : PlugBaseJSON(audioMaster, numPrograms, numParams, uniqueId, table, numABSlots)
{}

PlugBaseEDL::~PlugBaseEDL()
{
    // Fallback: the worker must not outlive the parts of the effect it uses.
    stopWorker();
}

void PlugBaseEDL::postToEditor(EDLEntryPtr& entry)
{
    if (!entry) return;
    AEffEditor* ed = getEditor();
    if (!ed || !ed->isOpen()) return;
    EDLEntryPtr record = std::move(entry);
    // When enqueue fails the record moves back, so the caller keeps ownership.
    if (!editorQueue.enqueue(std::move(record))) entry = std::move(record);
}

void PlugBaseEDL::relayToEditor(EDLEntryPtr& entry) { postToEditor(entry); }

void PlugBaseEDL::postParameterChange(int32_t index)
{
    postEntry(std::make_unique<EDLEntry>(kEDLParamChange, true, index));
}

void PlugBaseEDL::beginUndoGroup()
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex());
    // While set, endEdit posts nothing per gesture; endUndoGroup posts one record for all of them.
    gestureGroupOpen.store(true);
    pushUndoEntry(kUndoGroupBegin, 0.0f);
}

void PlugBaseEDL::endUndoGroup()
{
    {
        std::lock_guard<std::recursive_mutex> lock(undoMutex());
        gestureGroupOpen.store(false);
        // When dropEmptyGroupBegin returns true, neither an end entry nor a record is posted.
        if (dropEmptyGroupBegin()) return;
        pushUndoEntry(kUndoGroupEnd, 0.0f);
    }
    // One history step for the whole group.
    postParameterChange(-1);
}

bool PlugBaseEDL::beginEdit(int32_t index)
{
    if (isEditorNotice(index)) {
        // The notice becomes its own parameter undo entry plus one record, and bypasses PlugBase's
        // gesture bookkeeping.
        pushUndoEntry(index, 0.0f);
        postParameterChange(-1);
        return AudioEffectX::beginEdit(index);
    }
    if (suppressParameterUndo.load()) return AudioEffectX::beginEdit(index);
    return PlugBase::beginEdit(index);
}

bool PlugBaseEDL::endEdit(int32_t index)
{
    if (isEditorNotice(index)) {
        // A notice's end only clears redo; no record is posted for it.
        clearRedoStack();
    } else if (isValidIndex(index) && !suppressParameterUndo.load()) {
        bool post = false;
        {
            std::lock_guard<std::recursive_mutex> lock(undoMutex());
            // A gesture that changed nothing leaves no step; a gesture made while
            // the parameter stack is replayed is that replay, not a new edit.
            if (!dropUnchangedGesture(index) && !undoRedoActive) {
                post = !gestureGroupOpen.load();
                clearRedoStack();
            }
        }
        // Posted only after undoMutex is released.
        if (post) postParameterChange(index);
    }
    // Runs for every endEdit, notices and suppressed gestures included.
    parametersChanged(true);
    return AudioEffectX::endEdit(index);
}

bool PlugBaseEDL::canUndo() { return hasUndoStep(); }

bool PlugBaseEDL::canRedo() { return hasRedoStep(); }

void PlugBaseEDL::clearUndoHistory()
{
    PlugBaseJSON::clearUndoHistory();
    clearHistories();
}

void PlugBaseEDL::undoParameters() { PlugBase::undo(); }

void PlugBaseEDL::redoParameters() { PlugBase::redo(); }

void PlugBaseEDL::clearParameterRedo() { clearRedoStack(); }

void PlugBaseEDL::processFloat(float** inputs, float** outputs, int32_t frames, double accumulate)
{
    // workerLoop drains under the same mutex, so the audio thread and the worker never apply
    // records at the same time.
    std::lock_guard<std::mutex> lock(editMutex);
    drainEntries();
    processAudio(inputs, outputs, frames, accumulate);
    wakeWorker();
}

void PlugBaseEDL::processDouble(double** inputs, double** outputs, int32_t frames, double accumulate)
{
    std::lock_guard<std::mutex> lock(editMutex);
    drainEntries();
    processAudioDouble(inputs, outputs, frames, accumulate);
    wakeWorker();
}
