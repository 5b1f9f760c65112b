// The keyboard-map and automatic-mapping menus on the master's open editor:
// a choice posts records, the engine lays the pattern, and the automatic
// menu shows the stored choice when it opens again.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "master/editor/ScaleInfo/MappingMenus.h"
#include "master/engine/RareriEditorTags.h"

#include <functional>

using namespace rareri;

namespace {

// Returns the first count map entries, or fewer if the map is shorter, so a case with too many
// expected entries fails its comparison instead of reading past the end.
std::vector<int> firstPositions(const ScaleDefinition& d, size_t count)
{
    return {d.mapping.begin(), d.mapping.begin() + std::ptrdiff_t(std::min(count, d.mapping.size()))};
}

}  // namespace

TEST(OctaveItems, ReadOneOctaveThenOctaves)
{
    // Only 1 takes the singular; every other count gets "Octaves".
    EXPECT_EQ(octaveItemText(1), "1 Octave");
    EXPECT_EQ(octaveItemText(2), "2 Octaves");
    EXPECT_EQ(octaveItemText(10), "10 Octaves");
}

// Each case opens the keyboard menu, walks its sub-menus and reads back the map size and first
// positions; -1 marks a key with no step.
TEST_F(InfoFixture, KeyboardMenuPatternsLayTheStepsOnTheKeys)
{
    struct Case {
        const char* name;
        std::vector<int> path;  // entry indexes from the keyboard menu down
        int mapSize;
        std::vector<int> firstPositions;
    };
    // For example, "spread over 2 octaves" gives each of the 12 steps two keys, so the map size is
    // 24 and it starts 0, 0, 1, 1. "Restart after 2 octaves" maps the first 12 keys and leaves the
    // next ones at -1.
    const Case cases[] = {
        {"chromatic restart after 2 octaves", {0, 1, 1}, 24, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, -1}},
        {"chromatic continuous", {0, 0}, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"chromatic spread over 2 octaves", {0, 3, 1}, 24, {0, 0, 1, 1, 2, 2}},
        {"white keys restart after 1 octave", {1, 0, 0}, 12, {0, -1, 1, -1, 2, 3, -1, 4}},
    };
    for (const Case& c : cases) {
        change(kGUIKeyboardMenu, 1);
        COptionMenu* top = menu(kKeyboardMenu);
        ASSERT_TRUE(top && top->isOpen()) << c.name;
        COptionMenu* at = top;
        // Every index but the last picks a sub-menu; the last index is the entry chosen in the
        // menu reached.
        for (size_t i = 0; i + 1 < c.path.size(); ++i) at = at->getSubMenu(c.path[i]);
        ASSERT_TRUE(at) << c.name;
        ASSERT_TRUE(top->choose(at, c.path.back())) << c.name;
        settle();
        const ScaleDefinition d = active();
        EXPECT_EQ(d.mapsize, c.mapSize) << c.name;
        EXPECT_EQ(firstPositions(d, c.firstPositions.size()), c.firstPositions) << c.name;
    }
}

TEST_F(InfoFixture, RemoveAllMappingsKeepsOnlyTheReferenceStep)
{
    // Unlinking lets REF NOTE move to 69 while MAP START stays at 60.
    change(kLinkTonicKey, 0);
    change(kRefKey, 69);
    ASSERT_EQ(active().refkey, 69);
    ASSERT_EQ(active().tonickey, 60);
    change(kGUIKeyboardMenu, 1);
    // Entry 3 of the keyboard menu itself is chosen, with no sub-menu.
    choose(menu(kKeyboardMenu), menu(kKeyboardMenu), 3);
    // Key 69 is 69 − 60 = 9 positions past the map start, so only position 9 keeps its step and
    // the other 11 become -1.
    std::vector<int> expected(12, -1);
    expected[9] = 9;
    EXPECT_EQ(firstPositions(active(), 12), expected);
}

TEST_F(InfoFixture, AutomaticChoiceIsLaidStoredAndCheckedWhenTheMenuOpensAgain)
{
    change(kGUIAutoMapMenu, 1);
    COptionMenu* top = menu(kAutoMapMenu);
    ASSERT_TRUE(top && top->isOpen());
    // "Map to black keys" > "Spread over" > "3 Octaves".
    choose(top, top->getSubMenu(3)->getSubMenu(2), 2);
    withActive([](Scale& s) {
        EXPECT_EQ(s.autoMappingTag, kAutoMapMenuBlackSpread);
        EXPECT_EQ(s.autoMappingNumOctaves, 3);
        // 3 octaves × 12 keys = 36 positions.
        EXPECT_EQ(s.definition.mapsize, 36);
    });
    // Reopening rebuilds the check marks from the stored tag and octave count, at each of the
    // three menu levels.
    change(kGUIAutoMapMenu, 1);
    EXPECT_TRUE(top->isCheckEntry(3));
    EXPECT_FALSE(top->isCheckEntry(0));
    EXPECT_TRUE(top->getSubMenu(3)->isCheckEntry(2));
    EXPECT_TRUE(top->getSubMenu(3)->getSubMenu(2)->isCheckEntry(2));
    EXPECT_FALSE(top->getSubMenu(3)->getSubMenu(2)->isCheckEntry(0));
    top->dismiss();

    change(kGUIAutoMapMenu, 1);
    // Entry 0 of the top menu stores kNoAutoMapping, and the check marks move with it.
    choose(top, top, 0);  // "Off"
    withActive([](Scale& s) { EXPECT_EQ(s.autoMappingTag, kNoAutoMapping); });
    change(kGUIAutoMapMenu, 1);
    EXPECT_TRUE(top->isCheckEntry(0));
    EXPECT_FALSE(top->isCheckEntry(3));
    top->dismiss();
}

// The white-key list is for a linked creator scale; unlinked, REF NOTE steps
// through the keys the scale maps (some list entries are dead keys).
TEST_F(InfoFixture, UnlinkedCreatorScaleReferenceNoteStepsThroughItsMappedKeys)
{
    // Scale 0 is put into the scale creator, the only kind of scale these automatic-mapping tests
    // use.
    plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    settle();
    change(kGUIAutoMapMenu, 1);
    COptionMenu* autoMap = menu(kAutoMapMenu);
    // "Map to white keys" > "Restart after" > "1 Octave".
    choose(autoMap, autoMap->getSubMenu(2)->getSubMenu(0), 0);
    change(kLinkTonicKey, 0);
    std::vector<int> mapped;
    withActive([&](Scale& s) {
        ASSERT_EQ(s.autoMappingTag, kAutoMapMenuWhiteRestart);
        ASSERT_FALSE(s.tonicLinked);
        // The keys the automatic map gives steps to, read under the scale's lock.
        mapped = s.mappedKeys;
    });
    ASSERT_GT(mapped.size(), 10u);
    // Value 10 acts as an index into the mapped keys, not as a note: the expected REF NOTE is
    // mapped[10].
    change(kRefKey, 10);  // past one octave's white keys
    EXPECT_EQ(active().refkey, mapped[10]);
}

TEST_F(InfoFixture, AManualMapOnACreatorScaleClearsItsAutomaticChoiceFirst)
{
    plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    settle();
    // The creator scale needs its cache before an automatic map can be laid.
    withActive([](Scale& s) { ASSERT_TRUE(s.scaleCache); });
    change(kGUIAutoMapMenu, 1);
    COptionMenu* autoMap = menu(kAutoMapMenu);
    // "Map to white keys" > "Restart after" > "2 Octaves".
    choose(autoMap, autoMap->getSubMenu(2)->getSubMenu(0), 1);
    withActive([](Scale& s) { ASSERT_EQ(s.autoMappingTag, kAutoMapMenuWhiteRestart); });
    change(kGUIKeyboardMenu, 1);
    COptionMenu* keyboard = menu(kKeyboardMenu);
    choose(keyboard, keyboard->getSubMenu(0), 0);  // "Continuous"
    withActive([](Scale& s) {
        EXPECT_EQ(s.autoMappingTag, kNoAutoMapping);
        // The continuous manual map drops the automatic choice and gives one key per step, so the
        // map size equals the octave size.
        EXPECT_EQ(s.definition.mapsize, s.definition.octsize);
    });
    // One undo brings the automatic choice back.
    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
    // The undo record is applied only once the engine settles, and it restores the automatic
    // choice together with the map.
    settle();
    withActive([](Scale& s) { EXPECT_EQ(s.autoMappingTag, kAutoMapMenuWhiteRestart); });
}

TEST_F(InfoFixture, MapStartOnAWhiteKeyAutomaticMapSnapsDownToAWhiteKey)
{
    plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    settle();
    change(kGUIAutoMapMenu, 1);
    COptionMenu* autoMap = menu(kAutoMapMenu);
    // White keys, restart after 1 octave: MAP START is then kept on white keys.
    choose(autoMap, autoMap->getSubMenu(2)->getSubMenu(0), 0);
    change(kMapStartKey, 66);  // F#3 snaps to F3
    EXPECT_EQ(active().tonickey, 65);
}
