/*
 * Builds the macro list's four menus (type, MIDI, row and add) into MenuActions, where most items
 * carry a closure that calls MacroEdits when chosen. Each build function clears its menu first and
 * reads the macro's facts from the page shown, so a menu shows the state at the moment it opens,
 * with checked and disabled flags taken from those facts. The MIDI menu gathers note-on, velocity,
 * step velocity, pitch bend, aftertouch, CC and 14-bit CC choices with learn items. For stepping
 * macros it adds increment and decrement controller menus that read and write the packed stepCC
 * word. Type names are listed in menu order and turned back into type numbers by name.
 */
#include "master/editor/Macros/MacroListMenus.h"

#include "Platform/kit/COptionMenu.h"
#include "master/engine/MacroMidiWords.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace rareri {

namespace {

using Flags = MenuActions::Flags;

// Formats one int into a 64-byte buffer, so longer results are cut short; "CC%d" with 5 gives
// "CC5".
std::string format(const char* pattern, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "Step %d" for 1 .. N - 1, then "Period"; the item index is the step index.
void addStepItems(MenuActions& menu, COptionMenu* into, int stepCount, const std::function<void(int)>& choose,
                  const std::function<bool(int)>& checked)
{
    for (int k = 0; k < stepCount; ++k) {
        // With stepCount 4 the items read Step 1, Step 2, Step 3, Period, and choose gets 0 to 3;
        // a count of 0 adds nothing.
        const std::string title = k + 1 < stepCount ? format("Step %d", k + 1) : std::string("Period");
        menu.add(into, title.c_str(), [choose, k] { choose(k); }, {checked(k), false});
    }
}

void addKeyItems(MenuActions& menu, COptionMenu* into, const MacroListMenuContext& context, int first, int last,
                 int checkedKey, const std::function<void(int)>& choose)
{
    // Keys run from first to last inclusive, and the check compares the key itself, but choose
    // gets the index from first: with first 60, key 62 passes 2.
    for (int key = first; key <= last; ++key)
        menu.add(into, macroKeyLabel(key, context.naming, context.octaveStart).c_str(),
                 [choose, index = key - first] { choose(index); }, {key == checkedKey, false});
}

// The learn items of one kind (0 value, 1 increment, 2 decrement).
void addLearnItems(MenuActions& menu, COptionMenu* into, MacroEdits& edits, int macro, int kind, bool mapped)
{
    // An armed learn offers only its cancel; a mapped control offers relearn and unlearn; anything
    // else offers learn.
    if (edits.isLearning(macro, kind)) {
        menu.add(into, "Cancel MIDI learn", [&edits, macro, kind] { edits.cancelLearn(macro, kind); });
    } else if (mapped) {
        menu.add(into, "Relearn...", [&edits, macro, kind] { edits.learn(macro, kind); });
        // Kind 0 drops the value mapping through unlearn; kinds 1 and 2 go through unlearnStep,
        // with true for increment.
        if (kind == 0)
            menu.add(into, "Unlearn", [&edits, macro] { edits.unlearn(macro); });
        else
            menu.add(into, "Unlearn", [&edits, macro, kind] { edits.unlearnStep(macro, kind == 1); });
    } else {
        menu.add(into, "Learn...", [&edits, macro, kind] { edits.learn(macro, kind); });
    }
}

// A byte of the packed word counts as set only below 0x80, so any byte with the high bit marks an
// empty slot; byteOf returns the raw byte, 0 to 255.
bool byteSet(int32_t word, int byte) { return ((static_cast<uint32_t>(word) >> (8 * byte)) & 0xFFu) < 0x80u; }
int byteOf(int32_t word, int byte) { return static_cast<int>((static_cast<uint32_t>(word) >> (8 * byte)) & 0xFFu); }

// The controllers the macro's value control uses (none: -1).
bool isValueController(const MacroFacts& f, int cc)
{
    // Mode 3 uses the low seven bits of midiCC; mode 4 uses that number and the number plus 32, so
    // midiCC 7 takes CC7 and CC39.
    if (f.midiControl == 3) return cc == (f.midiCC & 0x7F);
    if (f.midiControl == 4) return cc == (f.midiCC & 0x7F) || cc == (f.midiCC & 0x7F) + 32;
    return false;
}

void addStepControlMenu(MenuActions& menu, COptionMenu* into, MacroEdits& edits, const MacroFacts& f, bool increment)
{
    // Bytes 3 and 2 hold the increment's CC and value, bytes 1 and 0 the decrement's; a direction
    // counts as mapped only when both of its bytes are set.
    const int ccByte = increment ? 3 : 1, valueByte = increment ? 2 : 0;
    const int otherCC = increment ? 1 : 3, otherValue = increment ? 0 : 2;
    const bool mapped = byteSet(f.stepCC, ccByte) && byteSet(f.stepCC, valueByte);
    COptionMenu* direction = menu.subMenu(into, increment ? "Increment" : "Decrement",
                                          increment ? kMacroIncrementMenu : kMacroDecrementMenu, {mapped, false});
    const int macro = f.index;
    COptionMenu* ccMenu =
        menu.subMenu(direction, "CC", increment ? kMacroIncrementCCMenu : kMacroDecrementCCMenu);
    // Equal values on both directions would make one controller message do two things.
    const bool valuesEqual = byteSet(f.stepCC, 0) && byteSet(f.stepCC, 2) && byteOf(f.stepCC, 0) == byteOf(f.stepCC, 2);
    for (int cc = 0; cc < 128; ++cc) {
        // A CC is greyed when the value control uses it, or when both directions share a value and
        // the other direction already sits on it: with both values 64 and decrement on CC20,
        // increment's CC20 is greyed.
        const bool disabled =
            isValueController(f, cc) || (valuesEqual && byteSet(f.stepCC, otherCC) && byteOf(f.stepCC, otherCC) == cc);
        menu.add(ccMenu, format("CC%d", cc).c_str(), [&edits, macro, ccByte, cc] { edits.setStepByte(macro, ccByte, cc); },
                 {byteSet(f.stepCC, ccByte) && byteOf(f.stepCC, ccByte) == cc, disabled});
    }
    COptionMenu* valueMenu =
        menu.subMenu(direction, "Value", increment ? kMacroIncrementValueMenu : kMacroDecrementValueMenu);
    // Every value is greyed while this direction's CC collides with the value control; when both
    // directions share a CC, only the other direction's value is greyed.
    const bool ccTaken = byteSet(f.stepCC, ccByte) && isValueController(f, byteOf(f.stepCC, ccByte));
    const bool sameCC = byteSet(f.stepCC, ccByte) && byteSet(f.stepCC, otherCC) &&
                        byteOf(f.stepCC, ccByte) == byteOf(f.stepCC, otherCC);
    for (int v = 0; v < 128; ++v) {
        const bool disabled =
            ccTaken || (sameCC && byteSet(f.stepCC, otherValue) && byteOf(f.stepCC, otherValue) == v);
        menu.add(valueMenu, format("%d", v).c_str(),
                 [&edits, macro, valueByte, v] { edits.setStepByte(macro, valueByte, v); },
                 {byteSet(f.stepCC, valueByte) && byteOf(f.stepCC, valueByte) == v, disabled});
    }
    menu.separator(direction);
    if (mapped) {
        char text[64];
        std::snprintf(text, sizeof text, "Mapped to CC%d value %d", byteOf(f.stepCC, ccByte), byteOf(f.stepCC, valueByte));
        // The summary line has no action and is added disabled, so it only shows the mapping.
        menu.add(direction, text, nullptr, {false, true});
    }
    addLearnItems(menu, direction, edits, macro, increment ? 1 : 2, mapped);
}

void addNoteOnMenu(MenuActions& menu, COptionMenu* into, MacroListMenuContext& context, const MacroFacts& f)
{
    MacroEdits& edits = context.edits;
    const int macro = f.index;
    // Ticks in the note menus appear only in mode 5, so another mode's packed fields never tick an
    // item here.
    const bool noteMode = f.midiControl == 5;
    const MidiControl c = unpackMidiControl(f.midiCC);
    COptionMenu* note = menu.subMenu(into, "Note on", kMacroNoteOnMenu, {noteMode, false});
    COptionMenu* channel = menu.subMenu(note, "Channel", kMacroNoteChannelMenu);
    for (int ch = 0; ch <= 16; ++ch) {
        const std::string title = ch == 0 ? std::string("Any channel") : format("Channel %d", ch);
        // Item 0 is any channel; the tick compares the stored channel plus one, so a stored -1
        // ticks Any channel and 0 ticks Channel 1.
        menu.add(channel, title.c_str(), [&edits, macro, ch] { edits.setNoteField(macro, NoteField::channel, ch); },
                 {noteMode && c.channel + 1 == ch, false});
    }
    COptionMenu* start = menu.subMenu(note, "Key range start", kMacroNoteStartMenu);
    addKeyItems(menu, start, context, 0, 127, noteMode ? c.start : -1,
                [&edits, macro](int key) { edits.setNoteField(macro, NoteField::start, key); });
    COptionMenu* end = menu.subMenu(note, "Key range end", kMacroNoteEndMenu);
    addKeyItems(menu, end, context, 0, 127, noteMode ? c.end : -1,
                [&edits, macro](int key) { edits.setNoteField(macro, NoteField::end, key); });
    if (f.type == kMacroTypeTranspose) {
        COptionMenu* zero = menu.subMenu(note, "Map zero to key", kMacroNoteZeroMenu);
        // The zero menu spans the key range only, ticks start plus zeroOffset, and stores the
        // offset from start; with start above end it is empty.
        addKeyItems(menu, zero, context, c.start, c.end, noteMode ? c.start + c.zeroOffset : -1,
                    [&edits, macro](int offset) { edits.setNoteField(macro, NoteField::zero, offset); });
        menu.add(note, "Use lowest played note", [&edits, macro] { edits.toggleNoteFlag(macro, 23); },
                 {noteMode && c.lowestHeld, false});
    } else {
        menu.add(note, "Map range start to zero", [&edits, macro] { edits.toggleNoteFlag(macro, 31); },
                 {noteMode && c.startAtZero, false});
    }
}

}  // namespace

const std::vector<const char*>& macroTypeMenuNames()
{
    // Menu order; the table in macroTypeFromName is in type-number order, where the menu's fifth
    // name sits last.
    static const std::vector<const char*> names{"Bend",
                                                "Switch",
                                                "Randomise",
                                                "Reference frequency bend",
                                                "Reference frequency step",
                                                "Scale morph",
                                                "Expand/contract",
                                                "Snap to ratio",
                                                "Transpose",
                                                "Priority adjuster"};
    return names;
}

int macroTypeFromName(const char* name)
{
    // Index is the type number: "Scale morph" gives 4 and "Reference frequency step" gives 9.
    static const char* const byType[kNumMacroTypes] = {"Bend",          "Switch",
                                                       "Randomise",     "Reference frequency bend",
                                                       "Scale morph",   "Expand/contract",
                                                       "Snap to ratio", "Transpose",
                                                       "Priority adjuster", "Reference frequency step"};
    // A null name or a name not in the table gives -1.
    for (int t = 0; name && t < kNumMacroTypes; ++t)
        if (std::strcmp(name, byType[t]) == 0) return t;
    return -1;
}

std::string macroKeyLabel(int key, const NoteNaming& naming, int octaveStart)
{
    char text[64];
    const char* name = naming.names[static_cast<size_t>(key % 12)].c_str();
    // Format 2 prints the key as two hex digits with an h; any other prints decimal. Key 60 with
    // octaveStart -1 reads octave 4 and takes names[0].
    std::snprintf(text, sizeof text, naming.format == 2 ? "%2.2Xh : %s%d" : "%d : %s%d", key, name,
                  key / 12 + octaveStart);
    return text;
}

void buildMacroTypeMenu(MenuActions& menu, MacroListMenuContext& context, int macro)
{
    menu.clear();
    const auto facts = context.edits.page.facts(macro);
    if (!facts) return;
    MacroEdits& edits = context.edits;
    COptionMenu* root = menu.root();
    // Choosing Bypassed sets type -1, the value shownType reports for a bypassed macro.
    menu.add(root, "Bypassed", [&edits, macro] { edits.chooseType(macro, -1); }, {facts->shownType() == -1, false});
    for (const char* name : macroTypeMenuNames()) {
        const int type = macroTypeFromName(name);
        // The priority adjuster is left out of the scale page's type list.
        if (type == kMacroTypePriorityAdjuster && edits.page.scalePage) continue;
        menu.add(root, name, [&edits, macro, type] { edits.chooseType(macro, type); },
                 {facts->shownType() == type, false});
    }
}

void buildMacroAddMenu(MenuActions& menu, MacroListMenuContext& context)
{
    menu.clear();
    MacroEdits& edits = context.edits;
    COptionMenu* root = menu.root();
    const int count = edits.page.count();
    for (const char* name : macroTypeMenuNames()) {
        const int type = macroTypeFromName(name);
        if (type == kMacroTypePriorityAdjuster && edits.page.scalePage) continue;
        // The count is taken when the menu is built, so new macros are inserted after the last one
        // shown.
        menu.add(root, name, [&edits, count, type] { edits.insertNew(count, type); });
    }
    if (count == 0) return;
    COptionMenu* copyOf = menu.subMenu(root, "Copy of", kMacroCopyOfMenu);
    // Items read Macro 1 to Macro count, while insertCopy gets the zero-based index k - 1.
    for (int k = 1; k <= count; ++k)
        menu.add(copyOf, format("Macro %d", k).c_str(), [&edits, count, k] { edits.insertCopy(count, k - 1); });
}

void buildMacroRowMenu(MenuActions& menu, MacroListMenuContext& context, int macro, const std::vector<int>& selected,
                       std::shared_ptr<std::unique_ptr<Macro>> copied)
{
    menu.clear();
    // No selection gives an empty menu; several selected rows get Delete alone, which removes them
    // all.
    if (selected.empty()) return;
    MacroEdits& edits = context.edits;
    COptionMenu* root = menu.root();
    menu.add(root, "Delete", [&edits, selected] { edits.remove(selected); });
    if (selected.size() != 1) return;
    // The shared slot is held by both the list and the closure, so a copy made here is what later
    // pastes read; an empty newCopyOf result keeps the earlier copy.
    menu.add(root, "Copy", [&edits, macro, copied] {
        if (auto copy = edits.page.newCopyOf(macro)) *copied = std::move(copy);
    });
    // Paste is greyed with nothing copied, or for a copied priority adjuster on the scale page;
    // the closure still checks the slot when chosen.
    const bool pasteRefused = !*copied || (edits.page.scalePage && (*copied)->type == kMacroTypePriorityAdjuster);
    menu.add(root, "Paste", [&edits, macro, copied] {
        if (*copied) edits.paste(macro, **copied);
    }, {false, pasteRefused});
}

void buildMacroMidiMenu(MenuActions& menu, MacroListMenuContext& context, int macro)
{
    menu.clear();
    MacroEdits& edits = context.edits;
    const auto found = edits.page.facts(macro);
    // A missing or bypassed macro gets no MIDI menu at all.
    if (!found || found->shownType() == -1) return;
    const MacroFacts& f = *found;
    const int t = f.type;
    const bool stepping = isSteppingMacro(t);
    COptionMenu* root = menu.root();
    if (t == kMacroTypeSwitch || t == kMacroTypeTranspose) addNoteOnMenu(menu, root, context, f);
    // Velocity, pitch bend, aftertouch and 14-bit CC are offered only to non-stepping macros;
    // velocity is also held back from the priority adjuster.
    if (!stepping && t != kMacroTypePriorityAdjuster)
        menu.add(root, "Velocity", [&edits, macro] { edits.setMidiMode(macro, 7, 0); }, {f.midiControl == 7, false});
    if (t == kMacroTypeBend || t == kMacroTypeRandomise) {
        COptionMenu* steps = menu.subMenu(root, "Step velocity", kMacroStepVelocityMenu, {f.midiControl == 8, false});
        addStepItems(menu, steps, edits.page.stepCount(), [&edits, macro](int k) { edits.setMidiMode(macro, 8, k); },
                     [&f](int k) { return f.midiControl == 8 && f.midiCC == k; });
    }
    if (!stepping) {
        menu.add(root, "Pitch Bend", [&edits, macro] { edits.setMidiMode(macro, 1, 0); }, {f.midiControl == 1, false});
        menu.add(root, "Aftertouch", [&edits, macro] { edits.setMidiMode(macro, 2, 0); }, {f.midiControl == 2, false});
    }
    COptionMenu* cc = menu.subMenu(root, "CC", kMacroMidiCCMenu, {f.midiControl == 3, false});
    for (int k = 0; k < 128; ++k) {
        // For a stepping macro, a CC already taken by a mapped increment or decrement direction is
        // greyed.
        const bool disabled = stepping && ((byteSet(f.stepCC, 2) && byteSet(f.stepCC, 3) && byteOf(f.stepCC, 3) == k) ||
                                           (byteSet(f.stepCC, 0) && byteSet(f.stepCC, 1) && byteOf(f.stepCC, 1) == k));
        menu.add(cc, format("CC%d", k).c_str(), [&edits, macro, k] { edits.setMidiMode(macro, 3, k); },
                 {f.midiControl == 3 && (f.midiCC & 0x7F) == k, disabled});
    }
    if (!stepping) {
        COptionMenu* wide = menu.subMenu(root, "14-bit CC", kMacroMidi14BitMenu, {f.midiControl == 4, false});
        for (int k = 0; k < 32; ++k) {
            char title[64];
            std::snprintf(title, sizeof title, "CC%d (MSB)/CC%d (LSB)", k, k + 32);
            menu.add(wide, title, [&edits, macro, k] { edits.setMidiMode(macro, 4, k); },
                     {f.midiControl == 4 && (f.midiCC & 0x7F) == k, false});
        }
    }
    menu.separator(root);
    addLearnItems(menu, root, edits, macro, 0, f.midiControl != 0);
    // A single CC below 127, or a 14-bit pair starting at 30 or lower, leaves a next number for
    // the following macro.
    const bool chainable = (f.midiControl == 3 && (f.midiCC & 0x7F) < 127) || (f.midiControl == 4 && (f.midiCC & 0x7F) <= 30);
    // Offered only when not learning, when a control is mapped and when another macro follows this
    // one.
    if (!edits.isLearning(macro, 0) && f.midiControl != 0 && chainable && macro + 1 < edits.page.count())
        menu.add(root, "Continue assigning macros to MIDI CCs from here", [&edits, macro] { edits.continueAssigning(macro); });
    if (stepping) {
        menu.separator(root);
        addStepControlMenu(menu, root, edits, f, true);
        addStepControlMenu(menu, root, edits, f, false);
    }
}

}  // namespace rareri
