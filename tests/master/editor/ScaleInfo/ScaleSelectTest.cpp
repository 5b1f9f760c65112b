// MIDI selection of the active and morph scale through the menus of the
// master's open editor: each choice posts the target's whole setup, a learn
// arms the engine, and the engine's MIDI path then learns and selects.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "master/editor/ScaleInfo/ScaleSelectMenus.h"
#include "master/engine/RareriEditorTags.h"
#include "master/model/Macro.h"

#include <thread>

using namespace rareri;

namespace {

int entryTitled(const COptionMenu* menu, const std::string& title)
{
    for (int i = 0; menu && i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->title == title) return i;
    return -1;
}

struct SelectFixture : InfoFixture {
    SelectFixture() { addScaleMorphMacro(); }
    ~SelectFixture() override { MidiMap::instance().armLearn(-1); }

    // Opens the MIDI selection menu and, from the target's menu (0 active,
    // 1 morph) down through the sub-menus titled path, chooses the entry
    // titled last, or the entry index when last is empty.
    void select(int target, const std::vector<std::string>& path, const std::string& last, int index = -1)
    {
        change(kScaleListMenuMidi, 1);
        COptionMenu* top = menu(kScaleListMenuMidi);
        ASSERT_TRUE(top && top->isOpen());
        COptionMenu* at = top->getSubMenu(target);
        for (const std::string& title : path) {
            ASSERT_TRUE(at) << title;
            at = at->getSubMenu(entryTitled(at, title));
        }
        ASSERT_TRUE(at) << last;
        const int chosen = last.empty() ? index : entryTitled(at, last);
        ASSERT_TRUE(top->choose(at, chosen)) << last << " " << index;
        settle();
    }
    SelectWords words(bool morph) { return plug->scaleSelectMidi[morph ? 1 : 0].load(); }
    // The field of the Scale or Morph Scale parameter that shows its learn.
    CControl* field(int parameter)
    {
        for (int i = editor().findNextIndexWithTag(parameter, -1); i >= 0;
             i = editor().findNextIndexWithTag(parameter, i))
            if (dynamic_cast<nCanMIDILearn*>(editor().getControl(i))) return editor().getControl(i);
        return nullptr;
    }
    bool lit(int parameter)
    {
        auto* learnable = dynamic_cast<nCanMIDILearn*>(field(parameter));
        return learnable && learnable->isMIDILearn();
    }
    // A macro of the global list whose MIDI learn the engine arms.
    void armMacroLearn()
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = kMacroTypeBend;
        plug->postEntry(std::move(insert));
        settle();
        plug->setMacroLearnTarget(0);
        ASSERT_EQ(plug->macroLearn(), 0);
    }
    // A second scale, after the first.
    void addScale()
    {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = 1;
        plug->postEntry(std::move(insert));
        settle();
    }
    // One host message as the audio thread hands it over.
    void host(uint8_t status, uint8_t data1, uint8_t data2)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.midiData[0] = char(status);
        e.midiData[1] = char(data1);
        e.midiData[2] = char(data2);
        VstEvents block{};
        block.numEvents = 1;
        block.events[0] = reinterpret_cast<VstEvent*>(&e);
        plug->processEvents(&block);
        settle();
    }
};

}  // namespace

// MIDI SELECT offers the morph scale only while an enabled scale morph macro
// can follow it, as the scale list's MIDI menu does.
TEST_F(InfoFixture, MidiSelectOffersTheMorphScaleOnlyWithAMorphMacro)
{
    auto targets = [&] {
        change(kScaleListMenuMidi, 1);
        COptionMenu* top = menu(kScaleListMenuMidi);
        std::vector<std::string> titles;
        for (int i = 0; top && i < top->getNbEntries(); ++i) titles.push_back(top->getEntry(i)->title);
        if (top) top->dismiss();
        return titles;
    };
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select"}));
    addScaleMorphMacro();
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select", "Morph scale select"}));
    // A morph macro whose scale is fixed does not follow the morph scale.
    plug->postEntry(std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroScaleMorphFixedScale, 1.0f));
    settle();
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select"}));
}

TEST_F(SelectFixture, EachChoicePostsTheTargetsWholeSetup)
{
    struct Case {
        const char* name;
        int target;
        std::vector<std::string> path;
        std::string last;
        int index;
        SelectWords active, morph;
    };
    const Case cases[] = {
        {"active increment controller 20", 0, {"Increment", "CC"}, "", 20, {0, 0, int(0x14ffffffu)}, {0, 0, -1}},
        {"active increment value 1", 0, {"Increment", "Value"}, "", 1, {0, 0, int(0x1401ffffu)}, {0, 0, -1}},
        {"active decrement controller 21", 0, {"Decrement", "CC"}, "", 21, {0, 0, int(0x140115ffu)}, {0, 0, -1}},
        {"active decrement value 2", 0, {"Decrement", "Value"}, "", 2, {0, 0, int(0x14011502u)}, {0, 0, -1}},
        {"program change keeps the step controllers", 0, {}, "Program change", 0, {6, 0, int(0x14011502u)}, {0, 0, -1}},
        {"active controller 7", 0, {"CC"}, "CC7", 0, {3, 7, int(0x14011502u)}, {0, 0, -1}},
        {"morph channel 3", 1, {"Note on", "Channel"}, "Channel 3", 0, {3, 7, int(0x14011502u)}, {5, 3 << 16, -1}},
        // A start above the end takes the end along: the range plays key 36 alone.
        {"morph range start 36", 1, {"Note on", "Key range start"}, "", 36, {3, 7, int(0x14011502u)},
         {5, (3 << 16) | (36 << 8) | 36, -1}},
        {"morph range end 47", 1, {"Note on", "Key range end"}, "", 47, {3, 7, int(0x14011502u)}, {5, (3 << 16) | (47 << 8) | 36, -1}},
        {"morph range starts at scale 1", 1, {"Note on"}, "Map range start to scale 1", 0,
         {3, 7, int(0x14011502u)}, {5, int(0x80000000u | (3 << 16) | (47 << 8) | 36), -1}},
    };
    for (const Case& c : cases) {
        select(c.target, c.path, c.last, c.index);
        const SelectWords active = words(false), morph = words(true);
        EXPECT_EQ(active.control, c.active.control) << c.name;
        EXPECT_EQ(active.word, c.active.word) << c.name;
        EXPECT_EQ(active.stepWord, c.active.stepWord) << c.name;
        EXPECT_EQ(morph.control, c.morph.control) << c.name;
        EXPECT_EQ(morph.word, c.morph.word) << c.name;
        EXPECT_EQ(morph.stepWord, c.morph.stepWord) << c.name;
    }
    // "Unlearn" of the increment leaves the decrement as it was.
    select(0, {"Increment"}, "Unlearn");
    EXPECT_EQ(words(false).stepWord, int(0xffff1502u));
}

// Two masters share the MIDI map's learning slot: once the other master's
// editor arms a learn of the same parameter, this editor's menu offers
// learning again, not a cancel of the other's learn.
TEST_F(SelectFixture, AnotherMastersLearnIsNotShownAsThisOnes)
{
    select(0, {}, "Learn...");
    ASSERT_EQ(MidiMap::instance().learningParameter(), kParamScale);
    Plug other(nullptr, &makeMasterEditor);
    MidiMap::instance().armLearn(kParamScale, &other);  // as the other master's editor arms it
    change(kScaleListMenuMidi, 1);
    COptionMenu* selection = menu(kScaleListMenuMidi)->getSubMenu(0);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(entryTitled(selection, "Cancel learn"), -1);
    EXPECT_GE(entryTitled(selection, "Learn..."), 0);
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamScale);
}

TEST_F(SelectFixture, ALearntControllerSelectsTheScaleThroughTheEnginesMidiPath)
{
    addScale();
    ASSERT_EQ(plug->scaleCount(), 2);

    // Learning the morph scale first, then the active one: one learn at a time.
    select(1, {}, "Learn...");
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamMorphScale);
    select(0, {}, "Learn...");
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamScale);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 1);

    host(0xB0, 21, 0);  // the learnt controller
    EXPECT_EQ(MidiMap::instance().learningParameter(), -1);
    EXPECT_EQ(words(false).control, 3);
    EXPECT_EQ(words(false).word, 21);
    EXPECT_EQ(words(true).control, 0);

    host(0xB0, 21, 127);  // the top of the controller: the last scale
    EXPECT_EQ(plug->activeIndex.load(), 1);
    host(0xB0, 21, 0);
    EXPECT_EQ(plug->activeIndex.load(), 0);
}

// A learn of the selection goes through the editor's learn of the Scale or
// Morph Scale parameter: the target's field blinks, an earlier learn (the
// engine's macro learn, the other target's) ends, and "Cancel learn" ends it.
TEST_F(SelectFixture, SelectionLearnsBlinkTheirFieldAndEndEveryOtherLearn)
{
    ASSERT_NE(field(kParamScale), nullptr);
    ASSERT_NE(field(kParamMorphScale), nullptr);
    armMacroLearn();
    select(0, {}, "Learn...");
    EXPECT_EQ(plug->macroLearn(), -1);
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamScale);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 1);
    editor().setLearnBlink(true);
    EXPECT_TRUE(lit(kParamScale));
    EXPECT_FALSE(lit(kParamMorphScale));

    select(1, {"Increment"}, "Learn...");
    EXPECT_FALSE(lit(kParamScale));  // the earlier learn's blink ended
    editor().setLearnBlink(true);
    EXPECT_TRUE(lit(kParamMorphScale));
    EXPECT_FALSE(lit(kParamScale));
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamMorphScale);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 2);

    select(1, {"Increment"}, "Cancel learn");
    EXPECT_EQ(MidiMap::instance().learningParameter(), -1);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 0);
    EXPECT_FALSE(lit(kParamMorphScale));
}

// Once a selection learn is done, "Learn MIDI CC..." on the Scale field
// binds the controller to the parameter, and leaves the selection as learnt.
TEST_F(SelectFixture, AParameterLearnAfterASelectionLearnBindsTheParameter)
{
    select(0, {}, "Learn...");
    host(0xB0, 21, 0);
    ASSERT_EQ(words(false).control, 3);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 0);

    ASSERT_TRUE(editor().controlModifierClicked(field(kParamScale), kRButton));
    COptionMenu* learn = menu(kGUIMIDILearn);
    ASSERT_NE(learn, nullptr);
    ASSERT_EQ(learn->getEntry(0)->title, "Learn MIDI CC...");
    ASSERT_TRUE(learn->choose(learn, 0));
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamScale);
    host(0xB0, 30, 64);
    EXPECT_EQ(MidiMap::instance().parameterOf(30), kParamScale);
    EXPECT_EQ(words(false).control, 3);
    EXPECT_EQ(words(false).word, 21);
    MidiMap::instance().forgetParameter(kParamScale);
}

// While the increment is learned, the decrement's own controller and value
// are passed over: the learn stays armed and no parameter takes them.
TEST_F(SelectFixture, TheOtherDirectionsPairDuringAStepLearnBindsNothing)
{
    select(0, {"Decrement", "CC"}, "", 21);
    select(0, {"Decrement", "Value"}, "", 1);
    select(0, {"Increment"}, "Learn...");
    host(0xB0, 21, 1);
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamScale);
    EXPECT_EQ(MidiMap::instance().parameterOf(21), -1);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 2);
    host(0xB0, 22, 1);
    EXPECT_EQ(MidiMap::instance().learningParameter(), -1);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 0);
    EXPECT_EQ(uint32_t(words(false).stepWord), 0x16011501u);
}

// "Learn MIDI CC..." from a field's learn menu ends the engine's learn of a
// macro first: the next controller binds to the parameter only.
TEST_F(SelectFixture, AParameterLearnFromTheLearnMenuEndsAMacrosLearn)
{
    armMacroLearn();
    const int32_t macroControl = plug->macros.macroAt(0)->midiControl;
    ASSERT_TRUE(editor().controlModifierClicked(field(kParamMorphScale), kRButton));
    COptionMenu* learn = menu(kGUIMIDILearn);
    ASSERT_NE(learn, nullptr);
    ASSERT_TRUE(learn->choose(learn, 0));
    EXPECT_EQ(plug->macroLearn(), -1);
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamMorphScale);
    host(0xB0, 31, 64);
    EXPECT_EQ(MidiMap::instance().parameterOf(31), kParamMorphScale);
    EXPECT_EQ(plug->macros.macroAt(0)->midiControl, macroControl);
    MidiMap::instance().forgetParameter(kParamMorphScale);
}

TEST_F(SelectFixture, NotesInTheRangeSelectTheMorphScale)
{
    addScale();
    select(1, {"Note on", "Key range start"}, "", 36);
    select(1, {"Note on", "Key range end"}, "", 47);
    select(1, {"Note on"}, "Map range start to scale 1");  // key 36 stands for scale 1
    host(0x90, 37, 100);
    EXPECT_EQ(plug->morphIndex.load(), 1);
}

TEST_F(SelectFixture, CancellingALearnDisarmsIt)
{
    select(0, {"Increment"}, "Learn...");
    EXPECT_EQ(MidiMap::instance().learningParameter(), kParamScale);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 2);
    select(0, {"Increment"}, "Cancel learn");
    EXPECT_EQ(MidiMap::instance().learningParameter(), -1);
    EXPECT_EQ(editor().scaleSelectLearn.load(), 0);
}

namespace {

// The checked and the disabled entries of a menu, by index.
struct EntryStates {
    std::vector<int> checked, disabled;
    bool operator==(const EntryStates&) const = default;
};

EntryStates statesOf(const COptionMenu* menu)
{
    EntryStates states;
    for (int i = 0; menu && i < menu->getNbEntries(); ++i) {
        if (menu->getEntry(i)->flags & COptionMenu::kMenuChecked) states.checked.push_back(i);
        if (menu->getEntry(i)->flags & COptionMenu::kMenuDisabled) states.disabled.push_back(i);
    }
    return states;
}

std::vector<int> allValues()
{
    std::vector<int> all;
    for (int v = 0; v < 128; ++v) all.push_back(v);
    return all;
}

// The step word of an increment and a decrement pair (255: unset).
int stepWord(int incrementCC, int incrementValue, int decrementCC, int decrementValue)
{
    return int(uint32_t(incrementCC) << 24 | uint32_t(incrementValue) << 16 | uint32_t(decrementCC) << 8 |
               uint32_t(decrementValue));
}

}  // namespace

// What each setup marks and disables: the main menu's entries (0 "Note on",
// 1 "CC", 2 "Program change", then the learn entries, "Increment" and
// "Decrement"), its CC menu and the two directions' CC and value menus.
TEST_F(SelectFixture, TheMenuMarksTheSetupAndKeepsTheThreeMappingsApart)
{
    struct Case {
        const char* name;
        SelectWords words;
        std::vector<int> mainChecked;
        EntryStates mainCC, incrementCC, incrementValue, decrementCC, decrementValue;
    };
    const int unset = stepWord(255, 255, 255, 255);
    // Without a mode the main menu has one learn entry and "Increment" is
    // entry 6; with "Relearn..." and "Unlearn" it is entry 7.
    const Case cases[] = {
        {"nothing set", {0, 0, unset}, {}, {}, {}, {}, {}, {}},
        {"a note range", {5, 0x00403c, unset}, {0}, {}, {}, {}, {}, {}},
        {"program change", {6, 0, unset}, {2}, {}, {}, {}, {}, {}},
        {"CC 7 keeps the directions off it", {3, 7, unset}, {1}, {{7}, {}}, {{}, {7}}, {}, {{}, {7}}, {}},
        {"14-bit CC 7 also takes CC 39", {4, 7, unset}, {}, {}, {{}, {7, 39}}, {}, {{}, {7, 39}}, {}},
        {"an increment on the main CC takes none of its values",
         {3, 7, stepWord(7, 1, 255, 255)}, {1, 7}, {{7}, {7}}, {{7}, {7}}, {{1}, allValues()}, {{}, {7}}, {}},
        {"increment and decrement on one CC keep their values apart",
         {0, 0, stepWord(20, 1, 20, 2)}, {6, 7}, {{}, {20}}, {{20}, {}}, {{1}, {2}}, {{20}, {}}, {{2}, {1}}},
        {"increment and decrement with one value keep their CCs apart",
         {0, 0, stepWord(20, 5, 21, 5)}, {6, 7}, {{}, {20, 21}}, {{20}, {21}}, {{5}, {}}, {{21}, {20}}, {{5}, {}}},
    };
    for (const Case& c : cases) {
        plug->scaleSelectMidi[0].store(c.words);
        change(kScaleListMenuMidi, 1);
        const COptionMenu* main = menu(kScaleListMenuMidi)->getSubMenu(0);
        ASSERT_TRUE(main) << c.name;
        EXPECT_EQ(statesOf(main).checked, c.mainChecked) << c.name;
        EXPECT_EQ(statesOf(main->getSubMenu(entryTitled(main, "CC"))), c.mainCC) << c.name;
        const COptionMenu* increment = main->getSubMenu(entryTitled(main, "Increment"));
        const COptionMenu* decrement = main->getSubMenu(entryTitled(main, "Decrement"));
        ASSERT_TRUE(increment && decrement) << c.name;
        EXPECT_EQ(statesOf(increment->getSubMenu(0)), c.incrementCC) << c.name;
        EXPECT_EQ(statesOf(increment->getSubMenu(1)), c.incrementValue) << c.name;
        EXPECT_EQ(statesOf(decrement->getSubMenu(0)), c.decrementCC) << c.name;
        EXPECT_EQ(statesOf(decrement->getSubMenu(1)), c.decrementValue) << c.name;
        menu(kScaleListMenuMidi)->dismiss();
    }
}

TEST(ScaleSelectKeys, NamesFollowTheAccidentalLabellingAndHexadecimalNumbers)
{
    const NoteNaming usual = makeNoteNaming(kNoteFormatNames, kDefaultAccidentals);
    const NoteNaming sharps = makeNoteNaming(kNoteFormatNames, 0);
    const NoteNaming flats = makeNoteNaming(kNoteFormatNames, 0b11111);
    const struct {
        int key, octaveOffset;
        bool hexadecimal;
        const NoteNaming& naming;
        const char* expected;
    } cases[] = {
        {60, -2, false, usual, "60 : C3"},   {61, -2, true, usual, "3Dh : C#3"}, {0, -2, false, usual, "0 : C-2"},
        {63, -2, false, usual, "63 : Eb3"},  {63, -2, false, sharps, "63 : D#3"}, {61, -1, false, flats, "61 : Db4"},
        {70, -2, true, sharps, "46h : A#3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyItemText(c.key, c.octaveOffset, c.hexadecimal, c.naming), c.expected) << c.expected;
}
