#pragma once
// The records the macro views make of the user's edits: list changes (type,
// operator, bypass, insert, copy, delete, paste), MIDI assignments, the step
// and discrete lists' entries and the macro settings. Every change goes to
// the engine as a record, so it is undoable and applied by the edit worker;
// nothing here writes a macro.

#include "master/editor/Control/EngineHold.h"
#include "master/editor/Macros/MacroPoster.h"
#include "master/editor/Macros/MacroRows.h"
#include "master/editor/Macros/MacroSnap.h"

#include <array>
#include <vector>

namespace rareri {

// The 7-bit fields of a note control word the "Note on" menus change.
enum class NoteField { start, end, channel, zero };

// The control word with field replaced by value, read back by the reading
// rules (the last key at least the first, the zero offset within the range)
// and packed again; a new first key moves the zero offset with it, limited
// to the old range's span.
int32_t replaceNoteField(int32_t word, NoteField field, int value);

class MacroEdits {
public:
    MacroEdits(MacroPageAccess page, MacroPoster& poster) : page(page), poster(poster) {}

    // ---- The macro list ----
    void setOperator(int macro, int op);
    void toggleBypass(int macro);
    // type -1 bypasses; a Transpose or Reference frequency step macro starts
    // at its centre (64), in the same undo step.
    void chooseType(int macro, int type);
    void insertNew(int position, int type);
    void insertCopy(int position, int source);
    void remove(const std::vector<int>& macros);
    void paste(int position, const Macro& copied);

    // ---- MIDI control of a macro ----
    // Modes 1 pitch bend, 2 aftertouch, 3 CC, 4 14-bit CC, 7 velocity,
    // 8 step velocity, 0 none (unlearn: only when the macro has a mode).
    void setMidiMode(int macro, int mode, int value);
    void setNoteField(int macro, NoteField field, int value);
    // Bit 31 "Map range start to zero" (Switch), bit 23 "Use lowest played
    // note" (Transpose).
    void toggleNoteFlag(int macro, int bit);
    void unlearn(int macro);
    // Gives the following macros the next controllers after this one's, one
    // undo step; 14-bit control skips the stepping types.
    void continueAssigning(int macro);
    // byte 3 increment CC, 2 increment value, 1 decrement CC, 0 decrement value.
    void setStepByte(int macro, int byte, int value);
    void unlearnStep(int macro, bool increment);
    // kind 0 the value, 1 increment, 2 decrement.
    void learn(int macro, int kind);
    void cancelLearn(int macro, int kind);
    bool isLearning(int macro, int kind);

    // ---- Step groups (Bend) and discrete steps (Switch) ----
    void chooseStep(int macro, int entry, int step);
    void insertEntry(int macro, int entry, int step);
    void removeEntry(int macro, int entry);
    void setAmount(int macro, int entry, Ratio amount);
    // The value at the macro's current switch position; -1/1 unsets it, so
    // the step falls back to its own ratio at that position only.
    void setDiscreteValue(int macro, int entry, Ratio value);
    void setAllDiscreteValues(int macro, int entry, const SwitchValues& values);
    // Randomise: the dropped step indices become its steps (random mode 2).
    void dropRandomSteps(int macro, const std::vector<int>& steps);

    // ---- Settings ----
    void setParam(int macro, int tag, double value, bool newEdit = true);
    // The adjuster's mode; switching it off takes "OFF" pickup back to
    // "AT ZERO" in the same undo step.
    void setAdjusterMode(int macro, bool on);
    void setRatioParam(int macro, int tag, Ratio value);
    void macroAction(int macro, int action, double value, double value2, bool newEdit = true);
    void setParallel(bool on);

    // Records posted between these undo as one step (a value cell's drag).
    void beginGesture() { poster.beginGroup(); }
    void endGesture() { poster.endGroup(); }

    // The Setup's snap settings, copied while the engine, which writes them,
    // is held: a snap then runs on the copy for up to seconds.
    MacroSnapLimits snapLimits();

    const MacroPageAccess page;

private:
    std::unique_ptr<MacroEDLEntry> record(int action, int macro);
    bool switchMacro(const MacroFacts& facts) const { return facts.shownType() == kMacroTypeSwitch; }

    MacroPoster& poster;
};

}  // namespace rareri
