// The scale list's header menus in the master's editor, headless: the active
// scale's menu (its "Save" items by what changed, saving to a new scale, to
// the active scale, exporting), the MIDI menu of the scale selection, and the
// changed mark that saving clears.
#include "tests/master/editor/ScaleList/ScaleListFixture.h"

#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/PlugBase/PlugBaseEDLHold.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/TuningTable/EveryRowShown.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/ScaleList/ScaleMenus.h"
#include "master/engine/RareriEditorTags.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/Folders.h"
#include "master/editor/MasterFiles.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <atomic>
#include <thread>
#include <climits>
#include <iterator>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

using namespace scalelisttest;

struct ScaleMenus : ScaleListView {
    // Presses a header button and answers the menu it opened (the one open).
    COptionMenu* open(int buttonTag, int menuTag)
    {
        // Builds a throwaway CTagUpdate carrying the button's tag with value 1 and hands it to the
        // editor's valueChanged, as a click on that header button would; the menu that opens is
        // then looked up by its own tag.
        CTagUpdate press(CRect(), nullptr, buttonTag);
        press.setValue(1);
        editor().valueChanged(&press);
        return openMenu(editor().getFrame(), menuTag);
    }
    // The open menu of the tag anywhere in the container's views.
    static COptionMenu* openMenu(CViewContainer* container, int menuTag)
    {
        // Searches depth first through the children. A menu counts only if its tag matches and it
        // is open, so a closed menu with the same tag is passed over; nested containers are
        // searched in turn and the first hit wins.
        for (CView* view : container->getChildren()) {
            if (auto* menu = dynamic_cast<COptionMenu*>(view); menu && menu->getTag() == menuTag && menu->isOpen())
                return menu;
            if (auto* inner = dynamic_cast<CViewContainer*>(view))
                if (COptionMenu* menu = openMenu(inner, menuTag)) return menu;
        }
        // Null when no open menu of that tag exists anywhere below the container, for instance
        // when the press opened nothing.
        return nullptr;
    }
    // Opens the header menu of the active scale, the one every test below takes its "Load
    // file...", "Save" and "Export" entries from.
    COptionMenu* scaleMenu() { return open(kGUIScaleMenu, kScaleMenu); }
    // The enabled items of the "Save" submenu, by index.
    std::vector<bool> saveItems()
    {
        // Entry 1 of the scale menu is the "Save" submenu. An empty vector comes back when either
        // menu is missing, so a comparison against the six expected flags fails instead of
        // dereferencing null.
        COptionMenu* menu = scaleMenu();
        COptionMenu* save = menu ? menu->getSubMenu(1) : nullptr;
        if (!save) return {};
        std::vector<bool> enabled;
        // An entry is enabled exactly when its kMenuDisabled flag bit is clear.
        for (int i = 0; i < save->getNbEntries(); ++i)
            enabled.push_back(!(save->getEntry(i)->flags & COptionMenu::kMenuDisabled));
        return enabled;
    }
    void changeRatio(int scale)
    {
        // Posts a RatioEDLEntry for the scale with the fixed arguments 5, 4, true and 3. The idle
        // step then lets the editor pick the change up before any menu is opened.
        post(*plug, std::make_unique<RatioEDLEntry>(scale, 5, 4, true, 3));
        editor().idle();
    }
    std::vector<double> ratios(int scale)
    {
        // The Scale is locked through lock_guard while its steps are read, so the read cannot
        // interleave with the worker changing the same scale.
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        std::vector<double> values;
        for (int s = 0; s < int(handle->definition.steps.size()); ++s) values.push_back(handle->definition.stepValue(s));
        return values;
    }
    // The active scale's index, read from the plug's atomic activeIndex.
    int active() const { return plug->activeIndex.load(); }
};

// Each state of the scale enables a different set of the six "Save" entries.
TEST_F(ScaleMenus, SaveItemsFollowWhatChanged)
{
    using Items = std::vector<bool>;
    // With nothing changed since loading, only entries 1 and 5 are enabled.
    EXPECT_EQ(saveItems(), (Items{false, true, false, false, false, true}));
    changeRatio(active());
    // After a ratio edit, entries 0 and 2 are enabled as well.
    EXPECT_EQ(saveItems(), (Items{true, true, true, false, false, true}));
    // Setting the step count to 7 also enables entry 4. Entry 3 stays disabled in all three states
    // checked here.
    post(*plug, std::make_unique<StepsEDLEntry>(active(), 7));
    EXPECT_EQ(saveItems(), (Items{true, true, true, false, true, true}));
}

TEST_F(ScaleMenus, ACreatorsScaleIsSavedToAFileOnly)
{
    // Entering the scale creator with update set hands the active scale over to the creator.
    auto enter = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, active(), -1);
    enter->update = true;
    post(*plug, std::move(enter));
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    // The menu then has four entries, and entry 1 is a plain "Save file..." item with no submenu,
    // so none of the other save targets can be reached.
    ASSERT_EQ(menu->getNbEntries(), 4);
    EXPECT_EQ(menu->getEntry(1)->title, "Save file...");
    EXPECT_EQ(menu->getSubMenu(1), nullptr);
}

TEST_F(ScaleMenus, SavingToANewScaleAndResettingIntervalsIsOneUndoStep)
{
    // Records the ratios before and after an edit, so both the copy and the reset source can be
    // compared against known values.
    const int source = active();
    const std::vector<double> saved = ratios(source);
    changeRatio(source);
    const std::vector<double> changed = ratios(source);
    ASSERT_NE(changed, saved);
    const std::string before = names();
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    // Chooses "Save to new scale" with intervals reset from the "Save" submenu; the work goes to
    // the worker, hence the wait for idle that follows.
    EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToNewResetIntervals));
    plug->waitUntilIdle();
    // Six scales now, one more than the five the fixture starts with (A to E, as HeldDialogs below
    // relies on). The copy sits right after its source and takes its name plus " (copy)".
    ASSERT_EQ(plug->scaleCount(), 6);
    EXPECT_EQ(scaleName(*plug, source + 1), scaleName(*plug, source) + " (copy)");
    // The copy holds the edited ratios, while the source goes back to the ratios it had before the
    // edit.
    EXPECT_EQ(ratios(source + 1), changed);
    EXPECT_EQ(ratios(source), saved);
    // One undo brings back both the list of names and the source's edited ratios, so the insert
    // and the reset form a single undo step.
    post(*plug, makePlainEntry(kEDLUndo));
    EXPECT_EQ(names(), before);
    EXPECT_EQ(ratios(source), changed);
}

// Into a full list "Save to new scale" inserts no copy and resets nothing:
// one alert names the copy left out, as for every insert into the full list.
TEST_F(ScaleMenus, SavingToANewScaleIntoAFullListAlertsAndChangesNothing)
{
    // While the list still has room, a record for "Save to new scale" is made; this sets up the
    // contrast with the full list below.
    EXPECT_NE(makeSaveToNewScaleRecord(*plug, 0, kSaveToNew), nullptr);
    // Fills the list with default inserts, each posted at index scaleCount(), the end of the list,
    // until kMaxRows is reached.
    while (plug->scaleCount() < ScaleList::kMaxRows) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = plug->scaleCount();
        post(*plug, std::move(insert));
    }
    const int source = active();
    changeRatio(source);
    const std::vector<double> changed = ratios(source);
    const std::string before = names();
    // Drains any alerts left over, so the count below sees only those raised by the saves.
    Alerts::getInstance().takeAll();
    // Both "Save to new scale" variants are tried on the same full list. Each must leave the names
    // and the edited ratios as they are and raise exactly one alert.
    for (int item : {kSaveToNew, kSaveToNewResetIntervals}) {
        SCOPED_TRACE(item);
        COptionMenu* menu = scaleMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->choose(menu->getSubMenu(1), item));
        plug->waitUntilIdle();
        EXPECT_EQ(names(), before);
        EXPECT_EQ(ratios(source), changed);
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u);
        // The message names the copy that was not inserted, the source's name with " (copy)"
        // added.
        EXPECT_EQ(alerts[0].message, "The list holds at most 128 scales: 1 scale was left out, the first of them " +
                                         scaleName(*plug, source) + " (copy).");
    }
}

TEST_F(ScaleMenus, SavingToTheActiveScaleMarksItSaved)
{
    changeRatio(active());
    const std::vector<double> changed = ratios(active());
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    // Saving to the active scale keeps the edited ratios as the saved state.
    EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToActive));
    plug->waitUntilIdle();
    // Afterwards the "Save" entries are back to the pattern of an unchanged scale.
    EXPECT_EQ(saveItems(), (std::vector<bool>{false, true, false, false, false, true}));
    EXPECT_EQ(ratios(active()), changed);
}

// The views that show what is saved follow a save at the next idle step: no
// record comes back from it to refresh them.
TEST_F(ScaleMenus, SavingToTheActiveScaleClearsTheTablesEditedMark)
{
    // The tuning table's step labels carry the "*" edited mark that this test watches.
    auto* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    showEveryRow(editor(), *table);
    // Finds the visible row showing step 4 and reads the text of its first cell. "no row" is
    // returned when no such row is visible, which makes the comparisons fail.
    const auto stepLabel = [&] {
        for (nTableRow* row : table->getRowViews())
            if (row->isVisible() && table->stepOfRow(row->getRowNumber()) == 4)
                return static_cast<StepLabel*>(row->getCell(0))->shownText();
        return std::string("no row");
    };
    changeRatio(active());
    // Waits until the worker has applied the edit, then runs one idle step, so the label shows the
    // edited mark before it is compared.
    plug->waitUntilWorkApplied();
    editor().idle();
    ASSERT_EQ(stepLabel(), "4*");
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToActive));
    // A single idle step after the save is enough for the mark to go, with no record coming back.
    editor().idle();
    EXPECT_EQ(stepLabel(), "4");
}

// An edit still waiting for the worker when the save is chosen is saved
// with it: the save waits for it.
TEST_F(ScaleMenus, SavingToTheActiveScaleTakesAnEditStillQueued)
{
    auto* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    showEveryRow(editor(), *table);
    // Same lookup as in the test above, but for any step number.
    const auto stepLabel = [&](int step) {
        for (nTableRow* row : table->getRowViews())
            if (row->isVisible() && table->stepOfRow(row->getRowNumber()) == step)
                return static_cast<StepLabel*>(row->getCell(0))->shownText();
        return std::string("no row");
    };
    changeRatio(active());
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    {
        // While the hold has exclusive use of the worker, the second edit can only queue. The save
        // is also chosen inside this scope, before the worker can reach that edit.
        EDLHold hold(*plug);
        hold.waitForExclusive();
        plug->postEntry(std::make_unique<RatioEDLEntry>(active(), 7, 5, true, 5));
        EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToActive));
    }
    // Once the hold is released, the worker applies the queued edit and then the save. Neither
    // step 4 nor step 6 showing a mark afterwards means the save took in the queued edit.
    plug->waitUntilWorkApplied();
    editor().idle();
    editor().idle();
    EXPECT_EQ(stepLabel(4), "4");
    EXPECT_EQ(stepLabel(6), "6");
}

// A copy made just after an edit ("Save to new scale", "Copy of") holds the
// edit, also while it still waits for the worker: the copy waits for it.
TEST_F(ScaleMenus, CopiesTakeAnEditStillQueued)
{
    const int source = active();
    // The edit is queued while another thread holds the worker, which lets
    // it go once the editor waits for it (or after a bound, and the case fails).
    const auto withEditQueued = [&](const std::function<void()>& act, double num) {
        std::atomic<bool> posted{false};
        std::thread holder([&] {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            plug->postEntry(std::make_unique<RatioEDLEntry>(source, num, 5, true, 5));
            posted = true;
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (plug->idleWaiterCount() == 0 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
        });
        while (!posted) std::this_thread::yield();
        act();
        // Joining releases the hold; the wait for idle afterwards lets the copy and the edit both
        // finish.
        holder.join();
        plug->waitUntilIdle();
    };
    const std::pair<const char*, std::function<void()>> copies[] = {
        {"Save to new scale",
         [&] {
             COptionMenu* menu = scaleMenu();
             ASSERT_NE(menu, nullptr);
             ASSERT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToNew));
         }},
        {"Copy of",
         [&] {
             list->prepareAddRowMenu();
             COptionMenu* add = list->getInsertAtEndMenu();
             ASSERT_TRUE(add && add->choose(add->getSubMenu(2), source));
         }},
    };
    // The numerator rises with each case (7, then 8), so each copy is checked against an edit of
    // its own.
    double num = 7;
    for (const auto& [name, copy] : copies) {
        withEditQueued(copy, num++);
        int made = -1;
        // Takes the last scale other than the source that carries the copy's name; -1 means no
        // copy was made.
        for (int i = 0; i < plug->scaleCount(); ++i)
            if (i != source && scaleName(*plug, i) == scaleName(*plug, source) + " (copy)") made = i;
        ASSERT_GE(made, 0) << name;
        EXPECT_EQ(ratios(made), ratios(source)) << name;
        // Removes the copy, so the next case's search finds only its own copy.
        auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
        remove->indices = {made};
        post(*plug, std::move(remove));
    }
}

// A save to the active scale still waiting for the worker when the editor
// closes is made then, or said not to be.
TEST_F(ScaleMenus, ASaveStillWaitingWhenTheEditorClosesIsMadeOrSaidNotToBe)
{
    const int source = active();
    // Reads whether step 5 of the source is at its reference: true once a save has taken in the
    // step-5 edit posted below.
    const auto saved = [&] {
        ScaleHandle& handle = plug->scaleAt(source);
        std::lock_guard<Scale> lock(*handle);
        return handle->isStepAtReference(5);
    };
    for (const bool heldAtClose : {false, true}) {
        SCOPED_TRACE(heldAtClose ? "worker held at the close" : "worker free at the close");
        // The first pass closes the editor. The second pass therefore reopens it and looks up the
        // list again in the new frame.
        if (!editor().getFrame()) editor().open(&window);
        list = findList(editor().getFrame());
        // Something to save.
        post(*plug, std::make_unique<RatioEDLEntry>(source, heldAtClose ? 11 : 10, 8, true, 3));
        editor().idle();
        Alerts::getInstance().takeAll();
        {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            // The step-5 edit is queued behind the hold, and the save waits for it. In the held
            // pass the editor closes before the hold lets the worker go.
            plug->postEntry(std::make_unique<RatioEDLEntry>(source, heldAtClose ? 9 : 8, 5, true, 5));
            COptionMenu* menu = scaleMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToActive));
            if (heldAtClose) editor().close();
        }
        if (!heldAtClose) editor().close();
        plug->waitUntilIdle();
        // With the worker free at the close, the save is made; with the worker held at the close,
        // nothing is saved and exactly one alert reports it.
        EXPECT_EQ(saved(), !heldAtClose);
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), heldAtClose ? 1u : 0u);
    }
}

TEST_F(ScaleMenus, LoadsAndExportsTheActiveScaleThroughDialogs)
{
    // Files are kept under a folder named by process id, so runs of this test in separate
    // processes do not collide.
    const fs::path folder = fs::temp_directory_path() / ("orvix-scale-menu-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Five.scl") << "! Five.scl\nFive\n5\n!\n240.\n480.\n720.\n960.\n2/1\n";
    // The fake file dialogs answer each request with the paths set in answer and record every
    // request made.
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
    // Entry 2 of the "Export" submenu (entry 2 of the scale menu) is Scl+Kbm. The files are
    // checked right after choose returns, so this export writes both before returning.
    EXPECT_TRUE(menu->choose(menu->getSubMenu(2), 2));  // "Export", "Scl+Kbm..."
    EXPECT_TRUE(fs::exists(folder / "out.scl"));
    EXPECT_TRUE(fs::exists(folder / "out.kbm"));
    // Two requests: the load's dialog, then the export's.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].title, "Choose destination filename");
    // Unhooks the fake dialogs so later tests do not get answers meant for this one.
    setFileDialogs(nullptr);
    fs::remove_all(folder);
}

// "Save file..." starts in the user's own scales folder (made for it), and
// always writes a scale file: a typed name of another format gets the scale
// file's extension too.
TEST_F(ScaleMenus, SaveFileStartsInTheUsersFolderAndAlwaysWritesAScaleFile)
{
    const fs::path folder = fs::temp_directory_path() / ("orvix-scale-save-" + std::to_string(::getpid()));
    // Clearing the remembered import folder and the preset-folder preference leaves the user's own
    // Scales folder as the dialog's start.
    ScaleList::importFolder().clear();
    rareriPreferences().setPreferenceString("PresetFolder", "");  // no preset folder chosen
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    // Typed name and the file expected: "typed.scl" and "typed" both get ".VaveviDudir" appended,
    // while "typed.vavevidudir" is kept as it is, so the extension is matched regardless of case.
    const std::pair<const char*, const char*> cases[] = {
        {"typed.scl", "typed.scl.VaveviDudir"},
        {"typed", "typed.VaveviDudir"},
        {"typed.vavevidudir", "typed.vavevidudir"},
    };
    for (const auto& [typed, written] : cases) {
        SCOPED_TRACE(typed);
        fs::remove_all(folder);
        fs::create_directories(folder);
        dialogs.requests.clear();
        dialogs.answer = {(folder / typed).string()};
        // Cleared before each case, so no case starts in the folder the previous case saved to.
        ScaleList::importFolder().clear();
        COptionMenu* menu = scaleMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->choose(menu->getSubMenu(1), kSaveFile));
        ASSERT_EQ(dialogs.requests.size(), 1u);
        const std::string scales = userProductPresetsFolder("Orvix Rareri") + "Scales";
        EXPECT_EQ(dialogs.requests[0].initialFolder, scales);
        EXPECT_EQ(dialogs.requests[0].extensions, std::vector<std::string>{"VaveviDudir"});
        // The Scales folder exists after the save, made for it when missing.
        EXPECT_TRUE(fs::is_directory(scales));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Exactly one file was written, under the expected name.
        EXPECT_EQ(names, std::vector<std::string>{written});
        std::ifstream in(folder / written);
        std::string first;
        std::getline(in, first);
        // The saved file's first line starts with "{".
        EXPECT_EQ(first.substr(0, 1), "{");
    }
    setFileDialogs(nullptr);
    fs::remove_all(folder);
}

TEST_F(ScaleMenus, MidiMenuOffersTheMorphScaleOnlyWithAMorphMacro)
{
    // Lists the entry titles of the MIDI submenu, entry 0 of the scale-list header menu; the list
    // is empty when either menu is missing.
    auto targets = [&] {
        COptionMenu* menu = open(kGUIScaleListMenu, kScaleListMenu);
        COptionMenu* midi = menu ? menu->getSubMenu(0) : nullptr;
        std::vector<std::string> titles;
        for (int i = 0; midi && i < midi->getNbEntries(); ++i) titles.push_back(midi->getEntry(i)->title);
        return titles;
    };
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select"}));
    // Inserting a macro of type kMacroTypeScaleMorph makes the second target appear.
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeScaleMorph;
    post(*plug, std::move(insert));
    EXPECT_EQ(targets(), (std::vector<std::string>{"Active scale select", "Morph scale select"}));

    // "Program change" of the morph scale posts its setup, keeping the step word.
    COptionMenu* menu = open(kGUIScaleListMenu, kScaleListMenu);
    // Entry 1 of the MIDI submenu is the morph scale's own submenu; its entry 2 is "Program
    // change".
    COptionMenu* morph = menu->getSubMenu(0)->getSubMenu(1);
    ASSERT_NE(morph, nullptr);
    EXPECT_TRUE(menu->choose(morph, 2));
    plug->waitUntilIdle();
    // Only the morph slot, index 1, receives the new setup with control 6; the active slot at
    // index 0 keeps control 0.
    EXPECT_EQ(plug->scaleSelectMidi[1].load().control, 6);
    EXPECT_EQ(plug->scaleSelectMidi[0].load().control, 0);
}


// The "*" after a name follows the scale's difference from what was loaded
// or saved: an edited step or mapping shows it; undo, saving over the scale
// or the creator taking the scale over clear it.
enum class Action { editStep, editMap, undo, save, enterCreator };

// One case: a printable name, actions run in order, and whether the active row must end up marked.
struct MarkCase {
    const char* name;
    std::vector<Action> actions;
    bool marked;
    friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

struct ChangedMark : ScaleMenus, ::testing::WithParamInterface<MarkCase> {
    // Each action is followed by a wait for the worker and an idle step, so the marks reflect the
    // action before the next one runs.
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
        // Collects showModifiedMark from the name cell (cell 2) of each row. Rows whose cell is
        // not a CNameTTText are skipped, which the size check in the test then catches.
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
    // Every row but the active one must stay unmarked; the active row is marked only when the case
    // says so.
    for (size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(shown[r], GetParam().marked && int(r) == active()) << "row " << r;
}

// The case name doubles as the test name. Undo, a save over the scale and the creator taking the
// scale over each clear the mark left by an edit.
INSTANTIATE_TEST_SUITE_P(
    Edits, ChangedMark,
    ::testing::Values(MarkCase{"nothing", {}, false}, MarkCase{"step", {Action::editStep}, true},
                      MarkCase{"mapping", {Action::editMap}, true},
                      MarkCase{"stepUndone", {Action::editStep, Action::undo}, false},
                      MarkCase{"stepSaved", {Action::editStep, Action::save}, false},
                      MarkCase{"mappingSaved", {Action::editMap, Action::save}, false},
                      MarkCase{"stepThenCreator", {Action::editStep, Action::enterCreator}, false}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// An undo that changes a scale no longer active (the host chose another,
// which leaves no undo step) reaches no view as a record: the mark follows
// at the next idle step all the same.
TEST_F(ChangedMark, AnUndoOfAScaleNoLongerActiveClearsItsMarkAtTheNextStep)
{
    list->rebuild(false, true);
    ASSERT_GE(plug->scaleCount(), 3);
    // Picks a neighbour of the edited scale: the row above when edited is above 1, otherwise the
    // row below. For example, edited 1 gives other 2, which needs at least three scales, hence the
    // assertion.
    const int edited = active(), other = edited > 1 ? edited - 1 : edited + 1;
    act(Action::editStep);
    ASSERT_TRUE(marks()[size_t(edited)]);
    // Switches the active scale the way the host does, through the scale parameter; toNormalised
    // maps the row index into the parameter's range.
    plug->setParameter(kParamScale, plug->toNormalised(kParamScale, float(other)));
    plug->waitUntilIdle();
    editor().idle();
    ASSERT_EQ(active(), other);
    // The undo reverts the edit on the scale that is no longer active, and the next idle step must
    // clear its mark.
    act(Action::undo);
    EXPECT_FALSE(marks()[size_t(edited)]);
}

// The ways to start a save or export: from the scale header menu, from a row menu on one row or on
// rows 1 and 2, or from the list's header items.
enum class Command {
    scaleExportScl,
    scaleExportSclKbm,
    scaleSaveFile,
    rowExportScl,
    rowSaveFile,
    rowsExportScl,
    exportAllScl,
    saveAll,
    rowsSaveFiles
};

// Each header button's menu opens where the pointer pressed the button, not
// at a fixed spot of the list.
// The dialogs do not block: while one is open the active scale can change
// and rows can go. What an export or save writes is what was chosen when its
// dialog opened, and a load goes to the scale it was chosen for.
struct HeldDialogs : ScaleMenus {
    // Each fixture starts with five scales of distinct step counts and B active, with dialogs that
    // stay open until finish() is called.
    HeldDialogs()
    {
        fs::create_directories(folder);
        // A (5 steps), B (6), C (7), D (8), E (9): a file's step count names
        // its scale.
        for (int i = 0; i < plug->scaleCount(); ++i) {
            ScaleHandle& handle = plug->scaleAt(i);
            std::lock_guard<Scale> lock(*handle);
            // Step count 5 + i, so a written file's step count minus 5 gives the index its scale
            // had when the dialog opened.
            handle->setNumSteps(5 + i);
        }
        makeActive(1);
        // With answers held, a dialog stays open until finish(), which leaves room to change the
        // list while it is open.
        dialogs.holdAnswers = true;
        setFileDialogs(&dialogs);
        ScaleList::importFolder().clear();
    }
    ~HeldDialogs() override
    {
        // Unhooks the dialogs before the folder goes, so nothing answers into a removed folder.
        setFileDialogs(nullptr);
        fs::remove_all(folder);
    }
    void makeActive(int scale)
    {
        // Selects the scale through the host parameter, then waits for the worker and runs an idle
        // step so the editor sees the switch before the assertion.
        plug->setParameter(kParamScale, plug->toNormalised(kParamScale, float(scale)));
        plug->waitUntilIdle();
        editor().idle();
        ASSERT_EQ(active(), scale);
    }
    void removeRow(int row)
    {
        // Removes one row through the scale-list record, then runs an idle step so the list view
        // drops it.
        auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
        remove->indices = {row};
        post(*plug, std::move(remove));
        editor().idle();
    }
    // The row menu of the rows (the first is right-clicked).
    COptionMenu* rowMenu(const std::vector<int>& rows)
    {
        // Rebuilds the rows so onRow finds the row's current place. The first row is selected
        // alone, the others are added, and the right click falls on the first row.
        list->rebuild(false, true);
        CPoint where = onRow(rows.front(), true);
        list->selectOnly(rows.front());
        for (int row : rows) list->setRowSelected(row, true);
        list->onMouseDown(where, kRButton);
        COptionMenu* menu = list->getRowMenu();
        // Null when no row menu opened.
        return menu && menu->isOpen() ? menu : nullptr;
    }
    static int entryTitled(COptionMenu* menu, const std::string& title)
    {
        // Returns the index of the first entry with that title, or -1 when the menu is null or has
        // no such entry.
        for (int i = 0; menu && i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == title) return i;
        return -1;
    }
    bool exportFromRows(const std::vector<int>& rows, int item)
    {
        COptionMenu* menu = rowMenu(rows);
        const int at = entryTitled(menu, "Export");
        // False when the row menu has no "Export" entry or the choice fails.
        return at >= 0 && menu->choose(menu->getSubMenu(at), item);
    }
    // The step count a scale file or an .scl file holds; -1 without one.
    static int fileSteps(const fs::path& path)
    {
        // A scale file stores its step count as "octsize" in its JSON text; -1 when the key is
        // absent.
        if (path.extension() == ".VaveviDudir") {
            std::ifstream in(path);
            const std::string text(std::istreambuf_iterator<char>(in), {});
            std::smatch found;
            return std::regex_search(text, found, std::regex("\"octsize\":\\s*(\\d+)")) ? std::stoi(found[1])
                                                                                          : -1;
        }
        return sclSteps(path);
    }
    static int sclSteps(const fs::path& path)
    {
        std::ifstream in(path);
        std::string line;
        int lines = 0;
        // Lines starting with '!' are comments. Empty lines count toward the two, and the second
        // counted line is taken as the step count. In Five.scl, "Five" is the first counted line
        // and "5" the second, giving 5.
        while (std::getline(in, line))
            if (line.empty() || line[0] != '!')
                if (++lines == 2) return std::stoi(line);
        return -1;
    }
    bool choose(Command command)
    {
        switch (command) {
            case Command::scaleExportScl:
            case Command::scaleExportSclKbm: {
                COptionMenu* menu = scaleMenu();
                // In the "Export" submenu, entry 1 is Scl and entry 2 is Scl+Kbm.
                return menu && menu->choose(menu->getSubMenu(2), command == Command::scaleExportScl ? 1 : 2);
            }
            case Command::scaleSaveFile: {
                COptionMenu* menu = scaleMenu();
                return menu && menu->choose(menu->getSubMenu(1), kSaveFile);
            }
            case Command::rowExportScl: return exportFromRows({2}, 1);
            case Command::rowSaveFile: {
                COptionMenu* menu = rowMenu({2});
                return menu && menu->choose(entryTitled(menu, "Save file..."));
            }
            case Command::rowsExportScl: return exportFromRows({1, 2}, 1);
            case Command::exportAllScl: {
                // "Export all" and "Save all" are header items driven by a tag update; no menu is
                // involved, so they report success without a check.
                CTagUpdate item(CRect(), nullptr, kScaleListMenuExport);
                item.setValue(1.0f);
                editor().valueChanged(&item);
                return true;
            }
            case Command::saveAll: {
                CTagUpdate item(CRect(), nullptr, kScaleListFileMenu);
                item.setValue(1.0f);
                editor().valueChanged(&item);
                return true;
            }
            case Command::rowsSaveFiles: {
                COptionMenu* menu = rowMenu({1, 2});
                return menu && menu->choose(entryTitled(menu, "Save files..."));
            }
        }
        // Reached only by a value outside the enumerators.
        return false;
    }
    // Named by process id; created in the constructor and removed in the destructor.
    const fs::path folder = fs::temp_directory_path() / ("orvix-held-dialog-" + std::to_string(::getpid()));
    FakeFileDialogs dialogs;
};

enum class Meanwhile { switchActive, removeFirst };

// One held-dialog case: the command, what changes while its dialog is open, and each file expected
// with its step count.
struct HeldCase {
    const char* name;
    Command command;
    Meanwhile meanwhile;
    std::vector<std::pair<std::string, int>> files;  // .scl file, steps
    friend void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }
};

struct HeldExport : HeldDialogs, ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldExport, WritesTheScalesChosenWhenTheDialogOpened)
{
    const HeldCase& c = GetParam();
    // Drains alerts from earlier tests, so the check at the end sees only this case's alerts.
    Alerts::getInstance().takeAll();  // none left by an earlier test of this process
    ASSERT_TRUE(choose(c.command));
    ASSERT_TRUE(dialogs.isOpen());
    // Several-file exports ask for a folder and single files ask for a file name, so the answer
    // given below depends on the style requested.
    const bool toFolder = dialogs.requests.back().style == FileDialogStyle::selectDirectory;
    if (c.meanwhile == Meanwhile::switchActive)
        makeActive(3);
    else
        removeRow(0);
    // A folder answer for several files; otherwise the first expected file's path.
    dialogs.answer = {toFolder ? folder.string() : (folder / c.files.front().first).string()};
    dialogs.finish();
    // Each expected file must hold its scale's step count, which identifies the scale chosen when
    // the dialog opened.
    for (const auto& [file, steps] : c.files) EXPECT_EQ(fileSteps(folder / file), steps) << file;
    size_t written = 0;
    // Only .scl and .VaveviDudir files are counted, so a .kbm written with an .scl does not change
    // the total.
    for (const auto& entry : fs::directory_iterator(folder))
        written += entry.path().extension() == ".scl" || entry.path().extension() == ".VaveviDudir";
    EXPECT_EQ(written, c.files.size());
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

// B, with 6 steps, is active when the scale menu opens, and row 2 is C with 7 steps, so the export
// still writes those after the switch to D or the removal of A. Test names are the case indexes.
INSTANTIATE_TEST_SUITE_P(
    AnswerLater, HeldExport,
    ::testing::Values(
        HeldCase{"SCALE Export Scl then another scale made active", Command::scaleExportScl, Meanwhile::switchActive,
                 {{"out.scl", 6}}},
        HeldCase{"SCALE Export Scl+Kbm then the first row removed", Command::scaleExportSclKbm, Meanwhile::removeFirst,
                 {{"out.scl", 6}}},
        HeldCase{"SCALE Save file then another scale made active", Command::scaleSaveFile, Meanwhile::switchActive,
                 {{"out.VaveviDudir", 6}}},
        HeldCase{"row Export Scl then the first row removed", Command::rowExportScl, Meanwhile::removeFirst,
                 {{"out.scl", 7}}},
        HeldCase{"row Save file then the first row removed", Command::rowSaveFile, Meanwhile::removeFirst,
                 {{"out.VaveviDudir", 7}}},
        HeldCase{"rows Export Scl then the first row removed", Command::rowsExportScl, Meanwhile::removeFirst,
                 {{"B.scl", 6}, {"C.scl", 7}}},
        HeldCase{"Export all Scl then the first row removed", Command::exportAllScl, Meanwhile::removeFirst,
                 {{"A.scl", 5}, {"B.scl", 6}, {"C.scl", 7}, {"D.scl", 8}, {"E.scl", 9}}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::to_string(info.index); });

// Every scale holds a Randomise macro, the active one's away from zero (it
// is heard): each scale file a save writes stores the random amounts its
// scale plays (and so the published tuning was made from), not new ones.
struct SavedRandomAmounts : HeldDialogs, ::testing::WithParamInterface<Command> {
    // Copies the atomic random amounts of a macro into plain doubles, so two macros' amounts can
    // be compared.
    static std::vector<double> table(Macro& macro)
    {
        std::vector<double> values;
        for (const auto& value : macro.randomAmounts()) values.push_back(value.load());
        return values;
    }
    std::vector<double> played(int scale)
    {
        // Locks the scale while reading its first macro's amounts.
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        return table(*handle->macros.macros.at(0));
    }
};

TEST_P(SavedRandomAmounts, EachScaleFileStoresTheAmountsPlayed)
{
    // Inserts a Randomise macro at index 0 of every scale, holding both the scale's lock and its
    // macro list's mutex.
    for (int i = 0; i < plug->scaleCount(); ++i) {
        ScaleHandle& handle = plug->scaleAt(i);
        std::lock_guard<Scale> lock(*handle);
        std::lock_guard<std::mutex> listLock(handle->macros.mutex);
        ASSERT_TRUE(handle->macros.insertNew(0, kMacroTypeRandomise));
    }
    // Sets the scale macro parameter to 0.7, which moves the active scale's macro away from zero.
    plug->setParameter(kScaleMacroParamOffset, 0.7f);
    plug->waitUntilIdle();
    // The amounts each scale plays before the save; both the files and the scales must still match
    // these afterwards.
    std::vector<std::vector<double>> amounts;
    for (int i = 0; i < plug->scaleCount(); ++i) amounts.push_back(played(i));
    ASSERT_TRUE(choose(GetParam()));
    ASSERT_TRUE(dialogs.isOpen());
    const bool toFolder = dialogs.requests.back().style == FileDialogStyle::selectDirectory;
    dialogs.answer = {toFolder ? folder.string() : (folder / "out.VaveviDudir").string()};
    dialogs.finish();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        JsonPtr tree(cJSON_Parse(text.c_str()));
        ASSERT_TRUE(tree) << entry.path();
        // Five steps mean scale A at index 0, so subtracting 5 gives the index; anything out of
        // range fails the test.
        const int scale = fileSteps(entry.path()) - 5;  // A has 5 steps, B 6, ...
        ASSERT_TRUE(scale >= 0 && scale < plug->scaleCount()) << entry.path();
        const cJSON* list = cJSON_GetObjectItem(cJSON_GetObjectItem(tree.get(), "macros"), "macros");
        // Rebuilds a Macro from the first entry of the file's "macros" list, so its random amounts
        // can be read the same way as a live macro's.
        Macro stored(cJSON_GetArrayItem(list, 0), -1, -1, kMacroListVersion);
        EXPECT_EQ(table(stored), amounts[size_t(scale)]) << entry.path();
        // The save must not have drawn new amounts for the scale itself either.
        EXPECT_EQ(played(scale), amounts[size_t(scale)]) << "the scale's own amounts, " << entry.path();
        ++files;
    }
    EXPECT_GE(files, 1);
}

// Every save command that writes scale files: single file, row, all, and several rows.
INSTANTIATE_TEST_SUITE_P(Saves, SavedRandomAmounts,
                         ::testing::Values(Command::scaleSaveFile, Command::rowSaveFile, Command::saveAll,
                                           Command::rowsSaveFiles));

// The exports write from the same snapshots: a snapshot plays what its scale
// plays. A copy made as a new scale ("Save to new scale", "Copy of") draws
// new amounts.
TEST_F(SavedRandomAmounts, SnapshotsKeepTheAmountsAndNewScalesDrawNewOnes)
{
    const int source = active();
    {
        ScaleHandle& handle = plug->scaleAt(source);
        std::lock_guard<Scale> lock(*handle);
        std::lock_guard<std::mutex> listLock(handle->macros.mutex);
        ASSERT_TRUE(handle->macros.insertNew(0, kMacroTypeRandomise));
    }
    const std::vector<double> amounts = played(source);
    // A snapshot taken of the source carries the very amounts the source plays.
    const ScaleSnapshots snapshots = snapshotsOf({plug->scaleAt(source).get()});
    EXPECT_EQ(table(*snapshots.front()->macros.macros.at(0)), amounts);

    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->choose(menu->getSubMenu(1), kSaveToNew));
    plug->waitUntilIdle();
    list->prepareAddRowMenu();
    COptionMenu* add = list->getInsertAtEndMenu();
    // Entry 2 of the insert-at-end menu is "Copy of"; choosing index source copies that scale.
    ASSERT_TRUE(add && add->choose(add->getSubMenu(2), source));  // "Copy of" the source
    plug->waitUntilIdle();
    std::vector<std::vector<double>> copies;
    for (int i = 0; i < plug->scaleCount(); ++i)
        if (scaleName(*plug, i) == scaleName(*plug, source) + " (copy)") copies.push_back(played(i));
    // Two copies of the same name exist, one made by each path.
    ASSERT_EQ(copies.size(), 2u) << "Save to new scale, Copy of";
    // Each copy has drawn new amounts, different from the source's and from the other copy's; the
    // source keeps its own.
    EXPECT_NE(copies[0], amounts);
    EXPECT_NE(copies[1], amounts);
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(played(source), amounts);
}

// A save or export into a place holding files of its names asks once, naming
// the files its dialog did not ask about (Scl+Kbm: its dialog asks about
// none, the question names both); Cancel writes nothing, Replace writes
// every file.
struct ReplaceCase {
    const char* name;
    Command command;
    // The fields are: files present beforehand (holding "old"), the names the question must list,
    // the files present after Replace, and whether the dialog itself confirms replacement.
    const char* answer;  // the file the dialog answers; null: the folder
    std::vector<std::string> there, named, written;
    bool dialogAsks = true;  // whether the save dialog asks about its file
    friend void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }
};

struct AskToReplace : HeldDialogs, ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(AskToReplace, AsksOnceAndCancelWritesNothing)
{
    const ReplaceCase& c = GetParam();
    const auto contents = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path());
            files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    };
    // Each case runs twice on a fresh folder: first cancelling the question, then replacing.
    for (const bool replace : {false, true}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : c.there) std::ofstream(folder / name) << "old";
        const auto before = contents();
        ASSERT_TRUE(choose(c.command));
        // Whether the save dialog was asked to confirm replacing its own file.
        EXPECT_EQ(dialogs.requests.back().confirmReplace, c.dialogAsks);
        dialogs.answer = {c.answer ? (folder / c.answer).string() : folder.string()};
        dialogs.finish();
        // A question must follow the dialog's answer, since files of the same names are there.
        ASSERT_TRUE(dialogs.isOpen()) << "nothing asked";
        const FileDialogRequest& asked = dialogs.requests.back();
        EXPECT_EQ(asked.style, FileDialogStyle::question);
        for (const std::string& name : c.there) {
            const bool named = std::find(c.named.begin(), c.named.end(), name) != c.named.end();
            // A name counts as listed only when it stands on a line of its own in the message, and
            // only the names in the case's named list must appear.
            EXPECT_EQ(asked.message.find("\n" + name + "\n") != std::string::npos, named) << name << asked.message;
        }
        // "Replace" accepts, while an empty answer cancels.
        dialogs.answer = replace ? std::vector<std::string>{"Replace"} : std::vector<std::string>{};
        dialogs.finish();
        // Only one question is asked, whatever number of files is involved.
        EXPECT_FALSE(dialogs.isOpen()) << "asked again";
        if (!replace) {
            EXPECT_EQ(contents(), before) << "Cancel";
            continue;
        }
        const auto after = contents();
        // After Replace, exactly the expected files exist, and none of them still holds "old".
        EXPECT_EQ(after.size(), c.written.size());
        for (const std::string& name : c.written) {
            ASSERT_EQ(after.count(name), 1u) << name;
            EXPECT_NE(after.at(name), "old") << name;
        }
    }
}

// Scl+Kbm dialogs never confirm replacement themselves, so the question names every file there. A
// name typed without an extension still reaches both out.scl and out.kbm. The folder exports name
// only the files already there.
INSTANTIATE_TEST_SUITE_P(
    Replacing, AskToReplace,
    ::testing::Values(
        ReplaceCase{"SCALE Export Scl+Kbm over a .kbm alone",
                    Command::scaleExportSclKbm,
                    "out.scl",
                    {"out.kbm"},
                    {"out.kbm"},
                    {"out.scl", "out.kbm"},
                    false},
        ReplaceCase{"SCALE Export Scl+Kbm over both, named in one question",
                    Command::scaleExportSclKbm,
                    "out.scl",
                    {"out.scl", "out.kbm"},
                    {"out.scl", "out.kbm"},
                    {"out.scl", "out.kbm"},
                    false},
        ReplaceCase{"SCALE Export Scl+Kbm named without its extension, over both",
                    Command::scaleExportSclKbm,
                    "out",
                    {"out.scl", "out.kbm"},
                    {"out.scl", "out.kbm"},
                    {"out.scl", "out.kbm"},
                    false},
        ReplaceCase{"Export all Scl",
                    Command::exportAllScl,
                    nullptr,
                    {"C.scl", "E.scl"},
                    {"C.scl", "E.scl"},
                    {"A.scl", "B.scl", "C.scl", "D.scl", "E.scl"}},
        ReplaceCase{"Save all",
                    Command::saveAll,
                    nullptr,
                    {"A.VaveviDudir"},
                    {"A.VaveviDudir"},
                    {"A.VaveviDudir", "B.VaveviDudir", "C.VaveviDudir", "D.VaveviDudir", "E.VaveviDudir"}}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::to_string(info.index); });

// "Load file..." loads into the scale it was chosen for: rows removed above
// it meanwhile do not move the load to another scale, and a scale removed
// meanwhile takes nothing.
TEST_F(HeldDialogs, LoadFileGoesToTheScaleChosenWhenTheDialogOpened)
{
    // A nine-note .scl file, so a load is told apart by its step count.
    std::ofstream(folder / "Nine.scl") << "! Nine.scl\nNine\n9\n!\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n2/1\n";
    COptionMenu* menu = scaleMenu();
    ASSERT_NE(menu, nullptr);
    // Loads into B, the active scale at index 1. The dialog offers the scale file, .tun and .scl
    // types.
    ASSERT_TRUE(menu->choose(0));  // "Load file..." of B
    ASSERT_TRUE(dialogs.isOpen());
    EXPECT_EQ(dialogs.requests.back().extensions, (std::vector<std::string>{"VaveviDudir", "tun", "scl"}));
    // Removing A moves B to row 0 while the dialog is open, yet the load still lands on B.
    removeRow(0);
    dialogs.answer = {(folder / "Nine.scl").string()};
    dialogs.finish();
    plug->waitUntilIdle();
    EXPECT_EQ(stepCount(*plug, 0), 9) << "B, now the first row";
    EXPECT_EQ(stepCount(*plug, 1), 7) << "C is left alone";

    // After A's removal, index 2 is D.
    makeActive(2);  // D
    menu = scaleMenu();
    ASSERT_TRUE(menu->choose(0));
    // D goes while its dialog is open, and E moves up to index 2.
    removeRow(2);
    dialogs.answer = {(folder / "Nine.scl").string()};
    dialogs.finish();
    plug->waitUntilIdle();
    EXPECT_EQ(stepCount(*plug, 1), 7) << "C is left alone";
    EXPECT_EQ(stepCount(*plug, 2), 9) << "E is left alone";
    {
        // E already has 9 steps, so only its name shows that the load did not go to it.
        ScaleHandle& e = plug->scaleAt(2);
        std::lock_guard<Scale> lock(*e);
        EXPECT_EQ(e->definition.name, "E");
    }
    const auto alerts = Alerts::getInstance().takeAll();
    // One alert reports that the chosen scale is gone.
    EXPECT_EQ(alerts.size(), 1u);

    // A path too long to open is refused for what it is, not as a wrong type.
    ASSERT_TRUE(scaleMenu()->choose(0));
    // One character more than PATH_MAX in the name alone, with an .scl extension, so the only
    // thing wrong with it is its length.
    dialogs.answer = {"/" + std::string(PATH_MAX, 'x') + ".scl"};
    dialogs.finish();
    const auto refused = Alerts::getInstance().takeAll();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].message.find("too long"), std::string::npos) << refused[0].message;
}

// "Export" of several rows starts at the user's documents and moves no
// remembered export folder; "Load files..." offers the scale file types.
TEST_F(HeldDialogs, ExportOfSeveralRowsStartsAtTheDocumentsAndRemembersNothing)
{
    // Sets a remembered export folder, so the test can show that the export neither starts there
    // nor changes it.
    rememberFolder(RememberedFolder::scalaExport, folder.string() + "/");
    // Entry 2 of the row menu's "Export" for rows 1 and 2 asks for a folder; the B.scl and C.kbm
    // checks below show it writes .scl and .kbm files.
    ASSERT_TRUE(exportFromRows({1, 2}, 2));
    EXPECT_EQ(dialogs.requests.back().style, FileDialogStyle::selectDirectory);
    // A "/" is appended to both sides, so a documents path with or without a trailing slash
    // compares equal.
    EXPECT_EQ(dialogs.requests.back().initialFolder + "/", documentsFolder() + "/");
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directories(elsewhere);
    dialogs.answer = {elsewhere.string()};
    dialogs.finish();
    EXPECT_TRUE(fs::exists(elsewhere / "B.scl"));
    EXPECT_TRUE(fs::exists(elsewhere / "C.kbm"));
    EXPECT_EQ(rememberedFolder(RememberedFolder::scalaExport), folder.string() + "/");
    // Clears the remembered folder so later tests do not start in it.
    rememberFolder(RememberedFolder::scalaExport, "");

    list->prepareAddRowMenu();
    // Entry 1 of the insert-at-end menu is "Load files...", which allows choosing several files.
    ASSERT_TRUE(list->getInsertAtEndMenu()->choose(1));  // "Load files..."
    EXPECT_EQ(dialogs.requests.back().extensions, (std::vector<std::string>{"VaveviDudir", "tun", "scl"}));
    EXPECT_TRUE(dialogs.requests.back().multiple);
    // An empty answer cancels the dialog.
    dialogs.answer = {};
    dialogs.finish();

    // A path too long to open is refused for what it is, not as a wrong type.
    Alerts::getInstance().takeAll();
    ASSERT_TRUE(list->getInsertAtEndMenu()->choose(1));
    dialogs.answer = {"/" + std::string(PATH_MAX, 'x') + ".scl"};
    dialogs.finish();
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("too long"), std::string::npos) << alerts[0].message;
}

TEST_F(ScaleMenus, HeaderMenusOpenAtThePointer)
{
    // The headless backend lets the test set the pointer position that a menu opens at.
    auto* backend = dynamic_cast<HeadlessFrameBackend*>(editor().getFrame()->getBackend());
    ASSERT_NE(backend, nullptr);
    const struct {
        int button, menu;
        CPoint pointer;
    } cases[] = {{kGUIScaleMenu, kScaleMenu, CPoint(700, 60)},
                 {kGUIScaleListMenu, kScaleListMenu, CPoint(820, 64)},
                 {kGUIScaleListFileMenu, kScaleListFileMenu, CPoint(940, 63)}};
    for (const auto& c : cases) {
        // The three spots are places on each header button; each menu's top-left corner must land
        // on its spot.
        backend->pointer = c.pointer;
        COptionMenu* menu = open(c.button, c.menu);
        ASSERT_NE(menu, nullptr) << c.button;
        const CRect at = menu->frameRect();
        EXPECT_EQ(at.left, c.pointer.x) << c.button;
        EXPECT_EQ(at.top, c.pointer.y) << c.button;
        // Dismisses the menu so it is no longer open when the next case searches for an open menu.
        menu->dismiss();
    }
}

}  // namespace
