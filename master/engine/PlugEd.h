#pragma once
// The master's editor object as far as the engine relies on it: the fields
// the engine reads, the editor-bound queue it drains on its idle step, and
// the freeing of retired scale handles. The drawn user interface builds on it.

#include "Platform/vst2/AEffEditor.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace rareri {

class Plug;

class PlugEd : public AEffEditor {
public:
    PlugEd(Plug* effect, int numControlTags);
    ~PlugEd() override;

    // Frees the retired scale handles and takes the applied records the
    // engine handed over.
    void idle() override;
    // True from the editor's close until its next open.
    bool isClosed() { return !isOpen(); }

    int numControlTags;
    std::atomic<int> page{0};                 // 2: statistics
    std::atomic<int> statsStale{0};           // the engine sets it 0 to 1
    std::atomic<int> intervalDisplayMode{0};  // 0 ratios, 1 logarithmic units
    std::atomic<int> chordDisplayMode{0};
    std::atomic<int> scaleSelectLearn{0};  // 1 select, 2 next, 3 previous
    std::atomic<int> selectedMacro{0};     // 0..145 global, 146..291 the active scale's
    std::atomic<int> otherPageMacro{0};
    std::atomic<bool> showsScaleMacros{false};
    std::atomic<int> macroListSelectedRow{-1};
    std::atomic<int> macroStepListSelectedRow{-1};
    std::atomic<int> macroDiscreteListSelectedRow{-1};
    std::atomic<int> discreteListCurrentRow{-1};
    std::atomic<int> primeTableSelectedRow{-1};
    std::atomic<int> tuningTableSelectedStep{-1};
    std::atomic<int> tuningTableSelectedIndex{-1};
    std::atomic<int> graphTooltipIndex{-1};
    std::atomic<int> graphTooltipHarmonic{-1};
    std::atomic<int> noteNameOctaveOffset{0};
    // Records taken from the editor-bound queue so far.
    std::atomic<uint64_t> receivedEntries{0};

    // -1 for the global macros, else the active scale's index.
    int selectedMacroScale();

    // The grid controller's three port menus, which the drawn editor builds:
    // the name each shows (empty for none), and selecting a port by name
    // (null for none) in the In (true) or Out (false) menu or in the MIDI Out
    // menu, true when the menu has that entry. Without menus: empty names
    // and false.
    virtual std::string gridInPortName() { return {}; }
    virtual std::string gridOutPortName() { return {}; }
    virtual std::string gridMidiOutPortName() { return {}; }
    virtual bool setGridControllerPortText(bool /*in*/, const char* /*name*/) { return false; }
    virtual bool setGridControllerMidiOutText(const char* /*name*/) { return false; }
    // Selects in the three menus the ports that the preferences name.
    virtual void selectGridControllerPorts() {}

private:
    Plug* plug;
};

}  // namespace rareri
