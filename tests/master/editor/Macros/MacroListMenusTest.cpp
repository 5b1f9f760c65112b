// The macro list's menus over the ten macro types: what each offers, what
// a choice posts, and the MIDI assignment rules (note words, controller
// chains, step controls).
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "Platform/kit/COptionMenu.h"
#include "master/editor/Macros/MacroListMenus.h"
#include "master/engine/MacroMidiWords.h"

#include <string>

using namespace rareri;
using namespace rareri::test;

namespace {

// Registers PrivateHome as a GoogleTest global environment, so it is set up before any test here
// runs; the test framework owns the object, and the pointer is kept only so the call runs during
// static initialisation.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Collects each entry's title in menu order, separators included, so an expected list can spell a
// separator as "-".
std::vector<std::string> titles(COptionMenu* menu)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) out.push_back(menu->getEntry(i)->title);
    return out;
}

// Each test builds one of the macro list's menus into `menu` or its own MenuActions, picks entries
// by title and runs the choice; edits go to `poster`, which keeps them without applying them to
// the plug, so only `apply` changes the macros.
struct MenuFixture : MacroFixture {
    RecordingPoster poster;
    // `false` selects the page that is not the scale page; the last test builds a second
    // MacroEdits with `true` for the scale page.
    MacroEdits edits{MacroPageAccess(*plug, false), poster};
    MacroListMenuContext context{edits, plug->noteNaming(), -2};
    ListenerStub listener;
    MenuActions menu{&listener, kMacroMidiMenu};
};

}  // namespace

TEST_F(MenuFixture, TypeMenuChecksTheTypeAndAChoicePostsItWithTheMacrosMidi)
{
    // Macros are added in type order, so macro index and type are equal below, which is why the
    // record's `macro` is compared with `type`.
    for (int type = 0; type < kNumMacroTypes; ++type) addMacro(type);
    for (int type = 0; type < kNumMacroTypes; ++type) {
        // The menu holds Bypassed followed by the ten types, 11 entries, with exactly the macro's
        // own type checked.
        buildMacroTypeMenu(menu, context, type);
        const auto items = titles(menu.root());
        ASSERT_EQ(items.size(), 11u);
        EXPECT_EQ(items[0], "Bypassed");
        int checked = -1;
        for (int32_t i = 0; i < menu.root()->getNbEntries(); ++i)
            if (menu.root()->isCheckEntry(i)) checked = i;
        EXPECT_EQ(macroTypeFromName(items[size_t(checked)].c_str()), type) << type;

        poster.posted.clear();
        poster.events.clear();
        // The Transpose macro switches to Bend instead, since choosing the type a macro already
        // has posts nothing.
        const char* other = type == kMacroTypeTranspose ? "Bend" : "Transpose";
        ASSERT_TRUE(chooseByTitles(menu.root(), {other}));
        ASSERT_TRUE(menu.runChoice(listener.reported));
        const auto& record = poster.only<MacroEDLEntry>();
        EXPECT_EQ(record.action, MacroEDLEntry::kType);
        EXPECT_EQ(record.macro, type);
        EXPECT_EQ(record.scale, -1);
        EXPECT_EQ(record.value, macroTypeFromName(other));
        // A Transpose starts at its centre within the same undo step.
        std::vector<std::string> expected{"begin", "gesture " + std::to_string(8 + type), "end"};
        if (type == kMacroTypeTranspose) expected = {"begin", "end"};
        EXPECT_EQ(poster.events, expected);
    }
    // Choosing the type it has posts nothing.
    poster.posted.clear();
    // The loop only recorded its posts, so macro 0 is still type 0, Bend.
    buildMacroTypeMenu(menu, context, 0);
    ASSERT_TRUE(chooseByTitles(menu.root(), {"Bend"}));
    menu.runChoice(listener.reported);
    EXPECT_TRUE(poster.posted.empty());
}

TEST_F(MenuFixture, MidiMenuOffersWhatEachTypeCanBeControlledBy)
{
    for (int type = 0; type < kNumMacroTypes; ++type) addMacro(type);
    using T = std::vector<std::string>;
    const T plain{"Velocity", "Pitch Bend", "Aftertouch", "CC", "14-bit CC", "-", "Learn..."};
    const T stepVelocity{"Velocity", "Step velocity", "Pitch Bend", "Aftertouch", "CC", "14-bit CC", "-", "Learn..."};
    const T stepping{"CC", "-", "Learn...", "-", "Increment", "Decrement"};
    const T noteStepping{"Note on", "CC", "-", "Learn...", "-", "Increment", "Decrement"};
    // Indexed by macro type, each entry is the full top-level title list, separators included.
    const T expected[kNumMacroTypes] = {
        stepVelocity,                                                  // Bend
        noteStepping,                                                  // Switch
        stepVelocity,                                                  // Randomise
        plain,                                                         // Reference frequency bend
        plain,                                                         // Scale morph
        plain,                                                         // Expand/contract
        plain,                                                         // Snap to ratio
        noteStepping,                                                  // Transpose
        T{"Pitch Bend", "Aftertouch", "CC", "14-bit CC", "-", "Learn..."},  // Priority adjuster
        stepping,                                                      // Reference frequency step
    };
    for (int type = 0; type < kNumMacroTypes; ++type) {
        buildMacroMidiMenu(menu, context, type);
        EXPECT_EQ(titles(menu.root()), expected[type]) << type;
    }
    // A bypassed macro has no MIDI menu.
    auto bypass = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kType, -1, 0);
    // A type value of -1 is Bypassed. `apply` changes the plug itself, unlike a post.
    bypass->value = -1;
    apply(std::move(bypass));
    buildMacroMidiMenu(menu, context, 0);
    EXPECT_EQ(menu.root()->getNbEntries(), 0);
}

TEST_F(MenuFixture, MidiChoicesPostTheModeAndKeepTheStepWord)
{
    addMacro(kMacroTypeBend);
    struct Case {
        std::vector<const char*> path;
        int mode;
        int value;
    };
    // Each path walks from the top menu into a submenu. For example, "CC" then "CC74" posts mode 3
    // with value 74. A 14-bit pair posts only its MSB, 5, whose LSB is 37, that is 5 + 32.
    const Case cases[] = {
        {{"Pitch Bend"}, 1, 0},          {{"Aftertouch"}, 2, 0},        {{"Velocity"}, 7, 0},
        {{"CC", "CC74"}, 3, 74},         {{"14-bit CC", "CC5 (MSB)/CC37 (LSB)"}, 4, 5},
        {{"Step velocity", "Period"}, 8, 11},
    };
    for (const Case& c : cases) {
        poster.posted.clear();
        buildMacroMidiMenu(menu, context, 0);
        ASSERT_TRUE(chooseByTitles(menu.root(), c.path)) << c.path.back();
        menu.runChoice(listener.reported);
        const auto& record = poster.only<MacroEDLEntry>();
        EXPECT_EQ(record.action, MacroEDLEntry::kMidi);
        EXPECT_EQ(record.midiControl, c.mode) << c.path.back();
        EXPECT_EQ(record.value, c.value) << c.path.back();
        // value2 is -1 for every case, the same value the next test sets for a plain MIDI
        // assignment.
        EXPECT_EQ(record.value2, -1);
    }
}

TEST(MacroNoteWord, AMovedRangeStartTakesTheZeroKeyAlongWithinTheOldSpan)
{
    // The packed note word keeps the start in bits 0–6, the end in bits 8–14, the channel in bits
    // 16–22 and the zero-key offset in bits 24–30; here the start is 60, the end is 72 and the
    // offset is 3.
    const int32_t word = 60 | 72 << 8 | 3 << 24;
    // Moving the start from 60 to 62 raises the stored offset by the same 2, from 3 to 5.
    const int32_t moved = replaceNoteField(word, NoteField::start, 62);
    EXPECT_EQ(moved & 0x7F, 62);
    EXPECT_EQ((moved >> 24) & 0x7F, 5);
    // A start of 70 would give an offset of 13, but the stored value stops at 12, the old 60..72
    // span. Unpacking then limits it to 2, the width of 70..72.
    const int32_t far = replaceNoteField(word, NoteField::start, 70);
    EXPECT_EQ((far >> 24) & 0x7F, 12);
    EXPECT_EQ(unpackMidiControl(far).zeroOffset, 2);  // read within 70..72
    // An end below the start reads as the start; the channel keeps 0 = any.
    EXPECT_EQ((replaceNoteField(word, NoteField::end, 10) >> 8) & 0x7F, 60);
    EXPECT_EQ((replaceNoteField(word, NoteField::channel, 0) >> 16) & 0x7F, 0);
    EXPECT_EQ((replaceNoteField(word, NoteField::channel, 16) >> 16) & 0x7F, 16);
}

TEST_F(MenuFixture, ContinueAssigningChainsControllersAndStopsAtTheLast)
{
    struct Case {
        int mode;
        int cc;
        std::vector<int> types;  // macros after the first
        std::vector<std::pair<int, int>> expected;  // macro, CC
    };
    // Case one gives CC 125 to a Bend macro followed by three more; only macros 1 and 2 get 126
    // and 127. Case two gives 14-bit 29, and the Switch, Transpose and Reference frequency step
    // macros, which offer no 14-bit CC, are skipped. That leaves macros 2 and 5 with 30 and 31,
    // and macro 6 gets nothing.
    const Case cases[] = {
        {3, 125, {0, 0, 0}, {{1, 126}, {2, 127}}},
        {4, 29, {kMacroTypeSwitch, 0, kMacroTypeTranspose, kMacroTypeRefFreqStep, 0, 0}, {{2, 30}, {5, 31}}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh plug so macros from the previous case are gone. The fixture's
        // `edits` still points at the old plug, so a local MacroEdits is built on the new one.
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        MacroEdits local(MacroPageAccess(*plug, false), poster);
        addMacro(kMacroTypeBend);
        for (int t : c.types) addMacro(t);
        auto midi = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
        midi->midiControl = c.mode;
        midi->value = c.cc;
        midi->value2 = -1;
        apply(std::move(midi));
        poster.posted.clear();
        local.continueAssigning(0);
        // The whole chain is posted as one group, one MIDI record per assigned macro.
        const auto& group = poster.only<EDLGroupEntry>();
        ASSERT_EQ(group.children.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto& r = static_cast<const MacroEDLEntry&>(*group.children[i]);
            EXPECT_EQ(r.macro, c.expected[i].first);
            EXPECT_EQ(r.value, c.expected[i].second);
            EXPECT_EQ(r.midiControl, c.mode);
        }
    }
}

TEST_F(MenuFixture, StepControlBytesAndTheirUnlearn)
{
    addMacro(kMacroTypeSwitch);
    // Increment CC 64 value 1, decrement CC 20 value 2.
    auto midi = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
    midi->midiControl = 0;
    // The step word packs the increment CC in bits 24–31, its value in bits 16–23, the decrement
    // CC in bits 8–15 and its value in bits 0–7.
    midi->value2 = static_cast<int32_t>(64u << 24 | 1u << 16 | 20u << 8 | 2u);
    apply(std::move(midi));
    ASSERT_EQ(globalMacro(0).stepCC, static_cast<int32_t>(64u << 24 | 1u << 16 | 20u << 8 | 2u));

    buildMacroMidiMenu(menu, context, 0);
    ASSERT_TRUE(chooseByTitles(menu.root(), {"Increment", "Unlearn"}));
    menu.runChoice(listener.reported);
    // Unlearning the increment sets its two bytes to 0xFF and leaves the decrement's CC 20 and
    // value 2.
    EXPECT_EQ(static_cast<uint32_t>(poster.only<MacroEDLEntry>().value2), 0xFFFF0000u | 20u << 8 | 2u);

    // The increment's CC list disables the decrement's controller only when
    // the values match; here they differ.
    poster.posted.clear();
    // The unlearn was only posted, so this menu is built from the same applied word, with
    // increment CC 64 and value 1.
    buildMacroMidiMenu(menu, context, 0);
    ASSERT_TRUE(chooseByTitles(menu.root(), {"Decrement", "Value", "9"}));
    menu.runChoice(listener.reported);
    EXPECT_EQ(static_cast<uint32_t>(poster.only<MacroEDLEntry>().value2) & 0xFFu, 9u);
}

TEST_F(MenuFixture, RowMenuDeletesEverySelectedMacroAndPastesOnlyAfterACopy)
{
    for (int i = 0; i < 3; ++i) addMacro(kMacroTypeBend);
    // The shared holder outlives each menu build, so a Copy chosen in one row menu is what a later
    // Paste in another row menu uses.
    auto copied = std::make_shared<std::unique_ptr<Macro>>();
    MenuActions rows(&listener, kMacroRowMenu);
    // Row 0 is clicked with rows 0 and 2 selected; with more than one row selected, only Delete is
    // offered, and it posts every selected index.
    buildMacroRowMenu(rows, context, 0, {0, 2}, copied);
    EXPECT_EQ(titles(rows.root()), std::vector<std::string>{"Delete"});
    ASSERT_TRUE(chooseByTitles(rows.root(), {"Delete"}));
    rows.runChoice(listener.reported);
    EXPECT_EQ(poster.only<MacroListEDLEntry>().indices, (std::vector<int32_t>{0, 2}));

    poster.posted.clear();
    buildMacroRowMenu(rows, context, 1, {1}, copied);
    EXPECT_EQ(titles(rows.root()), (std::vector<std::string>{"Delete", "Copy", "Paste"}));
    // Paste is listed but cannot be chosen until something has been copied.
    EXPECT_FALSE(chooseByTitles(rows.root(), {"Paste"}));  // nothing copied yet
    ASSERT_TRUE(chooseByTitles(rows.root(), {"Copy"}));
    rows.runChoice(listener.reported);
    // Copy only fills the shared holder; it posts no edit.
    EXPECT_TRUE(poster.posted.empty());
    buildMacroRowMenu(rows, context, 2, {2}, copied);
    ASSERT_TRUE(chooseByTitles(rows.root(), {"Paste"}));
    rows.runChoice(listener.reported);
    EXPECT_EQ(poster.only<MacroListEDLEntry>().action, MacroListEDLEntry::kPaste);
}

// A copy the user makes as a new macro ("Copy", each "Paste" of it, "Copy
// of") plays new random amounts; the macro copied keeps its own.
TEST_F(MenuFixture, CopiesMadeAsNewMacrosDrawNewRandomAmounts)
{
    addMacro(kMacroTypeRandomise);
    const auto table = [](const Macro& macro) {
        std::vector<double> values;
        // The random amounts are atomics, so each is read with `load` into a plain vector for
        // comparison.
        for (const auto& value : macro.randomValues) values.push_back(value.load());
        return values;
    };
    const std::vector<double> source = table(*plug->macros.macros.at(0));
    auto copied = std::make_shared<std::unique_ptr<Macro>>();
    MenuActions rows(&listener, kMacroRowMenu);
    buildMacroRowMenu(rows, context, 0, {0}, copied);
    ASSERT_TRUE(chooseByTitles(rows.root(), {"Copy"}));
    rows.runChoice(listener.reported);
    ASSERT_TRUE(*copied);
    EXPECT_NE(table(**copied), source) << "Copy";
    buildMacroRowMenu(rows, context, 0, {0}, copied);
    ASSERT_TRUE(chooseByTitles(rows.root(), {"Paste"}));
    rows.runChoice(listener.reported);
    const auto& paste = poster.only<MacroListEDLEntry>();
    ASSERT_EQ(paste.macros.size(), 1u);
    // Each paste draws fresh amounts again, so it differs from the copy held in the holder as well
    // as from the source.
    EXPECT_NE(table(*paste.macros[0]), table(**copied)) << "Paste";

    poster.posted.clear();
    MenuActions add(&listener, kMacroAddMenu);
    buildMacroAddMenu(add, context);
    ASSERT_TRUE(chooseByTitles(add.root(), {"Copy of", "Macro 1"}));
    add.runChoice(listener.reported);
    const auto& insert = poster.only<MacroListEDLEntry>();
    ASSERT_EQ(insert.macros.size(), 1u);
    EXPECT_NE(table(*insert.macros[0]), source) << "Copy of";
    // None of the copies changed the source macro's own amounts.
    EXPECT_EQ(table(*plug->macros.macros.at(0)), source);
}

TEST_F(MenuFixture, AddMenuOffersCopiesOnlyWhenThePageHasMacros)
{
    MenuActions add(&listener, kMacroAddMenu);
    buildMacroAddMenu(add, context);
    // With no macros on the page, the menu holds only the ten types and no "Copy of" entry.
    EXPECT_EQ(titles(add.root()).size(), 10u);
    ASSERT_TRUE(chooseByTitles(add.root(), {"Snap to ratio"}));
    add.runChoice(listener.reported);
    EXPECT_EQ(poster.only<MacroListEDLEntry>().type, kMacroTypeSnapToRatio);

    addMacro(kMacroTypeBend);
    poster.posted.clear();
    buildMacroAddMenu(add, context);
    ASSERT_TRUE(chooseByTitles(add.root(), {"Copy of", "Macro 1"}));
    add.runChoice(listener.reported);
    const auto& copy = poster.only<MacroListEDLEntry>();
    EXPECT_EQ(copy.action, MacroListEDLEntry::kInsertCopy);
    // The copy is inserted at index 1, just after the single macro it was made from.
    EXPECT_EQ(copy.indices, std::vector<int32_t>{1});

    // The scale page takes no Priority adjuster.
    MacroEdits scale(MacroPageAccess(*plug, true), poster);
    MacroListMenuContext scaleContext{scale, plug->noteNaming(), -2};
    buildMacroAddMenu(add, scaleContext);
    // The scale page's add menu offers no Priority adjuster entry, so the choice fails.
    EXPECT_FALSE(chooseByTitles(add.root(), {"Priority adjuster"}));
}
