// The scale list's header menus in the master's editor, headless: the active
// scale's menu (its "Save" items by what changed, saving to a new scale, to
// the active scale, exporting), the MIDI menu of the scale selection, and the
// changed mark that saving clears.
#include "tests/master/editor/ScaleList/ScaleListFixture.h"

#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/ScaleList/ScaleMenus.h"
#include "master/engine/RareriEditorTags.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/os/Folders.h"

namespace fs = std::filesystem;

namespace {

using namespace scalelisttest;

struct ScaleMenus : ScaleListView {
    // Presses a header button and answers the menu it opened (the one open).
    COptionMenu* open(int buttonTag, int menuTag)
    {
        CTagUpdate press(CRect(), nullptr, buttonTag);
        press.setValue(1);
        editor().valueChanged(&press);
        return openMenu(editor().getFrame(), menuTag);
    }
    // The open menu of the tag anywhere in the container's views.
    static COptionMenu* openMenu(CViewContainer* container, int menuTag)
    {
        for (CView* view : container->getChildren()) {
            if (auto* menu = dynamic_cast<COptionMenu*>(view); menu && menu->getTag() == menuTag && menu->isOpen())
                return menu;
            if (auto* inner = dynamic_cast<CViewContainer*>(view))
                if (COptionMenu* menu = openMenu(inner, menuTag)) return menu;
        }
        return nullptr;
    }
    COptionMenu* scaleMenu() { return open(kGUIScaleMenu, kScaleMenu); }
    // The enabled items of the "Save" submenu, by index.
    std::vector<bool> saveItems()
    {
        COptionMenu* menu = scaleMenu();
        COptionMenu* save = menu ? menu->getSubMenu(1) : nullptr;
        if (!save) return {};
        std::vector<bool> enabled;
        for (int i = 0; i < save->getNbEntries(); ++i)
            enabled.push_back(!(save->getEntry(i)->flags & COptionMenu::kMenuDisabled));
        return enabled;
    }
    void changeRatio(int scale)
    {
        post(*plug, std::make_unique<RatioEDLEntry>(scale, 5, 4, true, 3));
        editor().idle();
    }
    std::vector<double> ratios(int scale)
    {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        std::vector<double> values;
        for (int s = 0; s < int(handle->definition.steps.size()); ++s) values.push_back(handle->definition.stepValue(s));
        return values;
    }
    int active() const { return plug->activeIndex.load(); }
};

TEST_F(ScaleMenus, SaveItemsFollowWhatChanged)
{
    using Items = std::vector<bool>;
    EXPECT_EQ(saveItems(), (Items{false, true, false, false, false, true}));
    changeRatio(active());
    EXPECT_EQ(saveItems(), (Items{true, true, true, false, false, true}));
    post(*plug, std::make_unique<StepsEDLEntry>(active(), 7));
    EXPECT_EQ(saveItems(), (Items{true, true, true, false, true, true}));
}

TEST_F(ScaleMenus, ACreatorsScaleIsSavedToAFileOnly)
{
    auto enter = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, active(), -1);
    enter->update = true;
    post(*plug, std::move(enter));
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 4);
    EXPECT_EQ(menu->getEntry(1)->title, "Save file...");
    EXPECT_EQ(menu->getSubMenu(1), nullptr);
}

TEST_F(ScaleMenus, SavingToANewScaleAndResettingIntervalsIsOneUndoStep)
{
    const int source = active();
    const std::vector<double> saved = ratios(source);
    changeRatio(source);
    const std::vector<double> changed = ratios(source);
    ASSERT_NE(changed, saved);
    const std::string before = names();
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToNewResetIntervals));
    plug->waitUntilIdle();
    ASSERT_EQ(plug->scaleCount(), 6);
    EXPECT_EQ(scaleName(*plug, source + 1), scaleName(*plug, source) + " (copy)");
    EXPECT_EQ(ratios(source + 1), changed);
    EXPECT_EQ(ratios(source), saved);
    post(*plug, makePlainEntry(kEDLUndo));
    EXPECT_EQ(names(), before);
    EXPECT_EQ(ratios(source), changed);
}

TEST_F(ScaleMenus, SavingToANewScaleNeedsRoomInTheList)
{
    EXPECT_NE(makeSaveToNewScaleRecord(*plug, 0, kSaveToNew), nullptr);
    while (plug->scaleCount() < ScaleList::kMaxRows) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = plug->scaleCount();
        post(*plug, std::move(insert));
    }
    for (int item = kSaveToNew; item <= kSaveToNewResetBoth; ++item)
        EXPECT_EQ(makeSaveToNewScaleRecord(*plug, 0, item), nullptr) << item;
}

TEST_F(ScaleMenus, SavingToTheActiveScaleMarksItSaved)
{
    changeRatio(active());
    const std::vector<double> changed = ratios(active());
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToActive));
    plug->waitUntilIdle();
    EXPECT_EQ(saveItems(), (std::vector<bool>{false, true, false, false, false, true}));
    EXPECT_EQ(ratios(active()), changed);
}

TEST_F(ScaleMenus, LoadsAndExportsTheActiveScaleThroughDialogs)
{
    const fs::path folder = fs::temp_directory_path() / ("orvix-scale-menu-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Five.scl") << "! Five.scl\nFive\n5\n!\n240.\n480.\n720.\n960.\n2/1\n";
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    dialogs.answer = {(folder / "Five.scl").string()};
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->choose(0));  // "Load file..."
    plug->waitUntilIdle();
    EXPECT_EQ(stepCount(*plug, active()), 5);
    dialogs.answer = {(folder / "out.scl").string()};
    menu = scaleMenu();
    EXPECT_TRUE(menu->choose(menu->getSubMenu(2), 2));  // "Export", "Scl+Kbm..."
    EXPECT_TRUE(fs::exists(folder / "out.scl"));
    EXPECT_TRUE(fs::exists(folder / "out.kbm"));
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].title, "Choose destination filename");
    setFileDialogs(nullptr);
    fs::remove_all(folder);
}

// "Save file..." starts in the user's own scales folder (made for it), and a
// typed Scala name gets a Scala file.
TEST_F(ScaleMenus, SaveFileStartsInTheUsersFolderAndWritesATypedScalaName)
{
    const fs::path folder = fs::temp_directory_path() / ("orvix-scale-save-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ScaleList::importFolder().clear();
    rareriPreferences().setPreferenceString("PresetFolder", "");  // no preset folder chosen
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    dialogs.answer = {(folder / "typed.scl").string()};
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveFile));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const std::string scales = userProductPresetsFolder("Orvix Rareri") + "Scales";
    EXPECT_EQ(dialogs.requests[0].initialFolder, scales);
    EXPECT_TRUE(fs::is_directory(scales));
    std::ifstream written(folder / "typed.scl");
    std::string first;
    std::getline(written, first);
    EXPECT_EQ(first.substr(0, 1), "!");
    EXPECT_FALSE(fs::exists(folder / "typed.scl.VaveviDudir"));
    setFileDialogs(nullptr);
    fs::remove_all(folder);
}

TEST_F(ScaleMenus, MidiMenuOffersTheMorphScaleOnlyWithAMorphMacro)
{
    auto targets = [&] {
        COptionMenu* menu = open(kGUIScaleListMenu, kScaleListMenu);
        COptionMenu* midi = menu ? menu->getSubMenu(0) : nullptr;
        std::vector<std::string> titles;
        for (int i = 0; midi && i < midi->getNbEntries(); ++i) titles.push_back(midi->getEntry(i)->title);
        return titles;
    };
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select"}));
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeScaleMorph;
    post(*plug, std::move(insert));
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select", "Morph scale select"}));

    // "Program change" of the morph scale posts its setup, keeping the step word.
    COptionMenu* menu = open(kGUIScaleListMenu, kScaleListMenu);
    COptionMenu* morph = menu->getSubMenu(0)->getSubMenu(1);
    ASSERT_NE(morph, nullptr);
    EXPECT_TRUE(menu->choose(morph, 2));
    plug->waitUntilIdle();
    EXPECT_EQ(plug->scaleSelectMidi[1].load().control, 6);
    EXPECT_EQ(plug->scaleSelectMidi[0].load().control, 0);
}


// The "*" after a name follows the scale's difference from what was loaded
// or saved: an edited step or mapping shows it; undo, saving over the scale
// or the creator taking the scale over clear it.
enum class Action { editStep, editMap, undo, save, enterCreator };

struct MarkCase {
    const char* name;
    std::vector<Action> actions;
    bool marked;
    friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

struct ChangedMark : ScaleMenus, ::testing::WithParamInterface<MarkCase> {
    void act(Action action)
    {
        switch (action) {
            case Action::editStep: changeRatio(active()); break;
            case Action::editMap: post(*plug, std::make_unique<MapEDLEntry>(active(), 7, -1)); break;
            case Action::undo: post(*plug, makePlainEntry(kEDLUndo)); break;
            case Action::save: {
                COptionMenu* menu = scaleMenu();
                ASSERT_NE(menu, nullptr);
                EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToActive));
                break;
            }
            case Action::enterCreator: {
                auto enter = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, active(), -1);
                enter->update = true;
                post(*plug, std::move(enter));
                break;
            }
        }
        plug->waitUntilIdle();
        editor().idle();
    }
    std::vector<bool> marks() const
    {
        std::vector<bool> shown;
        for (nTableRow* row : list->getRowViews())
            if (auto* name = dynamic_cast<CNameTTText*>(row->getCell(2))) shown.push_back(name->showModifiedMark);
        return shown;
    }
};

TEST_P(ChangedMark, ShowsOnTheEditedScaleOnly)
{
    // The rows exist before the edits: the idle step refreshes their marks.
    list->rebuild(false, true);
    for (Action action : GetParam().actions) act(action);
    editor().idle();
    const std::vector<bool> shown = marks();
    ASSERT_EQ(shown.size(), size_t(plug->scaleCount()));
    for (size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(shown[r], GetParam().marked && int(r) == active()) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ChangedMark,
    ::testing::Values(MarkCase{"nothing", {}, false}, MarkCase{"step", {Action::editStep}, true},
                      MarkCase{"mapping", {Action::editMap}, true},
                      MarkCase{"stepUndone", {Action::editStep, Action::undo}, false},
                      MarkCase{"stepSaved", {Action::editStep, Action::save}, false},
                      MarkCase{"mappingSaved", {Action::editMap, Action::save}, false},
                      MarkCase{"stepThenCreator", {Action::editStep, Action::enterCreator}, false}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// Each header button's menu opens where the pointer pressed the button, not
// at a fixed spot of the list.
TEST_F(ScaleMenus, HeaderMenusOpenAtThePointer)
{
    auto* backend = dynamic_cast<HeadlessFrameBackend*>(editor().getFrame()->getBackend());
    ASSERT_NE(backend, nullptr);
    const struct {
        int button, menu;
        CPoint pointer;
    } cases[] = {{kGUIScaleMenu, kScaleMenu, CPoint(700, 60)},
                 {kGUIScaleListMenu, kScaleListMenu, CPoint(820, 64)},
                 {kGUIScaleListFileMenu, kScaleListFileMenu, CPoint(940, 63)}};
    for (const auto& c : cases) {
        backend->pointer = c.pointer;
        COptionMenu* menu = open(c.button, c.menu);
        ASSERT_NE(menu, nullptr) << c.button;
        const CRect at = menu->frameRect();
        EXPECT_EQ(at.left, c.pointer.x) << c.button;
        EXPECT_EQ(at.top, c.pointer.y) << c.button;
        menu->dismiss();
    }
}

}  // namespace
