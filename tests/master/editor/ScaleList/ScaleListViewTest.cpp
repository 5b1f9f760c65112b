// The scale list in the master's editor, headless: drops from this list,
// from another instance, of files and of damaged data, and the insert menu
// built from a preset folder tree with a link loop.
#include "tests/master/editor/ScaleList/ScaleListFixture.h"
#include "master/editor/ScaleList/ScaleListArea.h"
#include "master/editor/ScaleInfo/KbmFiles.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Platform/kit/DragSession.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include <climits>

namespace fs = std::filesystem;

namespace {

using namespace scalelisttest;

TEST_F(ScaleListView, ShowsEveryScaleOfTheEngine)
{
    ASSERT_NE(list, nullptr);
    editor().idle();
    EXPECT_EQ(list->getRowCount(), plug->scaleCount());
    list->rebuild(false, true);
    ASSERT_EQ(list->getColumns().size(), 5u);
    const nTableRow* row = list->getRowViews().at(1);
    auto* steps = dynamic_cast<VaneTextLabel*>(row->getCell(3));
    ASSERT_NE(steps, nullptr);
    CRecordingContext context;
    steps->draw(&context);  // a label takes its new text as it draws
    EXPECT_EQ(steps->getText(), std::to_string(stepCount(*plug, 1)));
}

TEST_F(ScaleListView, OwnRowsMoveWhereTheyAreDropped)
{
    ASSERT_NE(list, nullptr);
    ListedDrag drag;
    drag.add(CDragContainer::kPrivate, list->getDragData().write({2, 3}));
    EXPECT_EQ(drop(drag, onRow(0, true)), kDropMove);
    EXPECT_EQ(names(), "CDABE");
    // The moved scales are the rows selected where they landed.
    list->rebuild(false, true);
    for (int row = 0; row < list->getRowCount(); ++row) EXPECT_EQ(list->isRowSelected(row), row < 2) << row;
}

TEST(ScaleListRecords, RowsASelectOrAMoveSelects)
{
    struct Case {
        int32_t action;
        std::vector<int32_t> indices, selection, rows;
    };
    const Case cases[] = {
        {ScaleListEDLEntry::kSelect, {3, 1}, {}, {3, 1}},
        {ScaleListEDLEntry::kSelect, {}, {}, {}},
        // Scales 2 and 3 moved to the top: old index x sits where the order holds it.
        {ScaleListEDLEntry::kMove, {2, 3, 0, 1, 4}, {2, 3}, {0, 1}},
        {ScaleListEDLEntry::kMove, {0, 1, 2}, {1}, {1}},
        // A moved scale the order does not hold lands past its end.
        {ScaleListEDLEntry::kMove, {1, 0}, {7}, {2}},
        {ScaleListEDLEntry::kInsertDefault, {1}, {1}, {}},
    };
    for (const Case& c : cases) {
        ScaleListEDLEntry entry(c.action);
        entry.indices = c.indices;
        entry.selection = c.selection;
        EXPECT_EQ(rowsSelectedBy(entry), c.rows) << ScaleListEDLEntry::actionName(c.action);
    }
}

TEST_F(ScaleListView, ASelectRecordSelectsItsScalesAndRevealsTheActiveRow)
{
    ASSERT_NE(list, nullptr);
    addScales(20);
    const int last = plug->scaleCount() - 1;
    post(*plug, std::make_unique<ScaleEDLEntry>(last, 0));
    // A scroll position takes effect as the list draws.
    auto draw = [&] {
        CRecordingContext context;
        editor().getFrame()->drawRect(&context, editor().getFrame()->getViewSize());
    };
    editor().idle();
    list->rebuild(false, true);
    list->setScrollY(0.0f);
    draw();
    ASSERT_FALSE(list->isRowVisible(last));
    auto select = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kSelect);
    select->indices = {last, 2};
    select->reveal = true;
    post(*plug, std::move(select));
    editor().idle();
    draw();
    EXPECT_TRUE(list->isRowVisible(last));
    for (int row = 0; row <= last; ++row) EXPECT_EQ(list->isRowSelected(row), row == last || row == 2) << row;
}

// Another active scale (chosen by number, by the host) comes into view from
// either side: a row above the scrolled list as well as one below it.
TEST_F(ScaleListView, AnotherActiveScaleIsBroughtIntoViewFromAboveAndBelow)
{
    ASSERT_NE(list, nullptr);
    addScales(20);
    const int last = plug->scaleCount() - 1;
    auto draw = [&] {
        CRecordingContext context;
        editor().getFrame()->drawRect(&context, editor().getFrame()->getViewSize());
    };
    struct Case {
        float scroll;
        int active;
    };
    // The scales added made the last one active.
    for (const Case c : {Case{1.0f, 1}, Case{0.0f, last}}) {
        editor().idle();
        draw();
        list->setScrollY(c.scroll);
        draw();
        ASSERT_FALSE(list->isRowVisible(c.active)) << c.active;
        post(*plug, std::make_unique<ScaleEDLEntry>(c.active, 0));
        editor().idle();
        draw();
        EXPECT_TRUE(list->isRowVisible(c.active)) << c.active;
    }
}

// Where the engine's select notice does not ask for it, the active row is
// marked where the list is scrolled: a reopened editor shows the list at its
// kept scroll, and a state read with another active scale at the state's.
TEST_F(ScaleListView, TheActiveRowIsMarkedWhereTheKeptScrollLeavesTheList)
{
    ASSERT_NE(list, nullptr);
    addScales(20);
    const int last = plug->scaleCount() - 1;
    auto draw = [&] {
        CRecordingContext context;
        editor().getFrame()->drawRect(&context, editor().getFrame()->getViewSize());
    };
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0));
    editor().idle();
    draw();
    list->setScrollY(1.0f);
    draw();
    ASSERT_FALSE(list->isRowVisible(1));
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    const std::string state(static_cast<char*>(data), size_t(size));

    editor().close();
    ASSERT_TRUE(editor().open(&window));
    list = findList(editor().getFrame());
    ASSERT_NE(list, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        editor().idle();
        draw();
    }
    EXPECT_GT(list->getScrollY(), 0.9f) << "reopened";
    EXPECT_FALSE(list->isRowVisible(1)) << "reopened";
    EXPECT_TRUE(list->isRowSelected(1)) << "reopened";

    post(*plug, std::make_unique<ScaleEDLEntry>(last, 0));
    editor().idle();
    list->setScrollY(0.0f);
    draw();
    plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
    waitForWorker(*plug);
    for (int pass = 0; pass < 2; ++pass) {
        editor().idle();
        draw();
    }
    ASSERT_EQ(plug->activeIndex.load(), 1);
    EXPECT_GT(list->getScrollY(), 0.9f) << "state read";
    EXPECT_FALSE(list->isRowVisible(1)) << "state read";
    EXPECT_TRUE(list->isRowSelected(1)) << "state read";
}

TEST_F(ScaleListView, ForeignOrDamagedDragDataIsRefused)
{
    ASSERT_NE(list, nullptr);
    Plug other(nullptr);
    ScaleListDragData foreign(other);
    ScaleListDragData sameInstanceOtherList(*plug);
    const std::string own = list->getDragData().write({1});
    const std::string cases[] = {
        foreign.write({1}),
        sameInstanceOtherList.write({1}),
        own.substr(0, own.size() / 2),
        "{\"scalelist\": [1]}",
        std::string(ScaleListDragData::kMaxLength + 1, ' '),
    };
    for (const std::string& data : cases) {
        ListedDrag drag;
        drag.add(CDragContainer::kPrivate, data);
        drag.add(CDragContainer::kFile, "/tmp/song.mid");
        EXPECT_EQ(drop(drag, onRow(0, true)), kDropRefused);
        EXPECT_EQ(names(), "ABCDE");
    }
}

TEST_F(ScaleListView, OwnDataKeepsOnlyRowsInRangeOnce)
{
    const auto rows = list->getDragData().read(R"({"plug":"x","scalelist":[1]})", 28, 4);
    EXPECT_FALSE(rows);
    std::string data = list->getDragData().write({3, 1, 3, 9, -2});
    const auto kept = list->getDragData().read(data.data(), data.size(), 4);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, (std::vector<int32_t>{1, 3}));
}

TEST_F(ScaleListView, DroppedScaleFilesAreInsertedAtTheMarker)
{
    const fs::path folder = fs::temp_directory_path() / ("orvix-scalelist-drop-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Five.SCL") << "! Five.SCL\nFive\n5\n!\n240.\n480.\n720.\n960.\n2/1\n";
    ListedDrag drag;
    drag.add(CDragContainer::kFile, (folder / "Five.SCL").string());
    drag.add(CDragContainer::kFile, (folder / "notes.txt").string());
    EXPECT_EQ(drop(drag, onRow(1, false)), kDropCopy);
    ASSERT_EQ(plug->scaleCount(), 6);
    EXPECT_EQ(scaleName(*plug, 2), "Five");  // the file name without its extension
    EXPECT_EQ(stepCount(*plug, 2), 5);
    fs::remove_all(folder);
}

// The machine's and the user's preset folders in a temporary folder.
struct PresetPlaces {
    PresetPlaces()
    {
        for (const char* variable : {"XDG_DATA_DIRS", "XDG_DATA_HOME"})
            saved.emplace_back(variable, std::getenv(variable) ? std::getenv(variable) : "");
        setenv("XDG_DATA_DIRS", (root / "machine").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
        fs::create_directories(machine);
        fs::create_directories(user);
    }
    ~PresetPlaces()
    {
        for (const auto& [variable, value] : saved)
            value.empty() ? unsetenv(variable.c_str()) : setenv(variable.c_str(), value.c_str(), 1);
        rareriPreferences().setPreferenceString("PresetFolder", "");
        fs::remove_all(root);
    }
    const fs::path root = fs::temp_directory_path() / ("orvix-scalelist-presets-" + std::to_string(::getpid()));
    const fs::path machine = root / "machine/Orvix/Presets/Orvix Rareri/Scales";
    const fs::path user = root / "user/Orvix/Presets/Orvix Rareri/Scales";
    std::vector<std::pair<std::string, std::string>> saved;
};

std::vector<std::string> titlesOf(const COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (int i = 0; menu && i < menu->getNbEntries(); ++i) titles.push_back(menu->getEntry(i)->title);
    return titles;
}

TEST_F(ScaleListView, InsertMenuListsPresetsOfAFolderTreeWithALinkLoop)
{
    PresetPlaces places;
    const fs::path& scales = places.machine;
    fs::create_directories(scales / "sub");
    for (const char* name : {"10 Bright.scl", "2 Dark.tun", "Alpha.VaveviDudir", "x.SCL", "sub/Inner.scl"})
        std::ofstream(scales / name) << "x";
    fs::create_directory_symlink(scales, scales / "sub" / "loop");
    fs::path deep = scales / "deep";
    for (int level = 0; level < 20; ++level) deep /= "d";
    fs::create_directories(deep);

    list->prepareAddRowMenu();
    COptionMenu* menu = list->getInsertAtEndMenu();
    EXPECT_EQ(titlesOf(menu), (std::vector<std::string>{"New", "Load files...", "Copy of", "-", "Alpha",
                                                        "2 Dark (tun)", "10 Bright (scl)", "deep", "sub"}));
    COptionMenu* sub = menu->getSubMenu(8);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->getNbEntries(), 1);  // the link is not followed
    EXPECT_EQ(sub->getEntry(0)->title, "Inner (scl)");
    int levels = 0;
    for (COptionMenu* d = menu->getSubMenu(7); d; d = d->getNbEntries() ? d->getSubMenu(0) : nullptr) ++levels;
    EXPECT_EQ(levels, kPresetMenuDepth - 1);
}

TEST_F(ScaleListView, InsertMenuOffersTheOtherPresetFolderAndLoadsFromIt)
{
    PresetPlaces places;
    std::ofstream(places.machine / "Alpha.scl") << "! Alpha.scl\nAlpha\n5\n!\n240.\n480.\n720.\n960.\n2/1\n";
    std::ofstream(places.user / "Mine.scl") << "! Mine.scl\nMine\n7\n!\n171.4\n342.9\n514.3\n685.7\n857.1\n1028.6\n2/1\n";
    const int count = plug->scaleCount();
    list->prepareAddRowMenu();
    COptionMenu* menu = list->getInsertAtEndMenu();
    ASSERT_EQ(titlesOf(menu), (std::vector<std::string>{"New", "Load files...", "Copy of", "-", "Alpha (scl)", "-",
                                                        "User"}));
    EXPECT_EQ(titlesOf(menu->getSubMenu(6)), (std::vector<std::string>{"Mine (scl)"}));
    EXPECT_TRUE(menu->choose(menu->getSubMenu(6), 0));
    plug->waitUntilIdle();
    ASSERT_EQ(plug->scaleCount(), count + 1);
    EXPECT_EQ(stepCount(*plug, count), 7);

    // With the user's folder chosen as the preset folder it comes first and
    // the machine's is offered as "Local".
    rareriPreferences().setPreferenceString("PresetFolder",
                                            (places.root / "user/Orvix/Presets/Orvix Rareri/").c_str());
    list->prepareAddRowMenu();
    EXPECT_EQ(titlesOf(menu), (std::vector<std::string>{"New", "Load files...", "Copy of", "-", "Mine (scl)", "-",
                                                        "Local"}));
    EXPECT_TRUE(menu->choose(4));
    plug->waitUntilIdle();
    ASSERT_EQ(plug->scaleCount(), count + 2);
    EXPECT_EQ(stepCount(*plug, count + 1), 7);
}

// An entry loads the file it was listed from, though its title reads as
// another file's: our own scale file "Foo (scl)" is not Foo.scl.
TEST_F(ScaleListView, APresetEntryLoadsTheFileItWasListedFrom)
{
    PresetPlaces places;
    ASSERT_TRUE(writeScaleFile({(places.machine / "Foo (scl).VaveviDudir").string(), ExportFormat::scale, false,
                                plug->scaleAt(1).get()}));
    const int count = plug->scaleCount();
    list->prepareAddRowMenu();
    COptionMenu* menu = list->getInsertAtEndMenu();
    ASSERT_EQ(titlesOf(menu), (std::vector<std::string>{"New", "Load files...", "Copy of", "-", "Foo (scl)"}));
    EXPECT_TRUE(menu->choose(4));
    plug->waitUntilIdle();
    ASSERT_EQ(plug->scaleCount(), count + 1);
    EXPECT_EQ(stepCount(*plug, count), stepCount(*plug, 1));
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST_F(ScaleListView, EmptyPresetFolderLeavesNoSeparator)
{
    PresetPlaces places;
    list->prepareAddRowMenu();
    EXPECT_EQ(titlesOf(list->getInsertAtEndMenu()), (std::vector<std::string>{"New", "Load files...", "Copy of"}));
}

TEST_F(ScaleListView, FileMenuLoadsAFolderAndExportsWhatItLoaded)
{
    const fs::path folder = fs::temp_directory_path() / ("orvix-scalelist-menu-" + std::to_string(::getpid()));
    fs::create_directories(folder / "out");
    std::ofstream(folder / "Five.scl") << "! Five.scl\nFive\n5\n!\n240.\n480.\n720.\n960.\n2/1\n";
    std::ofstream(folder / "Seven.scl") << "! Seven.scl\nSeven\n7\n!\n171.4\n342.9\n514.3\n685.7\n857.1\n1028.6\n2/1\n";
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    COptionMenu* menu = list->getFileMenu();
    dialogs.answer = {folder.string()};
    EXPECT_TRUE(menu->choose(0));  // "Load folder..."
    plug->waitUntilIdle();
    EXPECT_EQ(names(), "FiveSeven");
    dialogs.answer = {(folder / "out").string()};
    EXPECT_TRUE(menu->choose(menu->getSubMenu(2), 1));  // "Export all", "Scl..."
    EXPECT_TRUE(fs::exists(folder / "out" / "Five.scl"));
    EXPECT_TRUE(fs::exists(folder / "out" / "Seven.scl"));
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].title, "Select folder to import");
    setFileDialogs(nullptr);
    fs::remove_all(folder);
}

TEST_F(ScaleListView, ClickingARowMakesItsScaleActive)
{
    CPoint where = onRow(3, true);
    list->onMouseDown(where, kLButton);
    list->onMouseUp(where, kLButton);
    plug->waitUntilIdle();
    EXPECT_EQ(plug->activeIndex.load(), 3);
    editor().idle();
    EXPECT_EQ(list->getCurrentRow(), 3);
}

// A row dragged out of the list takes its press along: the list follows
// the scales added while the drag runs (its release goes where the rows
// are dropped, maybe to another program).
TEST_F(ScaleListView, ARowDraggedOutLeavesTheListFollowingTheScales)
{
    CPoint where = onRow(1, true);
    list->onMouseDown(where, kLButton);
    CPoint away(where.x, where.y + 10);
    list->onMouseMoved(away, kLButton);
    auto* backend = dynamic_cast<HeadlessFrameBackend*>(editor().getFrame()->getBackend());
    ASSERT_NE(backend, nullptr);
    ASSERT_EQ(backend->drags.size(), 1u);
    const size_t rows = list->getRowViews().size();
    addScales(1);
    plug->waitUntilIdle();
    editor().idle();
    CRecordingContext drawn;
    list->drawRect(&drawn, list->getViewSize());
    EXPECT_EQ(list->getRowViews().size(), rows + 1);
    DragSession::dragEnded(editor().getFrame(), kDragOperationCopy);
}

// A row menu dismissed (Escape, a click elsewhere) leaves the right-clicked
// row selected alone, as its press made it; the active row stays current.
TEST_F(ScaleListView, ARowMenuDismissedLeavesTheRightClickedRowSelected)
{
    const auto shownSelected = [&](int row) { return list->getRowViews().at(size_t(row))->isSelected(); };
    CPoint where = onRow(2, true);
    list->selectOnly(0);  // as a click on the active row leaves it
    const int current = list->getCurrentRow();
    list->onMouseDown(where, kRButton);
    ASSERT_TRUE(list->getRowMenu()->isOpen());
    EXPECT_TRUE(shownSelected(2)) << "the menu's row while it is open";
    list->getRowMenu()->dismiss();
    CRecordingContext drawn;
    list->drawRect(&drawn, list->getViewSize());
    EXPECT_TRUE(list->isRowSelected(2));
    EXPECT_TRUE(shownSelected(2));
    EXPECT_FALSE(list->isRowSelected(0));
    EXPECT_FALSE(shownSelected(0));
    EXPECT_EQ(list->getCurrentRow(), current);
}

TEST_F(ScaleListView, ViewStateKeepsTheScrollAndIgnoresAnotherObject)
{
    // The list's view state sits in the state's "uiState", apart from the
    // engine's "scaleList".
    cJSON* state = cJSON_CreateObject();
    cJSON_AddObjectToObject(state, "settings");
    cJSON_AddNumberToObject(freshViewState(state, "ScaleList"), "scroll", 0.5);
    editor().readSettings(state);
    auto writtenScroll = [&](cJSON* written) {
        editor().writeSettings(written);
        const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(savedViewState(written, "ScaleList"), "scroll");
        return cJSON_IsNumber(scroll) ? scroll->valuedouble : -1.0;
    };
    cJSON* written = cJSON_CreateObject();
    EXPECT_EQ(writtenScroll(written), 0.5);
    cJSON* other = cJSON_CreateObject();
    cJSON_AddObjectToObject(other, "settings");
    editor().readSettings(other);
    cJSON* again = cJSON_CreateObject();
    EXPECT_EQ(writtenScroll(again), 0.5);
    for (cJSON* object : {state, written, other, again}) cJSON_Delete(object);
}

TEST_F(ScaleListView, CreatorMenuPutsAScaleIntoAndOutOfCreatorMode)
{
    auto creatorMode = [&](int scale) {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        return handle->scaleCache ? handle->creatorIndex : -1;
    };
    CPoint onType = onRow(2, true);
    onType.x = list->getViewSize().left + list->getRowViews().at(2)->getViewSize().left + 60;  // in TYPE
    list->onMouseDown(onType, kLButton);
    COptionMenu* menu = list->getCreatorMenu();
    EXPECT_TRUE(menu->choose(3));  // the second creator
    plug->waitUntilIdle();
    EXPECT_EQ(creatorMode(2), 1);
    EXPECT_TRUE(menu->choose(3));  // the same creator again: nothing
    EXPECT_TRUE(menu->choose(0));  // "Free"
    plug->waitUntilIdle();
    EXPECT_EQ(creatorMode(2), -1);
    EXPECT_EQ(creatorMode(1), -1);
}

TEST_F(ScaleListView, ArrowKeysMakeTheNextScaleActive)
{
    editor().idle();
    list->rebuild(false, true);
    ASSERT_EQ(list->getCurrentRow(), plug->activeIndex.load());
    const int start = plug->activeIndex.load();
    VstKeyCode up{0, VKEY_UP, 0};
    EXPECT_EQ(list->onKeyDown(up), 1);
    plug->waitUntilIdle();
    EXPECT_EQ(plug->activeIndex.load(), start - 1);
}

TEST_F(ScaleListView, KeyboardMapsApplyToEverySelectedScaleOrToNone)
{
    // The alert list is the process's: only this test's alerts are counted.
    Alerts::getInstance().takeAll();
    const fs::path folder = fs::temp_directory_path() / ("orvix-scalelist-kbm-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "five.kbm") << "! five.kbm\n5\n0\n127\n60\n69\n440.0\n12\n0\n2\n4\n7\n9\n";
    std::ofstream(folder / "broken.kbm") << "! broken.kbm\n5\n0\n";
    // A good map but for its size.
    std::ofstream(folder / "big.kbm") << "! big.kbm\n5\n0\n127\n60\n69\n440.0\n12\n0\n2\n4\n7\n9\n!"
                                      << std::string(kMaxKbmFileBytes, ' ') << "\n";
    auto mapSize = [&](int scale) {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        return handle->definition.mapsize;
    };
    list->rebuild(false, true);
    list->selectOnly(1);
    list->setRowSelected(3, true);
    for (const char* refused : {"broken.kbm", "big.kbm"}) {
        list->loadKbmForSelection((folder / refused).string());
        plug->waitUntilIdle();
        EXPECT_EQ(mapSize(1), 12) << refused;
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u) << refused;
    }
    list->loadKbmForSelection((folder / "five.kbm").string());
    plug->waitUntilIdle();
    EXPECT_EQ(mapSize(1), 5);
    EXPECT_EQ(mapSize(2), 12);
    EXPECT_EQ(mapSize(3), 5);
    // One alert for both scales: the map's reference note ended their REF
    // NOTE's link to MAP START.
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    fs::remove_all(folder);
}

TEST_F(ScaleListView, ApplyMappingListsTheKeyboardMapsOfBothPresetFoldersAndTheirSubFolders)
{
    PresetPlaces places;
    const fs::path machine = places.machine.parent_path() / "Mappings", user = places.user.parent_path() / "Mappings";
    fs::create_directories(machine / "sub");
    fs::create_directories(user);
    const char* five = "! five.kbm\n5\n0\n127\n60\n69\n440.0\n12\n0\n2\n4\n7\n9\n";
    for (const fs::path& map : {machine / "Major.kbm", machine / "sub" / "Inner.kbm", user / "Mine.kbm"})
        std::ofstream(map) << five;
    std::ofstream(machine / "notes.txt") << "x";
    fs::create_directory_symlink(machine, machine / "sub" / "loop");

    list->rebuild(false, true);
    list->selectOnly(1);
    list->prepareRowMenu();
    COptionMenu* rows = list->getRowMenu();
    const std::vector<std::string> titles = titlesOf(rows);
    const auto at = std::find(titles.begin(), titles.end(), "Apply mapping");
    ASSERT_NE(at, titles.end());
    COptionMenu* menu = rows->getSubMenu(int32_t(at - titles.begin()));
    EXPECT_EQ(titlesOf(menu), (std::vector<std::string>{"Mapping preset", "Import kbm...", "-", "Major", "sub", "-",
                                                        "User"}));
    EXPECT_EQ(titlesOf(menu->getSubMenu(4)), (std::vector<std::string>{"Inner"}));  // the link is not followed
    EXPECT_EQ(titlesOf(menu->getSubMenu(6)), (std::vector<std::string>{"Mine"}));

    // The first map of a sub-folder's menu applies too.
    auto mapSize = [&](int scale) {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        return handle->definition.mapsize;
    };
    ASSERT_EQ(mapSize(1), 12);
    EXPECT_TRUE(menu->choose(menu->getSubMenu(6), 0));
    plug->waitUntilIdle();
    EXPECT_EQ(mapSize(1), 5);
    // No error: the one alert says the map's reference note (69, not its map
    // start 60) ended REF NOTE's link to MAP START, as every import does.
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.rfind("Mine.kbm : its reference note is not its map start", 0), 0u) << alerts[0].message;
}

TEST_F(ScaleListView, ADragShowsTheRowsNameAndHowManyMoreRowsGoWithIt)
{
    for (const auto& [selected, label] : std::vector<std::pair<int, std::string>>{
             {1, "Just"}, {2, "Just ... + 1 more"}, {3, "Just ... + 2 more"}})
        EXPECT_EQ(dragLabel("Just", selected), label) << selected;

    list->rebuild(false, true);
    auto* row = dynamic_cast<ScaleListRow*>(list->getRowViews().at(1));
    ASSERT_NE(row, nullptr);
    CDIB* one = row->dragBitmap(1);
    CDIB* three = row->dragBitmap(3);
    ASSERT_TRUE(one && three);
    EXPECT_GT(one->width, 0);
    EXPECT_GT(three->width, one->width);
    // Text pixels on the dark grey: some brighter than the background, in
    // the list's light blue (memory order blue, green, red: more blue than
    // red in the brightest).
    int lit = 0;
    for (int64_t i = 0; i < one->rowBytes * one->height; ++i) lit += one->pixels[i] > 0x40;
    EXPECT_GT(lit, 0);
    const unsigned char* brightest = one->pixels;
    for (int64_t i = 0; i < one->rowBytes * one->height; i += 4)
        if (one->pixels[i] + one->pixels[i + 1] + one->pixels[i + 2] > brightest[0] + brightest[1] + brightest[2])
            brightest = one->pixels + i;
    EXPECT_GT(brightest[0], brightest[2] + 0x20);
    one->forget();
    three->forget();
}

// The drag picture is the list's light blue text on an opaque dark grey:
// where the text covers a pixel whole, the picture shows the text colour
// (0x8bafc6 as the text's coverage and the blend round it down: red 137,
// green 172, blue 195); around it the grey.
TEST_F(ScaleListView, TheDragPictureShowsTheTextColourOnOpaqueDarkGrey)
{
    std::string name;
    {
        ScaleHandle& scale = plug->scaleAt(1);
        std::lock_guard<Scale> lock(*scale);
        name = scale->definition.name;
    }
    list->rebuild(false, true);
    auto* row = dynamic_cast<ScaleListRow*>(list->getRowViews().at(1));
    ASSERT_NE(row, nullptr);
    CDIB* picture = row->dragBitmap(1);
    CDIB* text = renderTextToBitmap(list->getFont(), name.c_str(), 0x8bafc6, 0, 0, float(smallFontSize), 0, 0);
    ASSERT_TRUE(picture && text);
    // Memory order blue, green, red.
    const auto pixel = [](const CDIB* b, int64_t x, int64_t y) { return b->pixels + y * b->rowBytes + x * 4; };
    const unsigned char* corner = pixel(picture, 0, 0);
    EXPECT_EQ(corner[0], 0x20);
    EXPECT_EQ(corner[1], 0x20);
    EXPECT_EQ(corner[2], 0x20);
    constexpr int64_t left = 4, top = 2;  // the picture's padding before the text
    constexpr int colour[3] = {195, 172, 137};
    int covered = 0, wrong = 0;
    std::string firstWrong;
    for (int64_t y = 0; y < text->height; ++y)
        for (int64_t x = 0; x < text->width; ++x) {
            if (pixel(text, x, y)[3] != 255) continue;
            ++covered;
            const unsigned char* shown = pixel(picture, left + x, top + y);
            for (int c = 0; c < 3; ++c)
                if (shown[c] != colour[c]) {
                    if (!wrong++)
                        firstWrong = "channel " + std::to_string(c) + " at " + std::to_string(x) + ", " +
                                     std::to_string(y) + " reads " + std::to_string(shown[c]);
                }
        }
    EXPECT_GT(covered, 0);
    EXPECT_EQ(wrong, 0) << firstWrong;
    picture->forget();
    text->forget();
}

// A drawing context that scales its drawing, as the editors' OpenGL one
// does; it records nothing of what the hooks draw.
struct ScaledContext : CRecordingContext, DrawingHooks {
    explicit ScaledContext(float scale) : scale(scale) {}
    float getScale() const override { return scale; }
    float getZoom() const override { return scale; }
    float getBaseScale() const override { return 1; }
    void drawBakedString(const char*, const CPoint&, const stbtt_fontinfo*, uint32_t, float, float) override {}
    void drawScaledBitmap(CDIB*, const CRect&, const CPoint&, int, float, float) override {}
    void drawPixelFontString(const char*, int, int, uint32_t) override {}
    void setPixelFontStrip(std::shared_ptr<const CDIB>) override {}
    void releaseBitmapTexture(const CDIB*) override {}
    void fillFrameRect(const CRect&, uint32_t) override {}
    float scale;
};

// The drag's picture shows the row's name at the table cells' text size
// times the scale the row was last drawn at.
TEST_F(ScaleListView, TheDragPictureFollowsTheCellsTextSizeAndTheRowsDrawingScale)
{
    const std::string name = "A scale with a longer name";
    {
        ScaleHandle& scale = plug->scaleAt(1);
        std::lock_guard<Scale> lock(*scale);
        scale->definition.name = name;
    }
    list->rebuild(false, true);
    auto* row = dynamic_cast<ScaleListRow*>(list->getRowViews().at(1));
    ASSERT_NE(row, nullptr);
    const auto textWidth = [&](float size) {
        CDIB* text = renderTextToBitmap(list->getFont(), name.c_str(), 0x8bafc6, 0, 0, size, 0, 0);
        const int64_t width = text ? text->width : -1;
        if (text) text->forget();
        return width;
    };
    const auto pictureWidth = [&] {
        CDIB* picture = row->dragBitmap(1);
        const int64_t width = picture ? picture->width : -1;
        if (picture) picture->forget();
        return width;
    };
    constexpr int64_t padding = 2 * 4;
    EXPECT_EQ(pictureWidth(), textWidth(float(smallFontSize)) + padding);
    ScaledContext twice(2);
    row->drawRect(&twice, row->getViewSize());
    EXPECT_EQ(pictureWidth(), textWidth(2.0f * float(smallFontSize)) + padding);
}

TEST_F(ScaleListView, MorphColumnShowsWithAMorphMacroAndPicksTheMorphScale)
{
    editor().idle();
    EXPECT_EQ(list->getColumns().at(4).width, 0);
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeScaleMorph;
    post(*plug, std::move(insert));
    editor().idle();
    ASSERT_EQ(list->getColumns().at(4).width, 72);
    list->rebuild(false, true);
    const nTableRow* row = list->getRowViews().at(2);
    const CRect& cell = row->getCell(4)->getViewSize();
    CPoint where(list->getViewSize().left + row->getViewSize().left + (cell.left + cell.right) / 2,
                 list->getViewSize().top + row->getViewSize().top + 6);
    list->onMouseDown(where, kLButton);
    plug->waitUntilIdle();
    EXPECT_EQ(plug->morphIndex.load(), 2);

    // The marker on the morph scale's row: red 139, green 175, blue 198.
    CRecordingContext drawn;
    list->getRowViews().at(2)->drawRect(&drawn, list->getRowViews().at(2)->getViewSize());
    const auto markers = drawn.ofKind(CRecordingContext::kEllipse);
    ASSERT_EQ(markers.size(), 1u);
    const CColor markerColour{139, 175, 198, 255};
    EXPECT_EQ(markers.front().fillColor, markerColour);
    EXPECT_EQ(markers.front().frameColor, markerColour);
}

}  // namespace

TEST_F(ScaleListView, AltDuringTheDragDecidesCopyOrMove)
{
    ASSERT_NE(list, nullptr);
    // One after the other, each dropped on the upper half of row 0.
    const struct {
        std::vector<int32_t> rows;
        int32_t atEnter, atMove;
        int32_t shown;
        const char* names;
    } cases[] = {
        {{2, 3}, 0, 0, kDropMove, "CDABE"},
        {{2}, kAlt, 0, kDropMove, "ACDBE"},
        {{0}, 0, kAlt, kDropCopy, "A (copy)ACDBE"},
    };
    for (const auto& c : cases) {
        ListedDrag drag;
        drag.add(CDragContainer::kPrivate, list->getDragData().write(c.rows));
        const CPoint where = onRow(0, true);
        drag.setModifiers(c.atEnter);
        list->onDragEnter(&drag, where);
        drag.setModifiers(c.atMove);
        EXPECT_EQ(list->onDragMove(&drag, where), c.shown) << c.names;
        list->onDrop(&drag, where);
        plug->waitUntilIdle();
        editor().idle();
        EXPECT_EQ(names(), c.names);
    }
}

// Dropped scale files whose names are longer than the system opens are
// named in one alert, as files that could not be read; other files are not.
TEST_F(ScaleListView, DroppedScaleFilesTooLongToOpenAreNamedInOneAlert)
{
    ASSERT_NE(list, nullptr);
    const std::string longName(NAME_MAX + 1, 'a');
    const std::vector<std::string> scales = {"/tmp/" + longName + ".scl", "/tmp/" + longName + ".tun"};
    ListedDrag drag;
    for (const std::string& path : scales) drag.add(CDragContainer::kFile, path);
    drag.add(CDragContainer::kFile, "/tmp/" + longName + ".txt");
    const CPoint where = onRow(0, true);
    Alerts::getInstance().takeAll();
    list->onDragEnter(&drag, where);
    list->onDragMove(&drag, where);
    list->onDrop(&drag, where);
    plug->waitUntilIdle();
    editor().idle();
    EXPECT_EQ(names(), "ABCDE");
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    for (const std::string& path : scales) EXPECT_NE(alerts[0].message.find(path), std::string::npos) << path;
    EXPECT_EQ(alerts[0].message.find(".txt"), std::string::npos);
}

TEST_F(ScaleListView, BelowTheLastRowCountsOnlyInsideTheRowsArea)
{
    ASSERT_NE(list, nullptr);
    const CPoint last = onRow(4, false);
    const CRect& box = list->getViewSize();
    const CPoint inside(last.x, last.y + 20), inMargin(box.left + 2, last.y + 20);
    ASSERT_LT(inside.y, box.bottom);
    for (const CPoint& where : {inMargin, inside}) {
        ListedDrag drag;
        drag.add(CDragContainer::kPrivate, list->getDragData().write({0}));
        list->onDragEnter(&drag, where);
        list->onDragMove(&drag, where);
        EXPECT_EQ(list->onDrop(&drag, where), where.x == inside.x) << where.x;
        plug->waitUntilIdle();
        editor().idle();
    }
    EXPECT_EQ(names(), "BCDEA");
}

TEST_F(ScaleListView, ADragNearTheBottomEdgeScrollsTheList)
{
    ASSERT_NE(list, nullptr);
    addScales(40);
    plug->waitUntilIdle();
    editor().idle();
    list->rebuild(false, true);
    const CRect& box = list->getViewSize();
    ListedDrag drag;
    drag.add(CDragContainer::kPrivate, list->getDragData().write({0}));
    const CPoint nearBottom((box.left + box.right) / 2, box.bottom - 2), middle(nearBottom.x, (box.top + box.bottom) / 2);
    list->onDragEnter(&drag, middle);
    CRecordingContext context;
    auto moveAndDraw = [&](CPoint where) {
        list->onDragMove(&drag, where);
        list->drawRect(&context, box);
        return list->getScrollY();
    };
    EXPECT_EQ(moveAndDraw(middle), 0.0f);
    const float first = moveAndDraw(nearBottom);
    EXPECT_GT(first, 0.0f);
    EXPECT_GT(moveAndDraw(nearBottom), first) << "each move near the edge takes another step";
    list->onDragLeave(&drag, nearBottom);
}

namespace {

using namespace scalelisttest;

// The list stays where it was scrolled when a row is chosen or a scale
// added: it does not jump back to its top.
TEST_F(ScaleListView, ChoosingOrAddingKeepsTheScroll)
{
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 16; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = plug->scaleCount();
        post(*plug, std::move(insert));
    }
    auto frame = [&] {
        plug->waitUntilIdle();
        editor().idle();
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
        list->drawRect(&context, list->getViewSize());
    };
    frame();
    ASSERT_EQ(list->getRowCount(), 21);
    list->setScrollY(1.0f);
    frame();
    auto select = std::make_unique<ScaleEDLEntry>(18, 0);
    select->update = true;
    plug->postEntry(std::move(select));
    frame();
    EXPECT_EQ(list->getCurrentRow(), 18);
    EXPECT_FLOAT_EQ(list->getScrollY(), 1.0f) << "a chosen row";
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = plug->scaleCount();
    plug->postEntry(std::move(insert));
    frame();
    EXPECT_EQ(list->getRowCount(), 22);
    EXPECT_GT(list->getScrollY(), 0.9f) << "an added scale";
}

}  // namespace

// The active scale's row reads in light grey; a selected row keeps its
// columns' colours; Alt on the scroll bar brings the active row into view.
TEST_F(ScaleListView, TheActiveRowReadsLightGreyAndAltOnTheBarRevealsIt)
{
    addScales(8);
    const auto nameColour = [&](int row) {
        auto* name = dynamic_cast<CTTText*>(list->getRowViews().at(size_t(row))->getCell(2));
        return name ? name->getValueColour() : 0u;
    };
    CPoint where = onRow(1, true);
    list->onMouseDown(where, kLButton);
    list->onMouseUp(where, kLButton);
    plug->waitUntilIdle();
    editor().idle();
    list->rebuild(true, true);
    ASSERT_EQ(list->getCurrentRow(), 1);
    list->setRowSelected(2, true);
    const uint32_t columnColour = list->getColumns()[2].colour;
    EXPECT_EQ(nameColour(1), textColour(204, 204, 204));
    EXPECT_EQ(nameColour(2), columnColour) << "selected, not active";
    EXPECT_EQ(nameColour(0), columnColour);

    // The selection elsewhere: the bar brings the active row, not the selection.
    list->setRowSelected(1, false);
    list->setRowSelected(2, false);
    list->setRowSelected(11, true);
    CRecordingContext drawn;
    list->drawRect(&drawn, list->getViewSize());  // the bars as drawn
    list->setScrollY(1.0f);
    list->drawRect(&drawn, list->getViewSize());
    ASSERT_FALSE(list->isRowVisible(1));
    const CRect& box = list->getViewSize();
    CPoint bar(box.right - 2, box.top + box.height() / 2);
    ASSERT_EQ(list->barAt(bar), nScrollBox::Bar::vertical);
    list->onMouseDown(bar, kLButton | kAlt);
    list->drawRect(&drawn, list->getViewSize());
    EXPECT_TRUE(list->isRowVisible(1));
}

// A press on a selected row waits for the release: over the scroll bar the
// release neither selects the row nor makes its scale active; over the row
// it does both.
TEST_F(ScaleListView, APressedSelectedRowBecomesActiveOnlyWhenReleasedOverTheRows)
{
    addScales(8);
    plug->waitUntilIdle();
    editor().idle();
    const int active = plug->activeIndex.load();
    const int pressed = active == 1 ? 2 : 1;
    CPoint where = onRow(pressed, true);
    CRecordingContext drawn;
    list->drawRect(&drawn, list->getViewSize());  // the bars as drawn
    const CRect& box = list->getViewSize();
    CPoint bar(box.right - 2, box.top + box.height() / 2);
    ASSERT_EQ(list->barAt(bar), nScrollBox::Bar::vertical);
    struct Case {
        const char* releasedOver;
        CPoint at;
        int activeAfter;
    };
    for (Case c : {Case{"the scroll bar", bar, active}, Case{"the row", where, pressed}}) {
        list->selectOnly(-1);
        list->setRowSelected(pressed, true);
        list->setRowSelected(active, true);
        list->onMouseDown(where, kLButton);
        list->onMouseUp(c.at, kLButton);
        plug->waitUntilIdle();
        editor().idle();
        EXPECT_EQ(plug->activeIndex.load(), c.activeAfter) << c.releasedOver;
        EXPECT_EQ(list->getCurrentRow(), c.activeAfter) << c.releasedOver;
    }
}

// After a row's "Delete" and its undo the selection's green sits on the
// active scale's row, wherever the deleted row was.
TEST_F(ScaleListView, AfterADeleteAndItsUndoTheSelectionIsOnTheActiveRow)
{
    struct Case {
        int active, deleted;
    };
    const Case cases[] = {{0, 2}, {2, 2}, {3, 1}, {1, 0}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.deleted));
        post(*plug, std::make_unique<ScaleEDLEntry>(c.active, 0));
        editor().idle();
        ASSERT_EQ(plug->activeIndex.load(), c.active);
        const int count = plug->scaleCount();
        CPoint where = onRow(c.deleted, true);
        list->onMouseDown(where, kRButton);
        COptionMenu* menu = list->getRowMenu();
        ASSERT_TRUE(menu && menu->isOpen());
        int item = -1;
        for (int i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == "Delete") item = i;
        ASSERT_GE(item, 0);
        ASSERT_TRUE(menu->choose(item));
        const auto settle = [&] {
            plug->waitUntilIdle();
            editor().idle();
            plug->waitUntilIdle();
            editor().idle();
            CRecordingContext drawn;
            list->drawRect(&drawn, list->getViewSize());
        };
        settle();
        ASSERT_EQ(plug->scaleCount(), count - 1);
        EXPECT_EQ(list->selectedRows(), std::vector<int32_t>{plug->activeIndex.load()}) << "after the delete";
        post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
        settle();
        ASSERT_EQ(plug->scaleCount(), count);
        EXPECT_EQ(plug->activeIndex.load(), c.active);
        EXPECT_EQ(list->selectedRows(), std::vector<int32_t>{c.active}) << "after the undo";
        EXPECT_EQ(list->getCurrentRow(), c.active);
    }
}

// Alt is no selection modifier of the table: an Alt-click on a row, its TYPE
// or its MORPH cell does what the bare click does. With the "ProTools
// Opt/Shift" preference Alt is the table's toggle and only toggles the row.
TEST_F(ScaleListView, AnAltClickIsAPlainPressUnlessItIsTheTablesToggle)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeScaleMorph;
    post(*plug, std::move(insert));
    editor().idle();
    ASSERT_EQ(plug->scaleCount(), 5);
    const auto inCell = [&](int row, int column) {
        onRow(row, true);
        const nTableRow* view = list->getRowViews().at(size_t(row));
        const CRect& cell = view->getCell(size_t(column))->getViewSize();
        return CPoint(list->getViewSize().left + view->getViewSize().left + (cell.left + cell.right) / 2,
                      list->getViewSize().top + view->getViewSize().top - list->getScrollY() + 6);
    };
    const auto altClick = [&](CPoint where) {
        list->onMouseDown(where, kLButton | kAlt);
        list->onMouseUp(where, kLButton | kAlt);
        plug->waitUntilIdle();
        editor().idle();
    };
    altClick(onRow(2, true));
    EXPECT_EQ(plug->activeIndex.load(), 2) << "a row";
    EXPECT_EQ(list->selectedRows(), std::vector<int32_t>{2}) << "a row";
    altClick(inCell(3, 4));
    EXPECT_EQ(plug->morphIndex.load(), 3) << "the MORPH cell";
    altClick(inCell(1, 1));
    EXPECT_EQ(plug->activeIndex.load(), 1) << "the TYPE cell";
    EXPECT_TRUE(list->getCreatorMenu()->isOpen()) << "the TYPE cell";
    list->getCreatorMenu()->dismiss();

    applyModifierPreference("On");
    altClick(onRow(4, true));
    applyModifierPreference(nullptr);
    EXPECT_EQ(plug->activeIndex.load(), 1) << "the toggle";
    EXPECT_EQ(list->selectedRows(), (std::vector<int32_t>{1, 4})) << "the toggle";
}
