// The scale creators' pages of the opened master editor: a control for every
// parameter (on the page or in the creator's grid), edits through those
// controls reaching the active scale, and the pages following the active
// scale's creator and values.
#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Creators/CreatorPage.h"
#include "master/editor/Creators/ScaleCreatorTable.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/PlugEd.h"
#include "master/engine/RareriEditorTags.h"
#include "master/model/Scale.h"
#include "tests/master/editor/Creators/CreatorMenuNumbers.h"
#include "tests/master/editor/HeadlessMasterEditor.h"
#include "tests/master/editor/TypeInto.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Registers a PrivateHome for every test of this program. The namespace-scope constant makes the
// call run at static initialization, and gtest takes ownership of the object.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Each test gets an editor opened on the headless window and closed again when the fixture is
// destroyed; a failed open is recorded by EXPECT, but the test still runs.
struct OpenedEditor : ::testing::Test, HeadlessMasterEditor {
    OpenedEditor() { EXPECT_TRUE(editor().open(&window)); }
    ~OpenedEditor() override { editor().close(); }
    // Makes creator c the active scale's creator by posting a select record. An enter record is
    // posted too only when the active scale's scaleCache tests false, so a scale already in a
    // creator gets just the select.
    void useCreator(int c)
    {
        post(*plug, std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, c));
        if (!plug->activeScale()->scaleCache)
            post(*plug, std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    }
    // True only when a control with the tag exists, wraps a CGViewContainer, and that box is not
    // hidden. A missing control, another wrapped kind or a hidden box all give false.
    bool boxShown(int tag)
    {
        // The search starts after index -1, so the first control carrying the tag is taken.
        const int i = editor().findNextIndexWithTag(tag, -1);
        auto* wrapper = i >= 0 ? dynamic_cast<iControlWrapper*>(editor().getControl(i)) : nullptr;
        auto* box = wrapper ? dynamic_cast<CGViewContainer*>(wrapper->getWrapped()) : nullptr;
        return box && !box->isHidden();
    }
    // The grid's cells of a page, by tag.
    static std::map<int, CControl*> gridCells(nPage& page)
    {
        // Walks the page depth first with an explicit stack. Only the rows of ScaleCreatorTable
        // views add cells, and a table's own children are never pushed, so controls elsewhere on
        // the page never enter the map. Cells with a negative tag are skipped, and if two cells
        // share a tag the one met last wins.
        std::map<int, CControl*> cells;
        std::vector<CView*> open{&page};
        while (!open.empty()) {
            CView* view = open.back();
            open.pop_back();
            if (auto* table = dynamic_cast<ScaleCreatorTable*>(view)) {
                for (nTableRow* row : table->getRowViews())
                    for (size_t k = 0; row && k < row->getCellCount(); ++k)
                        if (auto* cell = dynamic_cast<CControl*>(row->getCell(k)); cell && cell->getTag() >= 0)
                            cells[cell->getTag()] = cell;
            } else if (auto* container = dynamic_cast<CViewContainer*>(view)) {
                for (CView* child : container->getChildren()) open.push_back(child);
            }
        }
        return cells;
    }

};

// For each creator, every parameter must have exactly one control: a table-cell parameter in the
// grid, and any other among the page's row controls.
TEST_F(OpenedEditor, EveryParameterOfEveryCreatorHasItsControl)
{
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    // Pages are indexed by creator number, so their count must equal creatorCount for the lookups
    // below.
    ASSERT_EQ(ed.views.creatorPages.size(), size_t(creators.creatorCount()));
    for (int c = 0; c < creators.creatorCount(); ++c) {
        nPage& page = *ed.views.creatorPages[size_t(c)];
        // creatorControlsIn maps each tag to the list of the page's controls bound to it; the grid
        // cells are gathered separately.
        const auto rows = creatorControlsIn(&page);
        const auto cells = gridCells(page);
        // A page has grid cells exactly when its creator has a table layout, so a stray or missing
        // grid fails here.
        EXPECT_EQ(cells.empty(), creators.creator(c)->tableLayout() == nullptr) << creators.creatorName(c);
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            // Value tags give each creator a block of 1000: creator 2's parameter 5 is
            // kCreatorValueTags + 2005.
            const int tag = kCreatorValueTags + 1000 * c + p;
            const bool inGrid = creators.creator(c)->parameterEntry(p).layoutKind == kCreatorLayoutTableCell;
            EXPECT_EQ(inGrid ? cells.count(tag) : rows.count(tag), 1u)
                << creators.creatorName(c) << " parameter " << p << (inGrid ? " (grid)" : "");
        }
    }
}

// For each creator in turn, after a parameter record: the creator box shows, the tuning table box
// hides, only that creator's page is visible, and every control bound to parameter 0 shows the
// value the scale now holds.
TEST_F(OpenedEditor, TheShownPageAndItsValuesFollowTheActiveScale)
{
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    for (int c = 0; c < creators.creatorCount(); ++c) {
        useCreator(c);
        // The first parameter with a value type the creator keeps, set by a record.
        const int p = 0;
        const int tag = kCreatorValueTags + 1000 * c + p;
        const CreatorParamSpec* spec =
            creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p));
        ASSERT_NE(spec, nullptr);
        auto change = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0, tag);
        // The value differs from the default where it can: a ratio becomes 5/4 (paramVal1 over
        // paramVal2) and an integer becomes its default plus 1; a float parameter is sent its
        // default.
        change->paramVal1 = spec->valueType == kCreatorValueRatio ? 5.0 : spec->valueType == kCreatorValueInt
                                                                              ? spec->defaultValue.intValue + 1
                                                                              : spec->defaultValue.floatValue;
        change->paramVal2 = spec->valueType == kCreatorValueRatio ? 4.0 : 0.0;
        post(*plug, std::move(change));
        // idle lets the editor take up the new state before its views are checked.
        ed.idle();
        EXPECT_TRUE(boxShown(kGUIScaleCreatorBox)) << creators.creatorName(c);
        EXPECT_FALSE(boxShown(kGUITuningTableBox)) << creators.creatorName(c);
        // Only page c is shown; every other creator's page is hidden.
        for (size_t k = 0; k < ed.views.creatorPages.size(); ++k)
            EXPECT_EQ(ed.views.creatorPages[k]->isHidden(), int(k) != c) << creators.creatorName(c);
        float expected = 0;
        {
            // The Scale serves as its own mutex here, and the cell is read only while it is held.
            std::lock_guard<Scale> lock(*plug->activeScale());
            // creatorControlValue turns the stored cell into the number a control of this spec
            // should show.
            expected = creatorControlValue(*spec, plug->activeScale()->creatorParameterCell(
                                                      creators.parameterGroupRow(c, p),
                                                      creators.parameterGroupIndex(c, p)));
        }
        nPage& page = *ed.views.creatorPages[size_t(c)];
        auto rows = creatorControlsIn(&page);
        const auto cells = gridCells(page);
        // A parameter may appear both as a page control and as a grid cell, and every one found
        // must show the value. rows is a local copy, so operator[] may add an empty entry without
        // touching the page.
        std::vector<CControl*> shown = rows[tag];
        if (cells.count(tag)) shown.push_back(cells.at(tag));
        ASSERT_FALSE(shown.empty()) << creators.creatorName(c);
        for (CControl* control : shown) EXPECT_FLOAT_EQ(control->getValue(), expected) << creators.creatorName(c);
    }
}

// Setting the first creator's parameter 0 to 19 through its page control must reach both the
// stored cell and the scale's definition.
TEST_F(OpenedEditor, AnEditOnAPageControlChangesTheActiveScalesParameter)
{
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    const int rank1 = 0;
    useCreator(rank1);
    ed.idle();
    const int tag = kCreatorValueTags + 1000 * rank1;
    auto rows = creatorControlsIn(ed.views.creatorPages[rank1]);
    ASSERT_EQ(rows[tag].size(), 1u);
    CControl* divisions = rows[tag].front();
    divisions->setValue(19);
    // setValue alone notifies no one, so the test calls valueChanged as an edit on the control
    // would.
    ed.valueChanged(divisions);
    // The edit is applied on the plug's worker. The read waits for the worker, then holds the
    // scale's lock until the end of the test.
    waitForWorker(*plug);
    std::lock_guard<Scale> lock(*plug->activeScale());
    EXPECT_EQ(plug->activeScale()->creatorParameterCell(creators.parameterGroupRow(rank1, 0),
                                                       creators.parameterGroupIndex(rank1, 0))
                  .intValue,
              19);
    // The same edit also reaches the scale's definition, whose octsize becomes 19.
    EXPECT_EQ(plug->activeScale()->definition.octsize, 19);
}

// Text typed into the creators' fields as a musician types it. A number
// field takes one number alone (blanks around it, and SKEW's "%", allowed);
// MODE PATTERN takes whole step sizes separated by blanks ("-" or nothing:
// no pattern). Anything else is refused with an alert and changes nothing; a
// number field emptied and confirmed keeps its value without a word, as
// Escape does.
TEST_F(OpenedEditor, TextTypedIntoTheCreatorFieldsIsTakenOrRefused)
{
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    // taken means no alert and the field shows the case's text; refused means exactly one alert
    // and an unchanged display; kept means no alert and an unchanged display.
    enum Outcome { taken, refused, kept };
    const struct Case {
        int creator;
        const char* parameter;  // nullptr: MODE PATTERN
        const char* text;
        Outcome outcome;
        const char* shown = "";  // taken: what the field then shows
    } cases[] = {
        {kRank1Creator, "DIVISIONS", "12/2", refused},
        {kRank1Creator, "DIVISIONS", "3abc", refused},
        {kRank1Creator, "DIVISIONS", "3/0", refused},
        {kRank1Creator, "DIVISIONS", "", kept},
        {kRank1Creator, "DIVISIONS", " 17 ", taken, "17"},
        {kHarmonicSeriesCreator, "UPPER", "3/0", refused},
        {kHarmonicSeriesCreator, "UPPER", "7", taken, "7"},
        {kRank2MOSCreator, "UP", "3abc", refused},
        {kRank3Creator, "UP 1", "3/0", refused},
        {kRank3Creator, "UP 1", "", kept},
        {kRank3PBCreator, "MULT 1", "12/2", refused},
        {kRank3PBCreator, "MULT 1", "3", taken, "3"},
        {kRank3PBCreator, "SKEW", "3/0", refused},
        {kRank3PBCreator, "SKEW", "75%", taken, "75 %"},
        {kRank3PBCreator, "SKEW", "60 %", taken, "60 %"},
        // Stored in single precision, 0.53 and 0.59 are a hair below.
        {kRank3PBCreator, "SKEW", "53", taken, "53 %"},
        {kRank3PBCreator, "SKEW", "59", taken, "59 %"},
        {kRank3PBCreator, "POS 1", "3/0", refused},
        {kRank3PBCreator, "POS 1", "", kept},
        {kRank2Creator, nullptr, "2 2 1", taken, "2 2 1"},
        {kRank2Creator, nullptr, "abc", refused},
        {kRank2Creator, nullptr, "3/0", refused},
        {kRank2Creator, nullptr, "1e9", refused},
        {kRank2Creator, nullptr, "2 0 1", refused},
        {kRank2Creator, nullptr, "2 -1", refused},
        {kRank2Creator, nullptr, "-", taken, "-"},
        {kRank2Creator, nullptr, "3 4", taken, "3 4"},
        {kRank2Creator, nullptr, "", taken, "-"},
    };
    // A null parameter means the MODE PATTERN field, found by its own tag. Otherwise the parameter
    // is looked up by name, and a name no entry carries gives -1.
    const auto fieldTag = [&](const Case& c) {
        if (!c.parameter) return int(kScaleCreatorMode);
        for (int p = 0; p < creators.parameterCount(c.creator); ++p)
            if (creators.creator(c.creator)->parameterEntry(p).name == c.parameter)
                return kCreatorValueTags + 1000 * c.creator + p;
        return -1;
    };
    // The grid cell is preferred when the parameter has one; otherwise the page must hold exactly
    // one control for the tag. A missing field, or one that is not a CTTText, gives null, which
    // the ASSERT below turns into a failure.
    const auto fieldOf = [&](const Case& c, int tag) -> CTTText* {
        if (!c.parameter) return dynamic_cast<CTTText*>(ed.getControl(ed.findNextIndexWithTag(tag, -1)));
        nPage& page = *ed.views.creatorPages[size_t(c.creator)];
        const auto cells = gridCells(page);
        if (cells.count(tag)) return dynamic_cast<CTTText*>(cells.at(tag));
        auto rows = creatorControlsIn(&page);
        return rows[tag].size() == 1 ? dynamic_cast<CTTText*>(rows[tag].front()) : nullptr;
    };
    // What the scale holds, as the editor shows it.
    const auto shown = [&](int tag) {
        // Waits for the worker and then lets the editor refresh, so the display text reflects what
        // the scale holds after the input.
        waitForWorker(*plug);
        ed.idle();
        char text[256] = "";
        // The buffer starts empty, so a tag the editor writes nothing for reads as an empty
        // string.
        ed.getDisplayText(tag, text, 0, -1);
        return std::string(text);
    };
    // No creator is selected yet, so the first case always selects its creator.
    int creator = -1;
    for (const Case& c : cases) {
        const std::string trace = std::string(c.parameter ? c.parameter : "MODE PATTERN") + " \"" + c.text + "\"";
        SCOPED_TRACE(trace);
        // A creator is selected only when the case's creator changes, so cases of one creator run
        // in order on the same scale and see each other's taken values.
        if (c.creator != creator) {
            useCreator(creator = c.creator);
            if (c.creator == kRank3PBCreator) {
                // SKEW takes part in a hexagon only.
                auto hexagon = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0,
                                                                      kCreatorValueTags + 1000 * c.creator + 12);
                // Sent once, when this creator is first selected and before the idle below, so the
                // page is refreshed with it.
                hexagon->paramVal1 = 1;
                post(*plug, std::move(hexagon));
            }
            ed.idle();
        }
        const int tag = fieldTag(c);
        CTTText* field = fieldOf(c, tag);
        ASSERT_NE(field, nullptr);
        const std::string before = shown(tag);
        // Drains alerts left from earlier steps, so the count below holds only this case's alerts.
        Alerts::getInstance().takeAll();
        // An empty case opens the entry, presses Backspace once and then Return, instead of
        // calling typeInto.
        if (*c.text) {
            typeInto(*field, c.text);
        } else {
            ASSERT_TRUE(field->openTextEntry());
            VstKeyCode erase{0, VKEY_BACK, 0}, enter{0, VKEY_RETURN, 0};
            field->onKeyDown(erase);
            field->onKeyDown(enter);
        }
        const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
        // One alert for a refusal and none for taken or kept text, including an emptied number
        // field.
        EXPECT_EQ(alerts.size(), c.outcome == refused ? 1u : 0u);
        // before was read through the same display path, so a refused or kept case must leave
        // exactly the same text.
        EXPECT_EQ(shown(tag), c.outcome == taken ? std::string(c.shown) : before);
        // The field's own text must agree with the editor's display text after taken and refused
        // input alike.
        EXPECT_EQ(field->getText(), shown(tag));
    }
}

// A wheel notch over a creator's menu value moves to the next or previous
// choice from the value the scale holds, not to the menu's first entry.
TEST_F(OpenedEditor, AWheelNotchOverACreatorMenuStepsFromTheCurrentChoice)
{
    // Covers every dynamic-menu parameter of every creator. Each one is set to its third menu
    // entry, and wheel notches of +1, -1 and -1 must then leave the fourth, third and second
    // entries held.
    ScaleCreators& creators = plug->scaleCreators();
    for (int c = 0; c < creators.creatorCount(); ++c)
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            const int row = creators.parameterGroupRow(c, p), index = creators.parameterGroupIndex(c, p);
            const CreatorParamSpec* spec = creators.spec(row, index);
            if (!spec || spec->displayKind != kCreatorDisplayDynamicMenu) continue;
            SCOPED_TRACE(creators.creatorName(c) + " " + spec->name);
            useCreator(c);
            editor().idle();
            // The menu's entries as numbers, read from the start of their titles in menu order;
            // the test stores and compares the cell's integer against these numbers.
            const std::vector<int> titles = creatorMenuNumbers(creators, c, p);
            // At least four entries, so the third has a neighbour on each side.
            ASSERT_GE(titles.size(), 4u);
            const int tag = kCreatorValueTags + 1000 * c + p;
            auto change = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0, tag);
            // Puts the scale on the third menu entry, so steps in both directions have room.
            change->paramVal1 = titles[2];
            post(*plug, std::move(change));
            editor().idle();
            auto rows = creatorControlsIn(editor().views.creatorPages[size_t(c)]);
            ASSERT_EQ(rows[tag].size(), 1u);
            CControl* menu = rows[tag].front();
            const auto held = [&] {
                std::lock_guard<Scale> lock(*plug->activeScale());
                return plug->activeScale()->creatorParameterCell(row, index).intValue;
            };
            // Starting from titles[2], +1 gives titles[3], then -1 gives titles[2] and another -1
            // gives titles[1].
            for (const auto& [distance, expected] : {std::pair{1.0f, 3}, {-1.0f, 2}, {-1.0f, 1}}) {
                // The point lies 2 pixels inside the top-left corner of the control's view size,
                // and the call must report the wheel handled.
                ASSERT_TRUE(menu->onWheel(CPoint(menu->getViewSize().left + 2, menu->getViewSize().top + 2), distance, 0));
                waitForWorker(*plug);
                editor().idle();
                EXPECT_EQ(held(), titles[size_t(expected)]) << distance;
            }
        }
}

// The grids of Rank 3 and Rank 3 PB follow their entries' enabled states:
// every cell is disabled exactly when its creator reports its entry
// inactive, through every change of the relations. A tempered generator's
// ratio cell takes no edit: a drag leaves the ratio and the undo history
// alone.
// The option's menu: a press on its button fills the menu, a choice in it
// sets the option as one undo step.
TEST_F(OpenedEditor, AChoiceInAnOptionsMenuIsOneUndoStep)
{
    // For each dynamic-menu parameter: a press on its button fills the editor's parameter menu,
    // choosing an entry with another number sets that option, and one undo record restores the
    // value held before.
    ScaleCreators& creators = plug->scaleCreators();
    // Counts the menus exercised, so a run that finds none fails at the end rather than passing
    // with nothing checked.
    int checked = 0;
    for (int c = 0; c < creators.creatorCount(); ++c)
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            const int row = creators.parameterGroupRow(c, p), column = creators.parameterGroupIndex(c, p);
            const CreatorParamSpec* spec = creators.spec(row, column);
            if (!spec || spec->displayKind != kCreatorDisplayDynamicMenu) continue;
            useCreator(c);
            const auto cell = [&] {
                // waitUntilIdle lets any pending record finish before the cell is read under the
                // lock.
                plug->waitUntilIdle();
                std::lock_guard<Scale> lock(*plug->activeScale());
                return plug->activeScale()->creatorParameterCell(row, column).intValue;
            };
            const int before = cell();
            // The button's tag is 1000000 plus the same creator and parameter offsets as the value
            // tags, so creator 1's parameter 3 is 1001003. It is set to 1 and sent through
            // valueChanged as a press.
            CTagUpdate press(CRect(), &editor(), 1000000 + 1000 * c + p);
            press.setValue(1.0f);
            editor().valueChanged(&press);
            const int index = editor().findNextIndexWithTag(kScaleCreatorParamMenu, -1);
            auto* menu = index >= 0 ? dynamic_cast<COptionMenu*>(editor().getControl(index)) : nullptr;
            ASSERT_NE(menu, nullptr);
            // The loop below skips entries whose leading number equals the held value and takes
            // the first that differs; if every entry matched, the ASSERT fails.
            int item = 0;
            while (item < menu->getNbEntries() && std::atoi(menu->getEntry(item)->title.c_str()) == before) ++item;
            ASSERT_LT(item, menu->getNbEntries()) << "a menu with another option than " << before;
            const int chosen = std::atoi(menu->getEntry(item)->title.c_str());
            // Clears the undo histories, so the undo posted below can only take back the menu
            // choice.
            plug->clearHistories();
            // choose must report the entry taken, and the cell must then hold its number.
            ASSERT_TRUE(menu->choose(item));
            EXPECT_EQ(cell(), chosen) << c << "/" << p << ": the option chosen";
            // The undo record is posted straight to the plug; cell() waits for it before reading.
            plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
            EXPECT_EQ(cell(), before) << c << "/" << p << ": one undo step takes it back";
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

TEST_F(OpenedEditor, TheGridCellsFollowTheirEntriesEnabledStates)
{
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    // Returns the creator number for a name, or -1 when no creator has it.
    const auto find = [&](const std::string& name) {
        for (int c = 0; c < creators.creatorCount(); ++c)
            if (creators.creatorName(c) == name) return c;
        return -1;
    };
    const auto set = [&](int c, int p, int value) {
        auto change = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0,
                                                             kCreatorValueTags + 1000 * c + p);
        change->paramVal1 = value;
        post(*plug, std::move(change));
        ed.idle();
        ed.idle();  // the values the relation changed
    };
    // The lambda's auto return type copies the cell, and the copy is made while the lock is held.
    const auto stored = [&](int c, int p) {
        std::lock_guard<Scale> lock(*plug->activeScale());
        return plug->activeScale()->creatorParameterCell(creators.parameterGroupRow(c, p),
                                                         creators.parameterGroupIndex(c, p));
    };
    // Recovers each grid cell's parameter from its tag and skips cells that cannot be disabled or
    // whose number falls outside the creator's parameters. Each remaining cell's state is checked
    // against the creator's enabled state, and the set of parameters drawn disabled is returned.
    const auto disabledCells = [&](int c) {
        std::set<int> off;
        for (const auto& [tag, cell] : gridCells(*ed.views.creatorPages[size_t(c)])) {
            const int p = tag - kCreatorValueTags - 1000 * c;
            auto* switchable = dynamic_cast<nCanDisable*>(cell);
            if (!switchable || p < 0 || p >= creators.parameterCount(c)) continue;
            EXPECT_EQ(switchable->isDisabled(), !creators.creator(c)->isParameterEnabled(p, false))
                << creators.creatorName(c) << " entry " << p;
            if (switchable->isDisabled()) off.insert(p);
        }
        return off;
    };
    // Entries: 0, 1 the ratios; 6, 7 COEFF A; 8, 9 COEFF B; 10, 11 PERIOD COEFF.
    const int rank3 = find("Rank 3"), block = find("Rank 3 PB");
    ASSERT_GE(rank3, 0);
    ASSERT_GE(block, 0);
    useCreator(rank3);
    ed.idle();
    EXPECT_EQ(disabledCells(rank3), (std::set<int>{6, 7}));  // COEFF A applies only with a PERIOD COEFF
    set(rank3, 10, 7);
    set(rank3, 6, 12);
    // Cell 0 is now disabled, and cell 6 is enabled, since a PERIOD COEFF applies.
    EXPECT_EQ(disabledCells(rank3), (std::set<int>{0, 7}));  // generator 1 is seven twelfths of the period

    // Generator 1's ratio is parameter 0, so its tag is the start of the creator's block.
    auto* ratio = dynamic_cast<CTTText*>(gridCells(*ed.views.creatorPages[size_t(rank3)]).at(kCreatorValueTags + 1000 * rank3));
    ASSERT_NE(ratio, nullptr);
    const CreatorValue before = stored(rank3, 0);
    const float shown = ratio->getValue();
    // The drag starts at the cell's centre and moves 200 pixels up before release.
    CPoint p((ratio->getViewSize().left + ratio->getViewSize().right) / 2,
             (ratio->getViewSize().top + ratio->getViewSize().bottom) / 2);
    ratio->onMouseDown(p, kLButton);
    p.y -= 200;
    ratio->onMouseMoved(p, kLButton);
    ratio->onMouseUp(p, kLButton);
    // A false return means the cell did not take the wheel.
    EXPECT_FALSE(ratio->onWheel(p, 1.0f, 0));
    waitForWorker(*plug);
    ed.idle();
    // The shown value and the stored ratio's numerator and denominator are all as they were before
    // the drag.
    EXPECT_EQ(ratio->getValue(), shown);
    EXPECT_EQ(stored(rank3, 0).ratio.num, before.ratio.num);
    EXPECT_EQ(stored(rank3, 0).ratio.den, before.ratio.den);
    // The step on top of the history is still the COEFF A edit.
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    // COEFF A goes back to 1, its value before it was set to 12, which shows that the drag and the
    // wheel added no step to the history.
    EXPECT_EQ(stored(rank3, 6).intValue, 1);

    set(rank3, 6, 12);
    set(rank3, 8, 1);  // linked: 12 g1 + g2 = 7 periods
    // Linking the generators disables cells 7, 9 and 11, and cell 0 is enabled again.
    EXPECT_EQ(disabledCells(rank3), (std::set<int>{7, 9, 11}));

    useCreator(block);
    ed.idle();
    ed.idle();
    EXPECT_EQ(disabledCells(block), (std::set<int>{10, 11}));  // TEMPER OFF: no PERIOD COEFF applies
}

// A parameter whose enabled bit is clear is drawn disabled only when it
// follows that state: MODE of Rank 2 MOS without a secondary MOS does;
// SKEW and HEX POSITION of Rank 3 PB with a parallelogram do not and read
// "-".
TEST_F(OpenedEditor, OnlyParametersThatFollowTheirEnabledStateAreDrawnDisabled)
{
    // Each case sets one entry and confirms that the target entry is reported disabled. It then
    // checks the page control: drawn disabled only where the case says so, and showing "-" in all
    // three cases.
    ScaleCreators& creators = plug->scaleCreators();
    const auto find = [&](const std::string& name) {
        for (int c = 0; c < creators.creatorCount(); ++c)
            if (creators.creatorName(c) == name) return c;
        return -1;
    };
    struct Case {
        const char* creator;
        int setParameter, setValue;  // SEC 1; SHAPE PARALLELOGRAM
        int parameter;
        bool disabled;
    };
    const Case cases[] = {
        {"Rank 2 MOS", 5, 1, 6, true},
        {"Rank 3 PB", 12, 0, 14, false},
        {"Rank 3 PB", 12, 0, 15, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.creator) + " entry " + std::to_string(k.parameter));
        const int c = find(k.creator);
        ASSERT_GE(c, 0);
        useCreator(c);
        auto change = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0,
                                                             kCreatorValueTags + 1000 * c + k.setParameter);
        change->paramVal1 = k.setValue;
        post(*plug, std::move(change));
        // Two idles, as in the grid test: the first takes up the record, the second the values it
        // changed.
        editor().idle();
        editor().idle();
        // A precondition: the entry must really be reported disabled for the check below to mean
        // anything.
        ASSERT_FALSE(creators.creator(c)->isParameterEnabled(k.parameter, false));
        auto rows = creatorControlsIn(editor().views.creatorPages[size_t(c)]);
        const int tag = kCreatorValueTags + 1000 * c + k.parameter;
        ASSERT_EQ(rows[tag].size(), 1u);
        auto* field = dynamic_cast<CTTText*>(rows[tag].front());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->isDisabled(), k.disabled);
        // Both kinds read "-" while their entry is off.
        EXPECT_EQ(field->getText(), "-");
    }
}

// The generator grids of Rank 3 and Rank 3 PB fit and do not scroll: a wheel
// notch over a cell, as the window gives it, steps that cell's value by one.
TEST_F(OpenedEditor, AWheelNotchOverAGridCellStepsItsValue)
{
    // Runs for both grid creators. The notch is sent to the frame, not the cell, so it passes
    // through the frame's own routing.
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    for (const char* name : {"Rank 3", "Rank 3 PB"}) {
        int c = -1;
        for (int k = 0; k < creators.creatorCount(); ++k)
            if (creators.creatorName(k) == name) c = k;
        ASSERT_GE(c, 0) << name;
        useCreator(c);
        ed.idle();
        ed.idle();
        const int entry = 8;  // an integer coefficient of generator 1, enabled at the start
        CControl* cell = gridCells(*ed.views.creatorPages[size_t(c)]).at(kCreatorValueTags + 1000 * c + entry);
        const auto stored = [&] {
            std::lock_guard<Scale> lock(*plug->activeScale());
            return plug->activeScale()
                ->creatorParameterCell(creators.parameterGroupRow(c, entry), creators.parameterGroupIndex(c, entry))
                .intValue;
        };
        const int before = stored();
        const CRect area = cell->getViewSize();
        // The cell's centre in frame coordinates, since the frame's onWheel takes a point in its
        // own space.
        const CPoint where = cell->localToFrame(CPoint{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
        for (float notch : {1.0f, -1.0f}) {
            const int from = stored();
            // A notch of +1 and then -1, so the value steps up by one, back down by one, and ends
            // where it began.
            EXPECT_TRUE(ed.getFrame()->onWheel(where, kMouseWheelAxisY, notch, 0)) << name;
            waitForWorker(*plug);
            ed.idle();
            // int(notch) is +1 or -1, the expected step.
            EXPECT_EQ(stored(), from + int(notch)) << name << " " << notch;
        }
        // Back at its first value after +1 and -1.
        EXPECT_EQ(stored(), before) << name;
    }
}

// The generator ratios of Rank 3 and Rank 3 PB show as the value display
// shows values: sizes in the interval measure under a heading naming it, or
// ratios under "RATIO"; a click on the heading switches both, and a typed
// plain number is read as what the cell shows.
TEST_F(OpenedEditor, TheGeneratorRatiosFollowTheValueDisplay)
{
    // In each grid, generator 1's ratio is set to 3/2, then read under both value displays, typed
    // into, and switched between displays by clicking the heading.
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    ASSERT_EQ(ed.valueDisplay, 1);  // values in the interval measure
    for (const char* name : {"Rank 3", "Rank 3 PB"}) {
        SCOPED_TRACE(name);
        int c = -1;
        for (int k = 0; k < creators.creatorCount(); ++k)
            if (creators.creatorName(k) == name) c = k;
        ASSERT_GE(c, 0);
        useCreator(c);
        const int tag = kCreatorValueTags + 1000 * c;  // generator 1's ratio
        auto fifth = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0, tag);
        fifth->paramVal1 = 3;
        fifth->paramVal2 = 2;
        post(*plug, std::move(fifth));
        ed.idle();
        ed.idle();
        auto* cell = dynamic_cast<CTTText*>(gridCells(*ed.views.creatorPages[size_t(c)]).at(tag));
        ASSERT_NE(cell, nullptr);
        // Walks up the parents to the ScaleCreatorTable, whose parent must be the nTableContainer
        // that holds the heading.
        CView* table = cell;
        while (table && !dynamic_cast<ScaleCreatorTable*>(table)) table = table->getParentView();
        ASSERT_NE(table, nullptr);
        auto* container = dynamic_cast<nTableContainer*>(table->getParentView());
        // The heading is found by its id in the container; a null at either step fails the ASSERT.
        nTableHeading* heading = container ? container->findHeading(760) : nullptr;
        ASSERT_NE(heading, nullptr);
        // Waits and idles before reading, so the value is the one left by the last typed text. It
        // returns num / den as a plain number.
        const auto stored = [&] {
            waitForWorker(*plug);
            ed.idle();
            std::lock_guard<Scale> lock(*plug->activeScale());
            const Ratio r =
                plug->activeScale()
                    ->creatorParameterCell(creators.parameterGroupRow(c, 0), creators.parameterGroupIndex(c, 0))
                    .ratio;
            return r.num / r.den;
        };
        // A press and release at the heading's centre in frame coordinates, then an idle so the
        // display follows.
        const auto click = [&] {
            const CRect r = heading->getViewSize();
            CPoint at = heading->localToFrame(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            ed.getFrame()->onMouseDown(at, kLButton);
            ed.getFrame()->onMouseUp(at, kLButton);
            ed.idle();
        };

        // 3/2 in cents is 1200 × log2(1.5) ≈ 701.955.
        EXPECT_NEAR(std::atof(cell->getText().c_str()), 701.955, 0.01) << cell->getText();
        EXPECT_EQ(heading->shownText(), "CENTS");
        typeInto(*cell, "700");
        // 700 cents is stored as the ratio 2^(700/1200), about 1.4983.
        EXPECT_NEAR(stored(), std::exp2(700.0 / 1200), 1e-9) << "a typed number is cents while cents show";

        typeInto(*cell, "3/2");
        // Called only to wait for the worker and idle, so the click below starts from 3/2.
        stored();
        click();
        EXPECT_EQ(ed.valueDisplay, 0);
        EXPECT_EQ(cell->getText(), "3/2");
        EXPECT_EQ(heading->shownText(), "RATIO");
        // "2" typed while ratios show means the octave, 2/1.
        typeInto(*cell, "2");
        EXPECT_NEAR(stored(), 2.0, 1e-9) << "a typed number is a ratio while ratios show";

        click();
        EXPECT_EQ(ed.valueDisplay, 1);
        EXPECT_EQ(heading->shownText(), "CENTS");
        // The stored 2/1 now reads as 1200 cents.
        EXPECT_NEAR(std::atof(cell->getText().c_str()), 1200, 0.01) << cell->getText();
    }
}

// A generator row shows one value two ways ("3/2 = 701.955 cents"), and a
// reset click on either form brings back the generator's default.
TEST_F(OpenedEditor, AGeneratorRowReadsAsOneValueAndResetsToItsDefault)
{
    ScaleCreators& creators = plug->scaleCreators();
    PlugEd& ed = editor();
    int c = -1;
    for (int k = 0; k < creators.creatorCount(); ++k)
        if (creators.creatorName(k) == "Rank 2") c = k;
    ASSERT_GE(c, 0);
    useCreator(c);
    ed.idle();
    std::vector<nDualCTTText*> rows;
    // Collects every nDualCTTText under the page by recursion; a dual that is itself a container
    // has its children walked too.
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* dual = dynamic_cast<nDualCTTText*>(view)) rows.push_back(dual);
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(ed.views.creatorPages[size_t(c)]);
    ASSERT_FALSE(rows.empty());
    for (nDualCTTText* row : rows) {
        // Every row has a separator reading " = " between its two forms.
        ASSERT_NE(row->getSeparator(), nullptr);
        EXPECT_EQ(row->getSeparator()->getText(), " = ");
        for (CTTText* field : {row->getFirst(), row->getSecond()}) {
            const float byDefault = field->getDefaultValue();
            // The field is moved 0.01 off its default first, so a reset that did nothing would
            // show.
            field->setValue(byDefault + 0.01f);
            const CRect r = field->getViewSize();
            CPoint where = field->localToFrame(CPoint(r.left + 3, (r.top + r.bottom) / 2));
            // The left button with the Control modifier is the reset click.
            ed.getFrame()->onMouseDown(where, kLButton | kControl);
            ed.getFrame()->onMouseUp(where, kLButton | kControl);
            EXPECT_FLOAT_EQ(field->getValue(), byDefault) << field->getTag();
            // A ratio takes its default exactly, not the slider's decimal.
            const int p = field->getTag() - kCreatorTagBase - 1000 * c;
            const int row = creators.parameterGroupRow(c, p), column = creators.parameterGroupIndex(c, p);
            const CreatorParamSpec* spec = creators.spec(row, column);
            ASSERT_NE(spec, nullptr) << field->getTag();
            // Only ratio parameters are checked for an exact numerator and denominator.
            if (spec->valueType != kCreatorValueRatio) continue;
            // waitUntilIdle lets the reset reach the scale before it is locked and read.
            plug->waitUntilIdle();
            ScaleHandle& scale = plug->activeScale();
            std::lock_guard<Scale> lock(*scale);
            const Ratio stored = scale->creatorParameterCell(row, column).ratio;
            EXPECT_EQ(stored.num, spec->defaultValue.ratio.num) << field->getTag();
            EXPECT_EQ(stored.den, spec->defaultValue.ratio.den) << field->getTag();
        }
    }
}

// tuningDragSteps gives a pair of steps: (0.05, 0.0005) normally, and the two swapped under fine
// adjustment.
TEST(CreatorRatioSteps, FineAdjustmentSwapsTheSteps)
{
    EXPECT_EQ(tuningDragSteps(false), (std::pair{0.05, 0.0005}));
    EXPECT_EQ(tuningDragSteps(true), (std::pair{0.0005, 0.05}));
}

}  // namespace

// The link button shows its word while enabled and "-" while disabled; setting its value after
// enabling it again still shows the word.
TEST(ScaleCreatorTableLinkButton, ShowsItsWordOrADashWhileDisabled)
{
    ScaleCreatorTableLinkButton button(CRect(0, 0, 40, 20), nullptr, 100001, nullptr, "LINK", 0xff8bafc6, 0xff808080);
    EXPECT_EQ(button.shownText(), "LINK");
    button.setDisabled(true);
    EXPECT_EQ(button.shownText(), "-");
    button.setDisabled(false);
    button.setValue(1.0f);
    EXPECT_EQ(button.shownText(), "LINK");
}
