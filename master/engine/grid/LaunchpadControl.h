#pragma once
// A Launchpad grid controller: its three MIDI ports (input, LED output, note
// output), the port watchdog, the translation of what the device sends into
// edit records, and the grid itself: the scale laid out over 8 x 8 pads, the
// setup page, bypass mode, chord memories and the chord shape. The models
// (LaunchpadModels.h) fill in button numbers, note numbering, palette and
// LED messages.
//
// Threads: the port library's input thread runs handleInput, which reads the
// mode flags and the held sets (atomics) and sends a little LED feedback;
// everything else runs on the master's edit worker. Sends and re-opens of one
// output port are serialised by that port's mutex.

#include "Platform/midiport/MidiPort.h"
#include "master/engine/grid/GridHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rareri {

struct GridPad {
    uint8_t note = 0;  // 255: no note
    int32_t kind = 0;  // -1 unmapped or out of range, 0 mapped, 1 first key of a map period
};

// Palette entry of each colour role, per model family.
enum class GridColour {
    padKind0,
    padUnmapped,
    padKind1,
    padPlaying,
    chordSlotFull,
    chordSlotEmpty,
    sideHeld,
    sideFull,
    sideOff,
    arrowOn,
    arrowOff,
    pageCurrent,
    pageOther,
    chordAreaOn,
    chordAreaOff,
    setupUpDown,
    setupLeftRight,
    setupCurrentSteps,
    setupOtherPad,
    flashArrow,
    flashPage,
    shapeCaptureSet,
    shapeClearEmpty,
    shapeOff,
    count
};

enum GridCode : int32_t {
    kGridPadOn = 1,
    kGridPadOff,
    kGridHostNoteOn,
    kGridHostNoteOff,
    kGridLayoutUpPeriod,
    kGridLayoutDownPeriod,
    kGridLayoutUpStep,
    kGridLayoutDownStep,
    kGridLayoutHome,
    kGridSetupPageOpen,
    kGridSetupPageClose,
    kGridLayoutSteps,
    kGridChordAreaOn,
    kGridChordAreaOff,
    kGridChordPageButton,
    kGridPressure,
    kGridChordShapeCapture,
    kGridChordShapeClear,
};

class LaunchpadControl {
public:
    enum Role { kInRole = 0, kOutRole = 1, kMidiOutRole = 2 };
    static constexpr int kPads = 64;
    static constexpr int kSideButtons = 8;
    static constexpr int kChordSlots = 24;

    LaunchpadControl(GridHost& host, const MidiPortFactory& factory);
    virtual ~LaunchpadControl();
    LaunchpadControl(const LaunchpadControl&) = delete;
    LaunchpadControl& operator=(const LaunchpadControl&) = delete;

    virtual const char* modelName() const = 0;

    // ---- Ports ----
    // index -1 closes the port. False when the port is missing, another port
    // change is running, or the port library failed (an alert says why).
    bool openInPort(int index, const std::string& name);
    bool openOutPort(int index, const std::string& name);
    bool openMidiOutPort(int index, const std::string& name);
    // Names of all input (true) or output (false) ports.
    std::vector<std::string> portNames(bool input);
    int portIndex(Role role) const;
    bool isMidiOutOpen();
    void sendLedMessage(const GridMessage& message);
    void sendMidiOut(const GridMessage& message);
    // The port watchdog, before every grid record.
    void checkPorts();
    void recheckPortsAfterError();
    // The input translation (the input thread).
    void handleInput(const GridMessage& message);

    // Hooks for the once-a-second name check and the pauses after a clear.
    std::function<uint64_t()> millisecondClock;
    std::function<void(int milliseconds)> pause;

    // ---- Grid records (edit worker) ----
    void applyCode(int32_t code, const GridMessage& message);
    void setLayoutOffset(int offset);
    void updateLayout();
    // For a device note on a grid pad: replaces the note by the pad's layout
    // note and answers whether the pad is mapped. Anything else: false.
    bool padNote(int& note) const;
    void enterSetupPage();
    void leaveSetupPage();
    void setLayoutSteps(int x, int y);
    void setBypassMode(bool on);
    // After a scale change, called with the active scale's lock held. A port
    // recheck that a failed send asks for meanwhile waits for
    // recheckIfRequested, called once the lock is released: the recheck may
    // close the input port and wait for its thread, which may be waiting for
    // that lock.
    void refreshForScale(int x, int y);
    void recheckIfRequested();

    // ---- Chords ----
    int chordSlotOf(int note) const;
    bool isChordSlotActive(int slot) const;
    bool inOtherActiveChord(int note, int excludedSlot);
    bool isSoundingFromPads(int note) const;
    void updateHeldState(int note, int velocity);
    void selectChordPage(int page, bool forced);
    void copyChordSlots(bool cut);
    void pasteChordSlots();
    void transposeChordSlots(bool up, int amount);
    void showChordArea();
    void hideChordArea();
    void captureChordShape();
    void clearChordShape();

    // ---- Model operations ----
    // The LED operations below the abstract ones are shared by all models
    // (LaunchpadLeds.cpp), addressed through the model's LED numbering.
    virtual void initDevice() = 0;
    virtual void exitDevice() {}
    virtual void drawArrows();
    virtual void drawShapeButtons() {}
    virtual void drawPageButtons();
    virtual void drawSideButtons(int row);
    virtual void drawSetupPage() = 0;
    virtual void flashButton(int code) = 0;
    virtual void drawChordAreaButton();
    virtual void clearLeds() = 0;
    virtual void drawPads() = 0;
    virtual void drawPad(int index, bool playing);
    virtual void drawChordSlot(int slot);
    virtual int padColumn(int note) const = 0;
    virtual int padRow(int note) const = 0;
    virtual bool isSideButtonController(int) const { return false; }
    virtual int padX(int note) const = 0;
    virtual int padY(int note) const = 0;

    // ---- State (read by tests; the edit worker owns it) ----
    const GridPad& pad(int index) const { return pads[static_cast<size_t>(index)]; }
    std::atomic<int> layoutOffset{60};  // also read by the input thread's LED feedback
    std::atomic<int> chordPage{0};
    int columnStep = 1;
    int rowStep = 8;
    std::vector<uint8_t> chordShape;
    std::vector<uint8_t> chordClipboard;
    bool isPadHeld(int index) const { return (heldPads.load() >> index) & 1u; }
    bool isSideButtonHeld(int row) const { return (heldSideButtons.load() >> row) & 1u; }
    bool setupPageShown() const { return setupPage.load(); }
    bool chordAreaShown() const { return chordArea.load(); }
    bool bypassMode() const { return bypass.load(); }

protected:
    // A pad index 0..63 for a device note in columns 0..7 and rows 0..7;
    // -1 for anything else.
    int padIndexOf(int note) const;
    // A side-button row 0..7 for a device note in column 8; -1 otherwise.
    int sideRowOf(int note) const;
    // The model's button numbers, in the order up, down, left, right, first
    // page button, chord-area button, shape capture and shape clear.
    void setButtons(std::array<int, 8> numbers);
    // The palette entry of a colour role.
    uint8_t colour(GridColour role) const;
    // The model's LED numbering: status bytes and the notes that address the
    // LEDs of pads and side buttons.
    virtual uint8_t ledNoteStatus() const = 0;
    virtual uint8_t ledControlStatus() const = 0;
    virtual uint8_t padLedNote(int column, int row) const = 0;
    virtual uint8_t sideLedNote(int row) const = 0;
    // Colour roles of a pad, a side button and a chord slot.
    GridColour padColour(int index, bool playing) const;
    GridColour sideColour(int row);
    GridColour chordSlotColour(int slot);
    // The chord-area, page, side and shape buttons.
    void drawButtons();
    // The four arrows in their setup-page colours.
    void drawSetupArrows();
    // The model's exit sequence, once: each model's destructor calls it, so
    // that the most derived model sends its own.
    void exitOnce();
    // Sends straight to the LED port (only when it is open).
    void sendStraight(const GridMessage& message);
    void pauseAfterClear();
    // Colour of a chord-area pad or side button by its slot's chord.
    std::vector<uint8_t> chordOf(int slot);
    // The notes an active slot sounds. The active scale may change while the
    // slot is held: its release stops these notes, not the new scale's chord.
    std::array<std::vector<uint8_t>, kChordSlots> soundingChords{};
    // The period and reference key of the layout, and the mapping.
    struct LayoutScale {
        int period = 12;
        int key = 60;
        std::vector<int> mapping;
    };
    LayoutScale layoutScale();
    int mapSize();
    bool isArrowMovePossible(int button);

    GridHost& host;
    std::array<GridPad, kPads> pads{};
    std::array<uint8_t, 128> padVelocities{};
    std::array<uint8_t, static_cast<size_t>(GridColour::count)> roleEntries{};
    std::array<uint8_t, 9> palette{};

    // Button numbers, fixed by the model's constructor.
    int upButton = 0, downButton = 0, leftButton = 0, rightButton = 0;
    int firstPageButton = 0, chordAreaButton = 0, shapeCaptureButton = 0, shapeClearButton = 0;
    uint8_t noteChannel = 0;
    int lowestPadNote = 0, highestPadNote = 0;

    std::atomic<uint64_t> heldPads{0};
    std::atomic<uint32_t> heldSideButtons{0};
    std::atomic<bool> setupPage{false};
    std::atomic<bool> chordArea{false};
    std::atomic<bool> bypass{false};

private:
    bool exited = false;
    struct Port {
        std::unique_ptr<MidiPort> port;
        std::atomic<int> index{-1};
        std::recursive_mutex mutex;  // sends and re-opens
        std::atomic<bool> reopening{false};
        std::string name;  // remembered from the last open, for checks without an editor
        int savedCount = -1;
        uint64_t lastNameCheck = 0;
        // A change handed to the editor's menu and not yet applied: until
        // the menu's record opens or closes the port, the index still names
        // the old port, so name checks would misread it (guarded by checkMutex).
        bool handedToEditor = false;
    };
    Port& portOf(Role role) { return role == kInRole ? in : role == kOutRole ? out : midiOut; }
    bool switchPort(Port& port, int index, const std::string& name, bool nested);
    bool openOutput(Port& port, int index, const std::string& name);
    void sendOn(Port& port, const GridMessage& message);
    void checkPort(Role role);
    void dropPort(Role role);
    bool handToEditor(Role role, const char* name);
    void onPortError(const std::string& text);
    void translateInput(const GridMessage& message);
    void postCode(int32_t code, GridMessage bytes = {});
    void handleNote(const GridMessage& message);
    void handleArrow(int controller, int value, const GridMessage& message);

    // Grid helpers (edit worker).
    bool anySideButtonHeld() const { return heldSideButtons.load() != 0; }
    int firstPlayablePad() const { return chordAreaShown() ? kChordSlots : 0; }
    GridPad layoutPad(int column, int row, const LayoutScale& scale) const;
    void setPadHeld(int index, bool held);
    void setSideButtonHeld(int row, bool held);
    // One note through the whole note output.
    void sendNote(uint8_t status, int note, int velocity);
    void releaseWithShape(int note, bool withShape);
    void releaseNotes(std::vector<int> notes);
    void soundNotes(std::vector<int> notes, int velocity);
    void releaseSounding(bool padNotes);
    void pressPad(int32_t code, const GridMessage& message);
    void soundChordSlot(int slot, bool wasActive, const GridMessage& message, bool press);
    void pressure(const GridMessage& message);
    void setChord(int slot, const std::vector<uint8_t>& notes);
    void toggleChordNote(int row, int note, bool remove);

    Port in, out, midiOut;
    std::atomic<bool> portBusy{false};
    std::mutex checkMutex;
    std::atomic<bool> recheckRequested{false};
    // Set while refreshForScale runs under the active scale's lock.
    std::atomic<bool> rechecksDeferred{false};
    // Owned by the input thread.
    GridMessage heldArrows;
    // Saved for bypass mode.
    int savedColumnStep = 1, savedRowStep = 8;
    bool savedChordArea = false;
    std::vector<uint8_t> savedChordShape;
};

}  // namespace rareri
