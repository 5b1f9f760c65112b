// The editor reads the macro lists and the active scale every frame (the
// scale list asks whether a Scale morph macro follows the morph scale, the
// keyboard takes the macros' transposition and draws its keys) while the edit
// worker inserts and removes macros and changes the map size; the menus and
// lists of the macro page read a macro's steps, the list's SERIAL/PARALLEL
// and the Setup's snap limits while the worker changes them; the adjuster
// ratios before a global macro edit and the scales the MIDI file buttons copy
// are walked while the worker edits the lists: every read goes under the lock
// of what it reads, or the engine's hold, or is left to the worker. Where a
// list's mutex and the active scale's lock are both held, the scale's comes
// first.
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/ScaleInfo/InfoFixture.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/os/Alerts.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Graphs/TuningLine.h"
#include "master/editor/Macros/MacroStepList.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TuningTableHost.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/editor/Macros/MacroApply.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/Macro.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace rareri;

namespace {

// The worker inserts and removes a macro of a list (-1 the global list, else
// a scale's) over and over, for as long as this lives.
class MacroChurn {
public:
    MacroChurn(Plug& plug, int list, int32_t type)
        : thread([this, &plug, list, type] {
              started.count_down();
              while (!stop.load()) {
                  auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0);
                  insert->type = type;
                  plug.postEntry(std::move(insert));
                  auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, list, 0);
                  remove->indices = {0};
                  plug.postEntry(std::move(remove));
                  plug.waitUntilIdle();
              }
          })
    {
        started.wait();
    }
    ~MacroChurn()
    {
        stop.store(true);
        thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::latch started{1};
    std::thread thread;
};

}  // namespace

TEST_F(InfoFixture, MacroListsAndTheMapAreReadUnderTheirLocks)
{
    Keyboard* keyboard = findView<Keyboard>(editor().getFrame());
    ASSERT_NE(keyboard, nullptr);
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread edits([&] {
        started.count_down();
        for (int n = 0; !stop.load(); ++n) {
            const int list = n % 2 == 0 ? -1 : 0;  // the global list, then the active scale's
            auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0);
            insert->type = n % 4 < 2 ? kMacroTypeScaleMorph : kMacroTypeTranspose;
            plug->postEntry(std::move(insert));
            auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, list, 0);
            remove->indices = {0};
            plug->postEntry(std::move(remove));
            plug->postEntry(std::make_unique<MapEDLEntry>(0, 7 + n % 6, -1));
            plug->waitUntilIdle();
        }
    });
    started.wait();
    for (int frame = 0; frame < 300; ++frame) {
        editor().idle();
        plug->hasActiveType4Macro();
        plug->macroKeyOffset(true, true, nullptr);
        CRecordingContext context;
        keyboard->drawRect(&context, keyboard->getViewSize());
    }
    stop.store(true);
    edits.join();
}

TEST_F(InfoFixture, MacroStepsParallelAndSnapLimitsAreReadUnderTheirLocks)
{
    for (int type : {kMacroTypeBend, kMacroTypeSwitch}) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, type == kMacroTypeBend ? 0 : 1);
        insert->type = type;
        plug->postEntry(std::move(insert));
    }
    settle();
    // The macro page with the Switch macro: its discrete list shows.
    editor().uiPage = 1;
    editor().relayout();
    change(kGUIMacroList, 1);
    auto* discrete = dynamic_cast<MacroStepList*>(editor().views.table(TableBox::macroDiscreteList));
    TuningTable* table = findView<TuningTable>(editor().getFrame());
    ControlArea* area = controlAreaOf(editor());
    ASSERT_NE(discrete, nullptr);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(area, nullptr);
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread edits([&] {
        started.count_down();
        for (int n = 0; !stop.load(); ++n) {
            auto bend = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
            bend->ratioMods.push_back(std::make_unique<StepMod>());
            bend->ratioMods.back()->steps = {1};
            plug->postEntry(std::move(bend));
            auto step = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 1);
            step->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
            step->discreteRatioMods.back()->step = 1 + n % 3;
            plug->postEntry(std::move(step));
            for (const auto& [action, macro] : {std::pair{MacroEDLEntry::kRemoveRatioMod, 0},
                                                std::pair{MacroEDLEntry::kRemoveDiscreteRatioMod, 1}}) {
                auto remove = std::make_unique<MacroEDLEntry>(action, -1, macro);
                remove->value = 1;
                plug->postEntry(std::move(remove));
            }
            auto parallel = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kParallel, -1, 0);
            parallel->value = n % 2;
            plug->postEntry(std::move(parallel));
            auto primes = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, kSetupPrimeTableMinExp, -1, -1);
            primes->paramChanges.push_back({1, -1.0 - n % 3});
            plug->postEntry(std::move(primes));
            plug->waitUntilIdle();
        }
    });
    started.wait();
    for (int frame = 0; frame < 200; ++frame) {
        editor().idle();
        discrete->followSwitchValues();
        // "Add ... to existing bend/switch macro" of the tuning table's menu.
        table->selectionMacroChosen(frame % 2 == 0 ? kGlobalBendTag : kGlobalSwitchTag, 0);
        // The step list's own menu ("Snap to ratio" of the step) and the
        // table's snap of selected steps copy the same limits.
        discrete->openEntryMenu(0, CPoint(10, 10));
        table->getHost().snapLimits();
        // "Snap to ratio" on the period.
        if (area->contextClicked(kScaleInfoPeriod, kRButton)) {
            COptionMenu* snap = editor().popupMenu(525);
            ASSERT_NE(snap, nullptr);
            snap->choose(snap, 0);
        }
    }
    stop.store(true);
    edits.join();
}

// A right click on a macro's ratio setting reads the selected macro's ratio,
// the table menu and the tuning line ask whether either list holds macros:
// the worker inserts and removes macros of both lists meanwhile (and the
// engine hold may find it busy).
TEST_F(InfoFixture, SnapMenuTableMenuAndTuningLineReadTheMacroListsUnderTheirLocks)
{
    ControlArea* area = controlAreaOf(editor());
    auto* line = findView<TuningLine>(editor().getFrame());
    ASSERT_NE(area, nullptr);
    ASSERT_NE(line, nullptr);
    editor().valueDisplay = 0;  // ratios: the macro settings offer the snap menu
    MacroChurn global(*plug, -1, kMacroTypeBend);
    MacroChurn scale(*plug, 0, kMacroTypeBend);
    for (int frame = 0; frame < 200; ++frame) {
        editor().idle();
        editor().selectedMacro = frame % 2 == 0 ? 0 : 146;
        area->contextClicked(kMacroRefFreqRange, kRButton);
        CControl press(CRect(), nullptr, kGUITableMenu);
        press.setValue(1.0f);
        editor().valueChanged(&press);
        line->invalidate(true);
        line->rebuildNow();
    }
}

// "Add to existing bend macro" of the global list first brings the adjuster
// ratios up to date: a walk of the global list, left to the worker that
// inserts and removes global adjusters meanwhile.
TEST_F(InfoFixture, AdjusterRatiosBeforeAGlobalMacroEditAreTheWorkers)
{
    TuningTable* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    MacroChurn churn(*plug, -1, kMacroTypePriorityAdjuster);
    for (int frame = 0; frame < 200; ++frame) {
        editor().idle();
        table->selectionMacroChosen(kGlobalBendTag, 0);
    }
}

// The MIDI file buttons copy whole scales, macro lists included, while the
// worker inserts and removes macros of the active scale: they copy while it
// is held.
TEST_F(InfoFixture, MidiFileButtonsCopyScalesWhileTheWorkerIsHeld)
{
    auto second = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    second->scale = 1;
    plug->postEntry(std::move(second));
    settle();
    ASSERT_EQ(plug->scaleCount(), 2);
    change(kConvertMidiSrcScaleSelectMenu, 1);
    change(kConvertMidiDestScaleSelectMenu, 1);
    MacroChurn churn(*plug, 0, kMacroTypeTranspose);
    for (int frame = 0; frame < 40; ++frame) {
        editor().idle();
        for (int tag : {kGUICreateSubsetFromMidi, kGUIConvertMidiFromScale, kGUIConvertMidiToScale}) {
            CControl press(CRect(), nullptr, tag);
            press.setValue(1.0f);
            editor().valueChanged(&press);
        }
        Alerts::getInstance().takeAll();  // "the engine was busy": a drain outlasted the hold's wait
    }
}

// "Apply to new copy" of the global macros reads their whole-tuning factors
// on the UI thread (no engine hold) while the worker plays notes, taking each
// note's transposition from both lists: the two meet without a deadlock.
TEST_F(InfoFixture, ApplyingTheGlobalMacrosWhileNotesPlayTakesTheLocksInOneOrder)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeTranspose;
    plug->postEntry(std::move(insert));
    settle();
    test::RecordingPoster poster;
    MacroApplier applier(*plug, poster, [](int, bool, int) { return 0.0f; });
    std::atomic<bool> stop{false};
    std::latch played(1);
    std::thread notes([&] {
        for (int n = 0; !stop.load(); ++n) {
            const int32_t action = n % 2 == 0 ? KeyboardEDLEntry::kNoteOn : KeyboardEDLEntry::kNoteOff;
            plug->postEntry(std::make_unique<KeyboardEDLEntry>(action, 0, 60));
            plug->waitUntilIdle();
            if (n == 0) played.count_down();
        }
    });
    played.wait();
    constexpr int kApplies = 40;
    for (int n = 0; n < kApplies; ++n) applier.applyToCopy({0}, false);
    stop.store(true);
    notes.join();
    EXPECT_EQ(poster.posted.size(), size_t(kApplies));  // one copy each
}
