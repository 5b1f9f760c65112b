#pragma once
// The effect base of a product whose every model change is an edit record:
// PlugBaseJSON joined with the edit-record list (EDLWorker). Parameter
// gestures of the host and the editor become "param change" records (kind 5),
// so that one undo order covers records and parameter values; their values
// stay on PlugBase's parameter undo stack.
//
// The worker starts in the constructor. A product's destructor calls
// stopWorker first, before anything the worker's applies use is freed.

#include "Libraries/PlugBase/EDLEntry.h"
#include "Libraries/PlugBase/PlugBaseEDLWorker.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"

#include <atomic>

class PlugBaseEDL : public PlugBaseJSON, public EDLWorker {
public:
    PlugBaseEDL(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams, int32_t uniqueId,
                PlugParameter* table, int64_t numABSlots);
    ~PlugBaseEDL() override;

    // When an editor exists and is open, moves the record into editorQueue;
    // otherwise (or when the queue cannot take it) it stays with the caller.
    virtual void postToEditor(EDLEntryPtr& entry);
    // For records made only for the editor.
    virtual void relayToEditor(EDLEntryPtr& entry);

    // The product's audio, called by the block processing below.
    virtual void processAudio(float** inputs, float** outputs, int32_t frames, double accumulate) = 0;
    virtual void processAudioDouble(double** inputs, double** outputs, int32_t frames, double accumulate) = 0;

    // Parameter gestures: a group of gestures, or one gesture that changed its
    // value, becomes one "param change" record.
    void beginUndoGroup() override;
    void endUndoGroup() override;
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;

    // The record histories decide what can be undone.
    bool canUndo() override;
    bool canRedo() override;
    // Empties the parameter stacks and both record histories.
    void clearUndoHistory() override;

    // Every edit of the user's marks the host's project changed.
    void editMade() override { noteEdited(); }

    // Waits until the worker has applied every record posted so far.
    void waitUntilWorkApplied() override { waitUntilIdle(); }

    // For a product that keeps the base block processing: the queued records
    // are applied on the audio thread before each block, never at the same
    // time as the worker.
    void processFloat(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;

protected:
    void undoParameters() override;
    void redoParameters() override;
    void clearParameterRedo() override;

private:
    void postParameterChange(int32_t index);

    // A beginUndoGroup is open: its gestures post one record at its end.
    std::atomic<bool> gestureGroupOpen{false};
};
