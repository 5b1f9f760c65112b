/*
 * Builds the MIDI scale-select menus for the active and morph targets and turns a choice in them
 * into a record that replaces the target's whole setup. The setup of each target is read afresh
 * from the engine's atomic words each time a menu is built or a choice is made, so the menus carry
 * no state of their own. A target's control word and step word are packed bit fields, and choose()
 * edits one field and leaves the rest as they were. Learning goes through the editor, and its
 * state decides which learn entries appear.
 */
#include "master/editor/ScaleInfo/ScaleSelectMenus.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/TagTextFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rareri {

namespace {

// Morph tags sit this far above their active counterparts, so one set of local tags serves both
// targets.
constexpr int kMorphOffset = kScaleListMenuMidiMorphScale - kScaleListMenuMidiScale;
constexpr int kTypeNone = 0;
constexpr int kTypeController = 3;
constexpr int kTypeController14 = 4;
constexpr int kTypeNote = 5;
constexpr int kTypeProgram = 6;
// Top bit of a note setup's control word: the key range start maps to the first scale.
constexpr uint32_t kMapToFirstScale = 0x80000000u;
// Learn items of the editor link: the select setup, the increment, the decrement.
constexpr int kLearnSelect = 1;
constexpr int kLearnIncrement = 2;
constexpr int kLearnDecrement = 3;
// Items of a target menu.
constexpr int kNoteItem = 0;
constexpr int kControllerItem = 1;
constexpr int kProgramItem = 2;
constexpr int kLearnItem = 4;
constexpr int kUnlearnItem = 5;
constexpr int kMapRangeItem = 3;

COptionMenu* newMenu(CControlListener* listener, int tag) { return new COptionMenu(CRect(), listener, tag); }

void addSubMenu(COptionMenu* parent, COptionMenu* sub, const char* title)
{
    parent->addEntry(sub, title);
    sub->forget();
}

// 128 numbered entries, the checked one marked and the taken ones disabled.
COptionMenu* numberedMenu(CControlListener* listener, int tag, const char* format, int checked,
                          const std::vector<int>& taken = {})
{
    COptionMenu* menu = newMenu(listener, tag);
    char text[32];
    // Entry i is MIDI number i, so a menu index can be stored as the number without translation.
    for (int i = 0; i < 128; ++i) {
        std::snprintf(text, sizeof text, format, i);
        menu->addEntry(text);
    }
    menu->checkEntry(checked, true);
    for (int number : taken) menu->setEntryDisabled(number, true);
    return menu;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// One direction's byte pair of the step word; a byte is set while it is not
// negative as a signed byte.
struct StepPair {
    // 255 in either byte means unset; values 0-127 are the set controller or value.
    int controller = 255;
    int value = 255;
    bool controllerSet() const { return controller < 128; }
    bool valueSet() const { return value < 128; }
    bool set() const { return controllerSet() && valueSet(); }
};

StepPair stepPair(const SelectWords& w, bool increment)
{
    const auto word = uint32_t(w.stepWord);
    const int shift = increment ? 16 : 0;
    // Bit layout of the step word: increment controller in bits 24-31, increment value 16-23,
    // decrement controller 8-15, decrement value 0-7. For example, 0x4001FFFF gives increment CC64
    // value 1 and an unset decrement.
    return {int((word >> (shift + 8)) & 0xff), int((word >> shift) & 0xff)};
}

// The controllers the main mapping listens to: its CC, and with 14-bit
// controllers the CC of the low byte, 32 above it.
std::vector<int> mainControllers(const SelectWords& w)
{
    if (w.control != kTypeController && w.control != kTypeController14) return {};
    const int cc = w.word & 0x7f;
    // For example, 14-bit CC7 listens on {7, 39}, while CC100 has no low-byte partner below 128
    // and gives {100}.
    if (w.control == kTypeController14 && cc + 32 < 128) return {cc, cc + 32};
    return {cc};
}

bool contains(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

}  // namespace

std::string keyItemText(int key, int octaveOffset, bool hexadecimal, const NoteNaming& naming)
{
    char text[32];
    // The key must lie in 0-127 so that key % 12 indexes the twelve names. For example, key 60
    // with offset -2 gives octave 3, which shows as "60 : C3" or "3Ch : C3".
    const int octave = key / 12 + octaveOffset;
    const char* name = naming.names[size_t(key % 12)].c_str();
    if (hexadecimal)
        std::snprintf(text, sizeof text, "%2.2Xh : %s%d", unsigned(key), name, octave);
    else
        std::snprintf(text, sizeof text, "%d : %s%d", key, name, octave);
    return text;
}

bool ScaleSelectMenus::learning(bool morph) const
{
    // True only while the current MIDI learn slot of the editor's effect targets this target's
    // parameter.
    return MidiMap::instance().learnOf(editor.getEffect()).parameter() == (morph ? kParamMorphScale : kParamScale);
}

void ScaleSelectMenus::post(bool morph, const SelectWords& w)
{
    plug.postEntry(std::make_unique<ScaleSelectMidiEDLEntry>(morph, w.control, w.word, w.stepWord));
}

void ScaleSelectMenus::startLearn(bool morph, int item, bool relearn)
{
    // One learn at a time: the editor's learn ends any other, the engine's
    // macro learn among them, and the target's field blinks.
    editor.learnScaleSelection(morph ? kParamMorphScale : kParamScale, item, relearn ? 2 : 0);
}

void ScaleSelectMenus::cancelLearn(bool morph)
{
    // Cancelling only when this target is learning leaves a learn of any other parameter
    // untouched.
    if (!learning(morph)) return;
    // The cancel goes through the editor's valueChanged as a tag update, the same path as a
    // control firing.
    CTagUpdate cancel(CRect(), &editor, kCancelMIDILearn);
    cancel.setValue(0.0f);
    editor.valueChanged(&cancel);
}

void ScaleSelectMenus::fillMenu(COptionMenu* menu, CControlListener* listener, int octaveOffset)
{
    // The menu is rebuilt on every fill, so the checks and learn entries reflect the current
    // setups.
    menu->removeAllEntry();
    addSubMenu(menu, targetMenu(listener, false, octaveOffset), "Active scale select");
    // The morph scale only matters while a scale morph macro follows it.
    if (plug.hasActiveType4Macro()) addSubMenu(menu, targetMenu(listener, true, octaveOffset), "Morph scale select");
}

COptionMenu* ScaleSelectMenus::targetMenu(CControlListener* listener, bool morph, int octaveOffset)
{
    const int base = morph ? kMorphOffset : 0;
    const SelectWords w = words(morph);
    const bool hexadecimal = plug.midiNoteFormat.load() == kNoteFormatHex;
    // The keys are spelled as everywhere else: sharps or flats as the
    // Accidental Labelling chooses.
    const NoteNaming naming = plug.noteNaming();
    COptionMenu* menu = newMenu(listener, kScaleListMenuMidiScale + base);

    COptionMenu* note = newMenu(listener, kScaleListMenuMidiScaleNote + base);
    COptionMenu* channel = newMenu(listener, kScaleListMenuMidiScaleNoteChannel + base);
    channel->addEntry("Any channel");
    char text[32];
    for (int c = 1; c <= 16; ++c) {
        std::snprintf(text, sizeof text, "Channel %d", c);
        channel->addEntry(text);
    }
    COptionMenu* low = newMenu(listener, kScaleListMenuMidiScaleNoteRangeLo + base);
    COptionMenu* high = newMenu(listener, kScaleListMenuMidiScaleNoteRangeHi + base);
    for (int key = 0; key < 128; ++key) {
        const std::string item = keyItemText(key, octaveOffset, hexadecimal, naming);
        low->addEntry(item.c_str());
        high->addEntry(item.c_str());
    }
    if (w.control == kTypeNote) {
        // Channel bits 16-30 hold the entry index: 0 is "Any channel" and 1-16 are the channels.
        // The key range start is in bits 0-7 and the range end in bits 8-15.
        channel->checkEntry((w.word >> 16) & 0x7fff, true);
        low->checkEntry(w.word & 0xff, true);
        high->checkEntry((w.word >> 8) & 0xff, true);
    }
    addSubMenu(note, channel, "Channel");
    addSubMenu(note, low, "Key range start");
    addSubMenu(note, high, "Key range end");
    note->addEntry("Map range start to scale 1");
    note->checkEntry(kMapRangeItem, w.control == kTypeNote && (uint32_t(w.word) & kMapToFirstScale) != 0);
    addSubMenu(menu, note, "Note on");
    // The increment's and decrement's controllers stay theirs.
    std::vector<int> stepControllers;
    // Only complete pairs count, and their controllers are disabled in the main CC menu.
    for (const bool increment : {true, false})
        if (const StepPair pair = stepPair(w, increment); pair.valueSet() && pair.controllerSet())
            stepControllers.push_back(pair.controller);
    addSubMenu(menu,
               numberedMenu(listener, kScaleListMenuMidiScaleCC + base, "CC%d",
                            w.control == kTypeController ? w.word & 0x7f : -1, stepControllers),
               "CC");
    menu->addEntry("Program change");
    menu->checkEntry(kNoteItem, w.control == kTypeNote);
    menu->checkEntry(kControllerItem, w.control == kTypeController);
    menu->checkEntry(kProgramItem, w.control == kTypeProgram);
    menu->addSeparator();
    if (learning(morph) && editor.scaleSelectLearn.load() == kLearnSelect) {
        menu->addEntry("Cancel learn");
    } else if (w.control != kTypeNone) {
        menu->addEntry("Relearn...");
        menu->addEntry("Unlearn");
    } else {
        menu->addEntry("Learn...");
    }
    menu->addSeparator();
    addSubMenu(menu, stepMenu(listener, morph, true), "Increment");
    // The last entry is the submenu just added, and it is checked only when both of its bytes are
    // set.
    menu->checkEntry(menu->getNbEntries() - 1, stepPair(w, true).set());
    addSubMenu(menu, stepMenu(listener, morph, false), "Decrement");
    menu->checkEntry(menu->getNbEntries() - 1, stepPair(w, false).set());
    return menu;
}

COptionMenu* ScaleSelectMenus::stepMenu(CControlListener* listener, bool morph, bool increment)
{
    // A decrement's tags lie three above the increment's, so one tag set serves both directions.
    const int base = (morph ? kMorphOffset : 0) + (increment ? 0 : 3);
    const SelectWords w = words(morph);
    const StepPair own = stepPair(w, increment);
    const StepPair other = stepPair(w, !increment);
    const int controller = own.controller;
    const int value = own.value;
    // The three mappings stay apart: no controller of the main mapping, and
    // no controller and value pair the other direction has.
    const std::vector<int> main = mainControllers(w);
    std::vector<int> takenControllers = main;
    // A controller is shut off only when it would repeat the other direction's exact pair. The
    // same controller with a different value stays open.
    if (other.controllerSet() && other.valueSet() && own.valueSet() && other.value == own.value)
        takenControllers.push_back(other.controller);
    std::vector<int> takenValues;
    // A controller of the main mapping leaves no free value. Sharing the other direction's
    // controller blocks only that direction's value. For example, with increment CC20 value 1,
    // choosing CC20 for the decrement disables value 1.
    if (own.controllerSet() && contains(main, own.controller))
        for (int v = 0; v < 128; ++v) takenValues.push_back(v);
    else if (own.controllerSet() && other.controllerSet() && other.valueSet() && own.controller == other.controller)
        takenValues.push_back(other.value);
    COptionMenu* menu = newMenu(listener, kScaleListMenuMidiScaleIncrement + base);
    addSubMenu(menu,
               numberedMenu(listener, kScaleListMenuMidiScaleIncrementCC + base, "CC%d", controller, takenControllers),
               "CC");
    addSubMenu(menu, numberedMenu(listener, kScaleListMenuMidiScaleIncrementVal + base, "%d", value, takenValues),
               "Value");
    menu->addSeparator();
    const bool set = own.set();
    if (set) {
        char text[48];
        std::snprintf(text, sizeof text, "Mapped to CC%d value %d", controller, value);
        menu->addEntry(text, -1, COptionMenu::kMenuDisabled);
    }
    const int item = increment ? kLearnIncrement : kLearnDecrement;
    // Learn entries are recognised by their titles in choose(), because their position moves with
    // the "Mapped to" line.
    if (learning(morph) && editor.scaleSelectLearn.load() == item) {
        menu->addEntry("Cancel learn");
    } else if (set) {
        menu->addEntry("Relearn...");
        menu->addEntry("Unlearn");
    } else {
        menu->addEntry("Learn...");
    }
    return menu;
}

bool ScaleSelectMenus::choose(int tag, COptionMenu* menu, int index)
{
    // Outside this tag range the choice belongs to another menu, and false hands it back to the
    // caller.
    if (tag < kScaleListMenuMidiScale || tag > kScaleListMenuMidiMorphScaleDecrementVal) return false;
    const bool morph = tag >= kScaleListMenuMidiMorphScale;
    // Every later case uses this local tag, so the active and morph menus share one switch.
    const int local = tag - (morph ? kMorphOffset : 0);
    SelectWords w = words(morph);
    auto select = uint32_t(w.word);
    auto step = uint32_t(w.stepWord);
    switch (local) {
        case kScaleListMenuMidiScale:
            if (index == kProgramItem) {
                // Each post keeps the current step word, so changing the main mapping never clears
                // the increment or decrement.
                post(morph, {kTypeProgram, 0, w.stepWord});
            } else if (index == kLearnItem) {
                const COptionMenu::Entry* entry = menu ? menu->getEntry(index) : nullptr;
                // The learn entry doubles as "Cancel learn" while the select itself is learning.
                if (learning(morph) && editor.scaleSelectLearn.load() == kLearnSelect)
                    cancelLearn(morph);
                else
                    startLearn(morph, kLearnSelect, entry && startsWith(entry->title.c_str(), "Relearn"));
            } else if (index == kUnlearnItem) {
                cancelLearn(morph);
                // Any learn of this target is cancelled first, and then the kind becomes none with
                // word 0.
                post(morph, {kTypeNone, 0, w.stepWord});
            }
            return true;
        case kScaleListMenuMidiScaleNote:
            // The XOR toggles the map-to-first-scale bit and keeps the channel and key range.
            if (index == kMapRangeItem) post(morph, {kTypeNote, int(select ^ kMapToFirstScale), w.stepWord});
            return true;
        case kScaleListMenuMidiScaleNoteChannel:
            // Only bits 16-30 are replaced, so the key bytes and the map flag survive a change of
            // channel.
            select = (select & ~0x7fff0000u) | (uint32_t(index & 0x7fff) << 16);
            post(morph, {kTypeNote, int(select), w.stepWord});
            return true;
        case kScaleListMenuMidiScaleNoteRangeLo:
        case kScaleListMenuMidiScaleNoteRangeHi: {
            const int shift = local == kScaleListMenuMidiScaleNoteRangeLo ? 0 : 8;
            select = (select & ~(0xffu << shift)) | (uint32_t(index & 0xff) << shift);
            post(morph, {kTypeNote, int(select), w.stepWord});
            return true;
        }
        case kScaleListMenuMidiScaleCC:
            if (index >= 0 && index < 128) post(morph, {kTypeController, index & 0x7f, w.stepWord});
            return true;
        case kScaleListMenuMidiScaleIncrement:
        case kScaleListMenuMidiScaleDecrement: {
            const bool increment = local == kScaleListMenuMidiScaleIncrement;
            const COptionMenu::Entry* entry = menu ? menu->getEntry(index) : nullptr;
            // Submenu entries, separators and blank entries carry no action.
            if (!entry || entry->subMenu || entry->title.empty()) return true;
            const char* text = entry->title.c_str();
            const int item = increment ? kLearnIncrement : kLearnDecrement;
            if (startsWith(text, "Cancel learn")) {
                cancelLearn(morph);
            } else if (startsWith(text, "Learn") || startsWith(text, "Relearn")) {
                startLearn(morph, item, startsWith(text, "Relearn"));
            } else if (startsWith(text, "Unlearn")) {
                // A learn of this direction still armed ends with it.
                if (learning(morph) && editor.scaleSelectLearn.load() == item) cancelLearn(morph);
                // Filling this direction's two bytes with 0xff unsets both of them and leaves the
                // other direction intact.
                step |= increment ? 0xffff0000u : 0x0000ffffu;
                post(morph, {w.control, w.word, int(step)});
            }
            return true;
        }
        default: {
            // The controller or value byte of the increment or decrement.
            if (index < 0 || index >= 128) return true;
            // Shifts follow the step word's layout for IncrementCC, IncrementVal, (Decrement),
            // DecrementCC and DecrementVal. Slot 2 is the Decrement tag, which the case above
            // takes.
            static constexpr int kShifts[] = {24, 16, 0, 8, 0};
            const int which = local - kScaleListMenuMidiScaleIncrementCC;
            const int shift = kShifts[which];
            // For example, choosing CC64 in the increment's CC menu clears bits 24-31 and writes
            // 0x40 there.
            step = (step & ~(0xffu << shift)) | (uint32_t(index) << shift);
            post(morph, {w.control, w.word, int(step)});
            return true;
        }
    }
}

}  // namespace rareri
