// The MIDI files in the opened master editor: a drop shows the MIDI box until
// its files are used or closed, the scale-parameters menu's subset item asks
// for files and makes their subset scale, and its convert items (and the
// table menu's) ask for files and convert them.
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CViewContainer.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/FileDialogs.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "master/editor/MidiFiles/MiddleBoxDragFrame.h"
#include "master/editor/MidiFiles/MidiFilesArea.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/engine/MasterEDLEntries.h"
#include "tests/master/editor/MidiFiles/MidiFixtures.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

using namespace rareri;
namespace fs = std::filesystem;

namespace {

// Registering the environment at static initialization lets gtest set it up once before any test
// in this binary runs; gtest owns the object, and the pointer is kept only so the call has
// somewhere to go.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Each test gets a fresh Plug with the master editor, its own temporary folder for MIDI files, and
// the fake dialogs installed. The constructor body runs after every member, including plug, is
// built.
struct MidiInEditor : ::testing::Test {
    MidiInEditor()
    {
        // mkdtemp replaces the six Xs in this writable array with a unique suffix and creates the
        // directory, so files saved by one test never meet another's.
        char pattern[] = "/tmp/orvix-midi-wiring-XXXXXX";
        folder = ::mkdtemp(pattern);
        // Installed before the editor opens, so every file dialog the editor asks for goes to
        // dialogs, which records each request and answers with dialogs.answer.
        setFileDialogs(&dialogs);
        EXPECT_TRUE(editor().open(&window));
    }
    ~MidiInEditor() override
    {
        // Teardown runs in reverse of setup: the editor closes while the fake dialogs are still
        // installed, and the folder goes last, after nothing can write into it.
        editor().close();
        setFileDialogs(nullptr);
        fs::remove_all(folder);
    }
    // The static_cast assumes getEditor returns a PlugEd, which is what the plug built with
    // makeMasterEditor is expected to hold.
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // A failed write is recorded as a test failure, but the path is still returned. Saving the
    // same name again overwrites the earlier file, as the loops below do with tune.mid.
    std::string save(const std::string& name, const MidiFile& file)
    {
        std::string error;
        EXPECT_TRUE(writeMidiFile((folder / name).string(), file, error));
        return (folder / name).string();
    }
    bool midiBoxShown()
    {
        // Starting from -1 searches from the first control. Any missing link counts as not shown:
        // no tagged control, a control that is not a wrapper, or a wrapped view that is not a
        // CGViewContainer.
        const int i = editor().findNextIndexWithTag(kGUIProcessMIDIBox, -1);
        auto* wrapper = i >= 0 ? dynamic_cast<iControlWrapper*>(editor().getControl(i)) : nullptr;
        auto* box = wrapper ? dynamic_cast<CGViewContainer*>(wrapper->getWrapped()) : nullptr;
        return box && !box->isHidden();
    }
    // The change is sent through the editor's own valueChanged, as if the control with this tag
    // had been set to value; the empty rectangle plays no part.
    void tell(int tag, float value)
    {
        CTagUpdate update(CRect(), &editor(), tag);
        update.setValue(value);
        editor().valueChanged(&update);
    }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    FakeFileDialogs dialogs;
    fs::path folder;
    // Declared after bundle, idleTimer and dialogs, so the plug is built after them and destroyed
    // before them.
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    // Its address is what open receives as the window.
    int window = 0;
};

TEST_F(MidiInEditor, ADropShowsTheMidiBoxUntilItsFilesAreUsedOrClosed)
{
    EXPECT_FALSE(midiBoxShown());
    // The frame is built here rather than found in the layout; its questions say the scale list is
    // never full and give an empty export folder.
    MiddleBoxDragFrame::Questions questions;
    questions.scaleListFull = [] { return false; };
    questions.exportFolder = [] { return std::string(); };
    // Created with new and ended with forget at the close of the test instead of being deleted.
    auto* frame = new MiddleBoxDragFrame(CRect(0, 0, 100, 50), nullptr, kGUIScaleInfoHighlight, 0, 0, 0, 4, &editor(),
                                         questions);
    FileDrag drag({save("piece.mid", notesFile({60, 64, 67}))});
    // The drop is tried only if onDragEnter answers 2 for this drag; ASSERT ends the test
    // otherwise.
    ASSERT_EQ(frame->onDragEnter(&drag, CPoint()), 2);
    frame->onDrop(&drag, CPoint());
    EXPECT_TRUE(midiBoxShown());

    tell(kGUICloseProcessMIDI, 1.0f);
    EXPECT_FALSE(midiBoxShown());

    ASSERT_EQ(frame->onDragEnter(&drag, CPoint()), 2);
    frame->onDrop(&drag, CPoint());
    EXPECT_TRUE(midiBoxShown());
    // Using the dropped files for a subset hides the box as closing it does. The scale is made on
    // the plug's worker, so the test waits for it before counting.
    tell(kGUICreateSubsetFromMidi, 1.0f);
    waitForWorker(*plug);
    EXPECT_FALSE(midiBoxShown());
    // Two scales: the one the plug starts with, plus the subset just made.
    EXPECT_EQ(plug->scaleCount(), 2);
    frame->forget();
}

// The layout's drop frame lights while MIDI files are over it, and goes out
// when they leave or are dropped.
TEST_F(MidiInEditor, TheLayoutsDropFrameLightsWhileMidiFilesAreOverIt)
{
    // Walks the live layout depth first; if several drop frames exist, the last one reached is
    // kept.
    MiddleBoxDragFrame* frame = nullptr;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* found = dynamic_cast<MiddleBoxDragFrame*>(view)) frame = found;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(editor().getFrame());
    ASSERT_NE(frame, nullptr);
    // The highlight is looked up by the frame's tag on every call; no highlight counts as unlit.
    const auto lit = [&] {
        const BoxHighlight* highlight = boxHighlight(editor().getFrame(), int(frame->getTag()));
        return highlight && highlight->isLit();
    };
    FileDrag drag({save("piece.mid", notesFile({60, 64, 67}))});
    ASSERT_EQ(frame->onDragEnter(&drag, CPoint()), 2);
    EXPECT_TRUE(lit());
    frame->onDragLeave(&drag, CPoint());
    EXPECT_FALSE(lit());
    ASSERT_EQ(frame->onDragEnter(&drag, CPoint()), 2);
    frame->onDrop(&drag, CPoint());
    EXPECT_FALSE(lit());
    EXPECT_TRUE(midiBoxShown());
}

TEST_F(MidiInEditor, TheSubsetItemOfTheScaleParametersAndTableMenusAsksForFilesAndMakesTheirScale)
{
    const struct {
        int button, menu;
    } menus[] = {{kGUIScaleParamsMenu, kScaleParamsMenu}, {kGUITableMenu, kTableMenu}};
    // The number of scales expected, starting with the plug's own one and growing by one for each
    // menu's successful subset.
    int scales = 1;
    for (const auto& m : menus) {
        tell(m.button, 1.0f);
        COptionMenu* menu = editor().popupMenu(m.menu);
        ASSERT_NE(menu, nullptr);
        int subset = -1;
        for (int i = 0; i < menu->getNbEntries(); ++i)
            if (std::string(menu->getEntry(i)->title).rfind("Create subset", 0) == 0) subset = i;
        ASSERT_GE(subset, 0) << m.menu;

        dialogs.requests.clear();
        // An empty answer acts as a cancelled dialog, so choosing the item must leave the scale
        // count as it was.
        dialogs.answer.clear();  // cancelled: nothing
        EXPECT_TRUE(menu->choose(subset));
        waitForWorker(*plug);
        EXPECT_EQ(plug->scaleCount(), scales) << m.menu;

        dialogs.answer = {save("tune.mid", notesFile({60, 62, 64, 65, 67}))};
        tell(m.button, 1.0f);
        EXPECT_TRUE(menu->choose(subset));
        waitForWorker(*plug);
        // Two requests, because requests is cleared only before the cancelled attempt: that
        // request plus this one.
        ASSERT_EQ(dialogs.requests.size(), 2u) << m.menu;
        EXPECT_EQ(dialogs.requests[1].title, "Select files to import");
        // Pre-increment: the expected count is 2 after the first menu and 3 after the second.
        EXPECT_EQ(plug->scaleCount(), ++scales) << m.menu;
    }
    EXPECT_GE(plug->activeIndex.load(), 1) << "a subset scale is active";
}

// A scale chosen in "Convert MIDI files to scale..." or "...from scale..."
// (sub-menus of the scale parameters' menu and of the table menu) asks for
// the files to convert; converting to a scale makes that scale active.
TEST_F(MidiInEditor, TheConvertItemsOfBothMenusAskForFilesAndConvertThem)
{
    // A copy of the active scale is inserted at row 1, so there are exactly two scales to convert
    // between.
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    insert->indices = {1};
    insert->scales.push_back(std::make_unique<ScaleHandle>(new Scale(*plug->activeScale())));
    post(*plug, std::move(insert));
    ASSERT_EQ(plug->scaleCount(), 2);
    const struct {
        int button, menu;
        const char* item;
        bool toScale;
    } cases[] = {
        {kGUIScaleParamsMenu, kScaleParamsMenu, "Convert MIDI files to scale...", true},
        {kGUIScaleParamsMenu, kScaleParamsMenu, "Convert MIDI files from scale...", false},
        {kGUITableMenu, kTableMenu, "Convert MIDI files to scale...", true},
        {kGUITableMenu, kTableMenu, "Convert MIDI files from scale...", false},
    };
    for (const auto& c : cases) {
        // other = 1 - active works only because there are two scales. The to-scale cases toggle
        // the active row; from 0 the four cases leave 1, 1, 0, 0.
        const int active = plug->activeIndex.load(), other = 1 - active;
        tell(c.button, 1.0f);
        COptionMenu* menu = editor().popupMenu(c.menu);
        ASSERT_NE(menu, nullptr);
        COptionMenu* scales = nullptr;
        for (int i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == c.item) scales = menu->getSubMenu(i);
        ASSERT_NE(scales, nullptr) << c.menu << " " << c.item;
        dialogs.requests.clear();
        dialogs.answer = {save("tune.mid", notesFile({60, 62, 64}))};
        // The item chosen in the sub-menu is the other scale's row.
        ASSERT_TRUE(menu->choose(scales, other)) << c.menu << " " << c.item;
        waitForWorker(*plug);
        ASSERT_EQ(dialogs.requests.size(), 1u) << c.menu << " " << c.item;
        EXPECT_EQ(dialogs.requests[0].title, "Select files to convert");
        EXPECT_EQ(plug->activeIndex.load(), c.toScale ? other : active) << c.menu << " " << c.item;
    }
}

// The scale a convert item chose is found again when the dialog answers:
// rows removed above it meanwhile do not move the conversion to another
// scale, and a scale removed meanwhile converts nothing and says why.
TEST_F(MidiInEditor, AConversionGoesToTheScaleChosenWhenTheDialogOpened)
{
    // Copies go in at rows 1 and 2, giving three scales.
    for (int row : {1, 2}) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
        insert->indices = {row};
        insert->scales.push_back(std::make_unique<ScaleHandle>(new Scale(*plug->activeScale())));
        post(*plug, std::move(insert));
    }
    ASSERT_EQ(plug->scaleCount(), 3);
    const auto removeRow = [&](int row) {
        auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
        remove->indices = {row};
        post(*plug, std::move(remove));
        // Idling the editor lets it take in the removal before the test goes on.
        editor().idle();
    };
    const auto chooseConvertTo = [&](int scale) {
        tell(kGUIScaleParamsMenu, 1.0f);
        COptionMenu* menu = editor().popupMenu(kScaleParamsMenu);
        ASSERT_NE(menu, nullptr);
        COptionMenu* scales = nullptr;
        for (int i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == "Convert MIDI files to scale...") scales = menu->getSubMenu(i);
        ASSERT_NE(scales, nullptr);
        ASSERT_TRUE(menu->choose(scales, scale));
    };
    // The scale chosen, then a row removed while the dialog is open.
    const auto convertToAfterARemoval = [&](int scale, int removed) {
        chooseConvertTo(scale);
        removeRow(removed);
        dialogs.answer = {save("tune.mid", notesFile({60, 62, 64}))};
        dialogs.finish();
        waitForWorker(*plug);
    };
    // With answers held, each dialog stays open until finish, so rows can be removed while it
    // waits.
    dialogs.holdAnswers = true;
    // Clears alerts left from setup, so only this test's alert is counted at the end.
    Alerts::getInstance().takeAll();
    editor().setPlainValue(kParamScale, 2.0f);
    waitForWorker(*plug);
    ASSERT_EQ(plug->activeIndex.load(), 2);

    // Row 1 is chosen, then row 0 is removed. The chosen scale is now row 0, and converting to it
    // makes row 0 active.
    convertToAfterARemoval(1, 0);
    EXPECT_EQ(plug->activeIndex.load(), 0) << "the chosen scale, now the first row, is active";
    // Of the two rows left, row 1 is chosen and then removed itself. Nothing is converted, row 0
    // stays active, and a single alert explains why.
    convertToAfterARemoval(1, 1);
    EXPECT_EQ(plug->activeIndex.load(), 0) << "the chosen scale was removed: nothing is selected for it";
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("removed while the dialog was open"), std::string::npos) << alerts[0].message;
}

// The subset is made of the scale as it was when its item was chosen, not
// as it is when the dialog answers.
TEST_F(MidiInEditor, TheSubsetIsMadeOfTheScaleAsItWasWhenChosen)
{
    tell(kGUITableMenu, 1.0f);
    COptionMenu* menu = editor().popupMenu(kTableMenu);
    ASSERT_NE(menu, nullptr);
    int subset = -1;
    for (int i = 0; i < menu->getNbEntries(); ++i)
        if (std::string(menu->getEntry(i)->title).rfind("Create subset", 0) == 0) subset = i;
    ASSERT_GE(subset, 0);
    // Held so that the ratio can change between choosing the item and the dialog answering.
    dialogs.holdAnswers = true;
    dialogs.answer = {save("tune.mid", notesFile({60, 62, 64}))};
    EXPECT_TRUE(menu->choose(subset));
    // While the dialog is open, step 2 (a whole tone above the tonic) becomes 9/8.
    post(*plug, std::make_unique<RatioEDLEntry>(0, 9, 8, true, 1));
    dialogs.finish();
    waitForWorker(*plug);
    ASSERT_EQ(plug->scaleCount(), 2);
    ScaleHandle& made = plug->scaleAt(1);
    std::lock_guard<Scale> lock(*made);
    // Keys 60, 62 and 64 use steps 0, 2 and 4. The made scale's first step above its tonic is the
    // source's step 2 as it was when chosen: 2^(2/12) ≈ 1.12246, not 9/8 = 1.125. The 1e-9
    // tolerance tells the two apart.
    EXPECT_NEAR(made->stepIndexRatio(0).value(), std::exp2(2.0 / 12), 1e-9);
}

}  // namespace
