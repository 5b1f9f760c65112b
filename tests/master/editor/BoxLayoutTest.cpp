// The boxes each layout mode, page and display setting shows, and where.
#include "master/editor/BoxLayout.h"

#include "master/engine/RareriEditorTags.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace rareri;

namespace {

// Boxes are indexed by tag, and a tag placed twice fails the test, because emplace keeps only the
// first placement.
std::map<int, BoxPlacement> byTag(const BoxSettings& s)
{
    std::map<int, BoxPlacement> boxes;
    for (const BoxPlacement& b : placeBoxes(s)) EXPECT_TRUE(boxes.emplace(b.tag, b).second) << "tag twice " << b.tag;
    return boxes;
}

// A box that is decided but not shown is left out, so this set holds only the visible boxes.
std::set<int> shownTags(const BoxSettings& s)
{
    std::set<int> shown;
    for (const auto& [tag, box] : byTag(s))
        if (box.shown) shown.insert(tag);
    return shown;
}

}  // namespace

TEST(BoxLayout, EachSettingShowsItsBoxes)
{
    struct Case {
        const char* name;
        BoxSettings settings;
        std::set<int> shown;
    };
    BoxSettings page1;
    page1.page = 1;
    BoxSettings graphs;
    graphs.page = 2;
    BoxSettings circle = graphs;
    circle.graphDisplay = 1;
    BoxSettings keyboardOnly;
    keyboardOnly.layoutMode = 1;
    // This case also turns the small tuning line off, and the expected set for keyboard only lacks
    // it.
    keyboardOnly.smallTuningLine = false;
    BoxSettings creator;
    creator.creatorMode = true;
    BoxSettings creatorTable = creator;
    creatorTable.creatorDisplay = 1;
    creatorTable.tableMode = 1;
    // Page 2 in creator mode is expected to show the same boxes as plain page 2, without the
    // creator box or its display switch.
    BoxSettings creatorGraphs = creator;
    creatorGraphs.page = 2;
    // Creator mode on top of keyboard only is expected to change nothing: the set stays undo/redo
    // and keyboard.
    BoxSettings creatorKeyboardOnly = keyboardOnly;
    creatorKeyboardOnly.creatorMode = true;
    BoxSettings tallTable;
    tallTable.tableMode = 1;
    BoxSettings midi;
    midi.midiFilesWaiting = true;
    // With MIDI files waiting, the tall table setting is expected to show the MIDI box and the
    // keyboard in place of the tuning table box.
    midi.tableMode = 1;
    // These two boxes are added to every expected set built with `with`, and the two keyboard-only
    // cases list their sets directly without them.
    const int common[] = {kGUIUndoRedoBox, kGUITuningTableFrame};
    auto with = [&](std::set<int> tags) {
        tags.insert(std::begin(common), std::end(common));
        return tags;
    };
    const Case cases[] = {
        {"page 0", BoxSettings{},
         with({kGUIScaleInfoBox, kGUIScaleListBox, kGUITuningTableBox, kGUIKeyboardBox, kGUISmallTuningLineBox})},
        {"page 1", page1,
         with({kGUIMacroListBox, kGUIMacroSettingsBox, kGUITuningTableBox, kGUIKeyboardBox, kGUISmallTuningLineBox})},
        {"line graph", graphs,
         with({kGUIScaleStatsBox, kGUIGeneratorListBox, kGUILineGraphBox, kGUIKeyboardBox, kGUISmallTuningLineBox})},
        {"circle graph", circle,
         with({kGUIScaleStatsBox, kGUIGeneratorListBox, kGUICircleGraphBox, kGUIKeyboardBox, kGUISmallTuningLineBox})},
        {"keyboard only", keyboardOnly, {kGUIUndoRedoBox, kGUIKeyboardBox}},
        {"creator", creator,
         with({kGUIScaleInfoBox, kGUIScaleListBox, kGUIScaleCreatorBox, kGUIKeyboardBox, kGUISmallTuningLineBox,
               kGUIShowCreatorDisplayMenu})},
        {"creator as table, tall", creatorTable,
         with({kGUIScaleInfoBox, kGUIScaleListBox, kGUITuningTableBox, kGUISmallTuningLineBox,
               kGUIShowCreatorDisplayMenu})},
        {"creator, graphs", creatorGraphs,
         with({kGUIScaleStatsBox, kGUIGeneratorListBox, kGUILineGraphBox, kGUIKeyboardBox, kGUISmallTuningLineBox})},
        {"creator, keyboard only", creatorKeyboardOnly, {kGUIUndoRedoBox, kGUIKeyboardBox}},
        {"tall table", tallTable,
         with({kGUIScaleInfoBox, kGUIScaleListBox, kGUITuningTableBox, kGUISmallTuningLineBox})},
        {"MIDI files waiting", midi,
         with({kGUIScaleInfoBox, kGUIScaleListBox, kGUIProcessMIDIBox, kGUIKeyboardBox, kGUISmallTuningLineBox})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownTags(c.settings), c.shown) << c.name;
        // Every box from 803 to 817 except the frame's own is decided, and
        // the creator display switch.
        EXPECT_EQ(byTag(c.settings).size(), c.settings.layoutMode == 1 ? 15u : 16u) << c.name;
    }
}

TEST(BoxLayout, BoxesGoToTheirRectangles)
{
    struct Case {
        const char* name;
        BoxSettings settings;
        int tag;
        CRect rect;
    };
    BoxSettings graphs;
    graphs.page = 2;
    BoxSettings circle = graphs;
    circle.graphDisplay = 1;
    BoxSettings keyboardOnly;
    keyboardOnly.layoutMode = 1;
    BoxSettings tall;
    // Table mode 1 stretches the tuning table box from a bottom of 479 down to 655, the keyboard's
    // bottom, and the small tuning line moves to the frame's bottom, 329 to 354, keeping its
    // height of 25.
    tall.tableMode = 1;
    BoxSettings creatorBox;
    creatorBox.creatorMode = true;
    BoxSettings creatorTable = creatorBox;
    // In table display the creator switch keeps its width of 164 and row but moves left by 160,
    // from x 804 to 644.
    creatorTable.creatorDisplay = 1;
    // Side-by-side boxes are each 472 wide (16 to 488 and 504 to 976) with a gap of 16 between
    // them; the keyboard keeps its height of 160 when shown alone but moves up to y 49, and
    // undo/redo shifts right by 222.
    const Case cases[] = {
        {"scale info", BoxSettings{}, kGUIScaleInfoBox, CRect(16, 49, 488, 256)},
        {"scale list", BoxSettings{}, kGUIScaleListBox, CRect(504, 49, 976, 256)},
        {"statistics under the line graph", graphs, kGUIScaleStatsBox, CRect(16, 272, 488, 479)},
        {"generators under the line graph", graphs, kGUIGeneratorListBox, CRect(504, 272, 976, 479)},
        {"statistics beside the circle", circle, kGUIScaleStatsBox, CRect(504, 49, 976, 256)},
        {"generators beside the circle", circle, kGUIGeneratorListBox, CRect(504, 272, 976, 479)},
        {"keyboard", BoxSettings{}, kGUIKeyboardBox, CRect(16, 495, 976, 655)},
        {"keyboard alone", keyboardOnly, kGUIKeyboardBox, CRect(16, 49, 976, 209)},
        {"undo and redo", BoxSettings{}, kGUIUndoRedoBox, CRect(0, 0, 70, 33)},
        {"undo and redo, keyboard alone", keyboardOnly, kGUIUndoRedoBox, CRect(222, 0, 292, 33)},
        {"tuning table", BoxSettings{}, kGUITuningTableBox, CRect(16, 272, 976, 479)},
        {"tall tuning table", tall, kGUITuningTableBox, CRect(16, 272, 976, 655)},
        {"tall table frame", tall, kGUITuningTableFrame, CRect(0, 0, 960, 354)},
        {"small tuning line", BoxSettings{}, kGUISmallTuningLineBox, CRect(0, 153, 960, 178)},
        {"small tuning line, tall", tall, kGUISmallTuningLineBox, CRect(0, 329, 960, 354)},
        {"creator display switch in the creator box's heading", creatorBox, kGUIShowCreatorDisplayMenu,
         CRect(804, 276, 968, 293)},
        {"creator display switch left of the table's RESET and MENU", creatorTable, kGUIShowCreatorDisplayMenu,
         CRect(644, 276, 808, 293)},
    };
    for (const Case& c : cases) {
        const auto boxes = byTag(c.settings);
        // ASSERT ends the test at the first missing tag or missing rectangle, because at() and the
        // dereference below both need them.
        ASSERT_TRUE(boxes.count(c.tag)) << c.name;
        ASSERT_TRUE(boxes.at(c.tag).rect.has_value()) << c.name;
        EXPECT_EQ(*boxes.at(c.tag).rect, c.rect) << c.name;
    }
}
