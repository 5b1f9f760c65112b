// The master's editor always shows what the engine holds: after any change
// and one idle step, every text the open editor shows equals what a newly
// opened editor shows on the same state. Headless, on the bundle's layout;
// the texts are read from the views after a drawing pass (labels take their
// texts as they draw), in view-tree order.
#include "tests/master/editor/Control/OpenEditor.h"

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nScrollBox.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/model/Scale.h"
#include "master/editor/Control/RecordViews.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/ScaleList/ScaleSelectorText.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The first difference of two text lists, for the failure message.
std::string firstDifference(const std::vector<std::string>& shown, const std::vector<std::string>& fresh)
{
    std::string all;
    int reported = 0;
    for (size_t i = 0; i < std::max(shown.size(), fresh.size()) && reported < 6; ++i) {
        const std::string a = i < shown.size() ? shown[i] : "(none)";
        const std::string b = i < fresh.size() ? fresh[i] : "(none)";
        if (a == b) continue;
        all += "view " + std::to_string(i) + ": shown \"" + a + "\", fresh \"" + b + "\"; ";
        ++reported;
    }
    return all;
}

std::string writeScalaFile(const std::string& name = "pentatonic", const std::string& steps = "9/8\n5/4\n3/2\n5/3\n2/1\n")
{
    const std::string path = std::string(std::getenv("HOME")) + "/" + name + ".scl";
    const int count = int(std::count(steps.begin(), steps.end(), '\n'));
    std::ofstream(path) << "! " << name << ".scl\n" << name << "\n" << count << "\n!\n" << steps;
    return path;
}

// The scroll box the view sits in, or null.
nScrollBox* scrollBoxOf(CView* view)
{
    for (CView* v = view; v; v = v->getParentView())
        if (auto* box = dynamic_cast<nScrollBox*>(v)) return box;
    return nullptr;
}

// The measure cell (cents) of table step n.
CTTText* centsCell(OpenEditor& e, int n) { return e.viewWithTag<CTTText>(kMeasureTagBase + n); }

// Steps dragged from the table onto a key of the keyboard: the map grows
// down to that key, the steps first.
EDLEntryPtr dropStepsOnKey(OpenEditor& e, std::vector<int32_t> steps, int key)
{
    auto drop = std::make_unique<KeyboardDropEDLEntry>(e.active(), key, false);
    drop->dragSteps = std::move(steps);
    return drop;
}

// The point of the tuning table's parent over the middle of column c (3 the
// measure) of table row `row`, where its centred text stands.
CPoint tableCellPoint(TuningTable& table, int row, size_t c)
{
    const CRect& r = table.getViewSize();
    const TableColumn& column = table.getColumns()[c];
    return CPoint(r.left + 18 + column.x + column.width / 2, r.top + 2 + row * TuningTable::kRowHeight + 12);
}


}  // namespace

// ---- The table of record kinds and views, walked ----

namespace {

// Hands a record to the editor as the engine hands the records it applied
// (the editor's own notices travel this way).
void hand(OpenEditor& e, EDLEntryPtr entry) { e.plug->editorQueue.enqueue(std::move(entry)); }

// An editor on a state that shows every group of views something to follow:
// three scales (the third a Rank 1 ET creator's), the second the morph and
// the reference scale and the MIDI files' source, the third their
// destination; global macros of every kind the views name scales and
// adjustments by (a Bend on step 2, a Transpose, a Scale morph and a Snap
// to ratio), the snap macro shown on the MACROS page.
void prepareShowingEverything(OpenEditor& e)
{
    e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(insertAtEnd(e, ScaleListEDLEntry::kInsertDefaultCreator));
    for (const int32_t action : {ScaleCreatorEDLEntry::kCreatorSelect, ScaleCreatorEDLEntry::kEnterScaleCreator})
        group->children.push_back(std::make_unique<ScaleCreatorEDLEntry>(
            action, 2, action == ScaleCreatorEDLEntry::kCreatorSelect ? 0 : -1));
    e.post(std::move(group));
    e.step();
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    e.post(std::make_unique<ScaleEDLEntry>(1, 1));
    e.post(std::make_unique<ScaleEDLEntry>(1, 2));
    for (const int type : {kMacroTypeBend, kMacroTypeTranspose, kMacroTypeScaleMorph, kMacroTypeSnapToRatio}) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, e.plug->macros.count());
        insert->type = type;
        e.post(std::move(insert));
        e.step();
    }
    auto bend = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
    auto mod = std::make_unique<StepMod>();
    mod->amount = Ratio{81, 80};
    mod->steps = {2};
    bend->ratioMods.push_back(std::move(mod));
    e.post(std::move(bend));
    e.post(std::make_unique<MacroParamEDLEntry>(-1, 2, kMacroScaleMorphScale, 1.0));
    e.step();
    choose(e, kGUIConvertMidiSrcScaleSelectMenu, 1.0f);
    choose(e, kGUIConvertMidiDestScaleSelectMenu, 2.0f);
    choose(e, kGUIPage, 1.0f);
    e.step();
    choose(e, kGUIMacroList, 3.0f);
    e.step();
    // Two rows of the scale list selected, as for an export.
    auto select = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kSelect);
    select->indices = {1, 2};
    e.post(std::move(select));
    e.step();
}

// The scale list's selected rows while it is shown (a hidden list takes
// its rows when it shows again).
std::optional<std::vector<int32_t>> scaleListSelection(OpenEditor& e)
{
    auto* list = e.viewWithTag<ScaleList>(kGUIScaleList);
    for (CView* v = list; v; v = v->getParentView())
        if (!v->isVisible()) return std::nullopt;
    if (!list) return std::nullopt;
    return list->selectedRows();
}

// Further actions of the list kinds whose actions show differently (the
// table's rows take one each): scales and macros inserted and removed.
struct ListAction {
    std::string what;
    std::function<void(OpenEditor&)> change;
    bool selectsActive;  // the list's records select the active row
};
std::vector<ListAction> moreListActions(const std::string& scala)
{
    // At the list's end.
    auto macroInsert = [](int32_t action) {
        return [action](OpenEditor& e) {
            const int end = e.plug->macros.count();
            auto insert = std::make_unique<MacroListEDLEntry>(action, -1, end);
            if (action == MacroListEDLEntry::kInsertSingle) {
                insert->type = kMacroTypeExpandContract;
            } else {
                insert->indices = {end, end + 1};
                for (int k = 0; k < 2; ++k) insert->macros.push_back(std::make_unique<Macro>(kMacroTypeBend));
            }
            e.post(std::move(insert));
        };
    };
    return {
        {"scale inserted", [](OpenEditor& e) { e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault)); }, true},
        {"scale files inserted",
         [scala](OpenEditor& e) {
             auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
             insert->indices = {1};
             insert->files = {scala};
             e.post(std::move(insert));
         },
         true},
        {"scales removed",
         [](OpenEditor& e) {
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {1, 2};
             e.post(std::move(remove));
         },
         true},
        {"scale removal undone",
         [](OpenEditor& e) {
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {1};
             e.post(std::move(remove));
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
         },
         true},
        {"macro inserted", macroInsert(MacroListEDLEntry::kInsertSingle), false},
        {"macros inserted", macroInsert(MacroListEDLEntry::kInsert), false},
        {"macro pasted",
         [](OpenEditor& e) {
             auto paste = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kPaste, -1, 0);
             paste->macros.push_back(std::make_unique<Macro>(kMacroTypeRandomise));
             e.post(std::move(paste));
         },
         false},
        {"macros removed",
         [](OpenEditor& e) {
             auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
             remove->indices = {0, 3};
             e.post(std::move(remove));
         },
         false},
    };
}

// The statistics' fields and the generator list.
SkippedView statisticsOf(OpenEditor& e)
{
    CView* generators = e.editor().views.container(TableBox::generatorList);
    return [generators](CView* view) {
        auto* control = dynamic_cast<CControl*>(view);
        const long tag = control ? control->getTag() : -1;
        return view == generators || (tag >= kPrimeLimit && tag <= kPropriety) || tag == kCalculatingStats;
    };
}

// The state of another editor (a second scale, a step moved) loaded.
void loadAnotherState(OpenEditor& e)
{
    OpenEditor other;
    other.post(insertAtEnd(other, ScaleListEDLEntry::kInsertDefault));
    other.editor().setParameterFromText(kMeasureTagBase + 1, "111", false);
    other.step();
    const std::string state = other.state();
    e.plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
}

// One record of every row of the table (kind, and action where the row has
// one), as the engine hands it after applying a user's edit.
using Sample = std::function<void(OpenEditor&)>;
std::map<std::pair<int32_t, int32_t>, Sample> samplesOfRows(const std::string& scala)
{
    auto post = [](auto make) { return [make](OpenEditor& e) { e.post(make(e)); }; };
    auto plain = [](int32_t kind) { return [kind](OpenEditor& e) { e.post(makePlainEntry(kind)); }; };
    auto ratio = [](OpenEditor& e) { return std::make_unique<RatioEDLEntry>(e.active(), 7, 4, true, 1); };
    std::map<std::pair<int32_t, int32_t>, Sample> s;
    s[{kEDLUndo, kAnyAction}] = [=](OpenEditor& e) {
        e.post(ratio(e));
        e.step();
        e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
    };
    s[{kEDLRedo, kAnyAction}] = [=](OpenEditor& e) {
        e.post(ratio(e));
        e.step();
        e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
        e.step();
        e.post(std::make_unique<EDLEntry>(kEDLRedo, false));
    };
    // A gesture's markers around its records.
    auto bracketed = [=](OpenEditor& e) {
        e.post(std::make_unique<EDLEntry>(kEDLGroupStart, false));
        e.post(ratio(e));
        e.post(std::make_unique<EDLEntry>(kEDLGroupEnd, false));
    };
    s[{kEDLGroupStart, kAnyAction}] = bracketed;
    s[{kEDLGroupEnd, kAnyAction}] = bracketed;
    s[{kEDLParamChange, kAnyAction}] = [](OpenEditor& e) {
        e.plug->setParameterAutomated(kGlobalMacroParamOffset + 1, 0.8f);
        e.post(std::make_unique<EDLEntry>(kEDLParamChange, true, kGlobalMacroParamOffset + 1));
    };
    auto group = [](bool undo) {
        return [=](OpenEditor& e) {
            auto g = undo ? std::make_unique<EDLGroupUndoEntry>() : std::make_unique<EDLGroupEntry>();
            g->children.push_back(std::make_unique<StepsEDLEntry>(e.active(), 7));
            g->children.push_back(std::make_unique<ScaleNameEDLEntry>(e.active(), "Grouped"));
            e.post(std::move(g));
        };
    };
    s[{kEDLGroup, kAnyAction}] = group(false);
    s[{kEDLGroupUndo, kAnyAction}] = group(true);
    s[{kEDLScaleList, ScaleListEDLEntry::kSelect}] = post([](OpenEditor&) {
        auto select = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kSelect);
        select->indices = {1, 2};
        return select;
    });
    s[{kEDLScaleList, ScaleListEDLEntry::kLoad}] = post([scala](OpenEditor&) {
        auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
        load->scale = 0;
        load->files = {scala};
        return load;
    });
    s[{kEDLScaleList, kAnyAction}] = post([](OpenEditor& e) {
        auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
        move->indices = {1, 0, 2};
        (void)e;
        return move;
    });
    s[{kEDLScale, 0}] = [](OpenEditor& e) { e.plug->setParameterAutomated(kParamScale, 0.5f); };
    s[{kEDLScale, kActiveScaleNamedAgain}] =
        post([](OpenEditor& e) { return std::make_unique<ScaleEDLEntry>(e.active(), 0, false); });
    s[{kEDLScale, 1}] = post([](OpenEditor&) { return std::make_unique<ScaleEDLEntry>(2, 1); });
    s[{kEDLScale, 2}] = post([](OpenEditor&) { return std::make_unique<ScaleEDLEntry>(2, 2); });
    s[{kEDLScaleName, kAnyAction}] = post([](OpenEditor&) { return std::make_unique<ScaleNameEDLEntry>(1, "Renamed"); });
    s[{kEDLScaleDescription, kAnyAction}] =
        post([](OpenEditor& e) { return std::make_unique<ScaleDescriptionEDLEntry>(e.active(), "Described anew"); });
    s[{kEDLSteps, kAnyAction}] = post([](OpenEditor& e) { return std::make_unique<StepsEDLEntry>(e.active(), 7); });
    s[{kEDLMap, kAnyAction}] =
        post([](OpenEditor& e) { return std::make_unique<MapEDLEntry>(e.active(), 7, 62, true); });
    s[{kEDLTonicLink, kAnyAction}] =
        post([](OpenEditor& e) { return std::make_unique<TonicLinkEDLEntry>(e.active(), false); });
    s[{kEDLRefFreq, kAnyAction}] =
        post([](OpenEditor& e) { return std::make_unique<RefFreqEDLEntry>(e.active(), 300.0, true); });
    s[{kEDLRefKey, kAnyAction}] = post([](OpenEditor& e) { return std::make_unique<RefKeyEDLEntry>(e.active(), 64); });
    s[{kEDLPeriod, kAnyAction}] =
        post([](OpenEditor& e) { return std::make_unique<PeriodEDLEntry>(e.active(), 3, 1, true); });
    s[{kEDLRatio, kAnyAction}] = post(ratio);
    // RESET SCALE after a rename and an edit brings the name back.
    auto reset = [](int32_t action) {
        return [action](OpenEditor& e) {
            e.post(std::make_unique<ScaleNameEDLEntry>(e.active(), "Renamed before the reset"));
            e.post(std::make_unique<StepsEDLEntry>(e.active(), 9));
            e.step();
            e.post(std::make_unique<ResetEDLEntry>(action, e.active(), nullptr));
        };
    };
    s[{kEDLReset, ResetEDLEntry::kAll}] = reset(ResetEDLEntry::kAll);
    s[{kEDLReset, kAnyAction}] = reset(ResetEDLEntry::kTable);
    s[{kEDLTuningTable, kAnyAction}] = post([](OpenEditor& e) {
        auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleTable, e.active());
        insert->ratios.push_back({2, 1.0, 1.0});
        insert->selection = {3};
        return insert;
    });
    auto key = [](int32_t action) {
        return [action](OpenEditor& e) {
            const bool off = action == KeyboardEDLEntry::kNoteOff || action == KeyboardEDLEntry::kMouseNoteOff;
            if (off) {
                e.post(std::make_unique<KeyboardEDLEntry>(action == KeyboardEDLEntry::kNoteOff
                                                              ? KeyboardEDLEntry::kNoteOn
                                                              : KeyboardEDLEntry::kMouseNoteOn,
                                                          e.active(), 64));
                e.step();
            }
            e.post(std::make_unique<KeyboardEDLEntry>(action, e.active(), 64));
        };
    };
    for (int32_t action : {KeyboardEDLEntry::kNoteOn, KeyboardEDLEntry::kNoteOff, KeyboardEDLEntry::kMouseNoteOn,
                           KeyboardEDLEntry::kMouseNoteOff})
        s[{kEDLKeyboard, action}] = key(action);
    s[{kEDLKeyboard, kAnyAction}] = post([](OpenEditor& e) {
        auto unmap = std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kRemoveMap, e.active(), 62);
        return unmap;
    });
    s[{kEDLKeyboardMenu, kAnyAction}] = post([](OpenEditor& e) {
        auto automatic = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kSetAutoMap, e.active());
        automatic->presetTag = kAutoMapMenuWhite;
        return automatic;
    });
    s[{kEDLKeyboardDrop, kAnyAction}] = post([](OpenEditor& e) { return dropStepsOnKey(e, {5, 6}, 58); });
    s[{kEDLMacroList, kAnyAction}] = post([](OpenEditor&) {
        auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
        remove->indices = {0};
        return remove;
    });
    s[{kEDLMacro, kAnyAction}] = post([](OpenEditor&) { return std::make_unique<MacroEDLEntry>(MacroEDLEntry::kParallel, -1, 0); });
    s[{kEDLAdjusterRatio, kAnyAction}] = post([](OpenEditor& e) {
        auto adjust = std::make_unique<AdjusterRatioEDLEntry>(e.active());
        adjust->steps = {{3, 6.0, 5.0}};
        return adjust;
    });
    s[{kEDLPublishRequest, kAnyAction}] = [](OpenEditor& e) {
        e.plug->setParameterAutomated(kGlobalMacroParamOffset, 0.9f);
        e.post(makePlainEntry(kEDLPublishRequest));
    };
    s[{kEDLForcedPublishRequest, kAnyAction}] = [](OpenEditor& e) {
        e.plug->setParameterAutomated(kGlobalMacroParamOffset + 1, 0.7f);
        e.post(makePlainEntry(kEDLForcedPublishRequest));
    };
    s[{kEDLReorderScale, kAnyAction}] = [=](OpenEditor& e) {
        // The table menu's rearrangement: the steps sorted by pitch.
        e.post(ratio(e));
        e.step();
        e.post(std::make_unique<ReorderScaleEDLEntry>(e.active()));
    };
    // A value typed into a cell, as its field types it (within the field's
    // gesture): the analyser starts again, and its busy notice comes back.
    s[{kEDLStatsBusyNotice, kAnyAction}] = [](OpenEditor& e) {
        e.editor().beginEdit(kMeasureTagBase + 3);
        e.editor().setParameterFromText(kMeasureTagBase + 3, "310", false);
        e.editor().endEdit(kMeasureTagBase + 3);
    };
    s[{kEDLStatsRequest, kAnyAction}] = plain(kEDLStatsRequest);
    s[{kEDLEditorNotice32, kAnyAction}] = [](OpenEditor& e) { choose(e, kIntervalMeasureTag); };
    // A chord held and let go: a state keeps no held keys.
    s[{kEDLHeldNotesNotice, kAnyAction}] = [](OpenEditor& e) {
        for (int32_t action : {KeyboardEDLEntry::kNoteOn, KeyboardEDLEntry::kNoteOff}) {
            for (int note : {60, 64, 67}) e.post(std::make_unique<KeyboardEDLEntry>(action, e.active(), note));
            e.post(makePlainEntry(kEDLHeldNotesNotice));
            e.step();
        }
    };
    s[{kEDLMidi, kAnyAction}] = [](OpenEditor& e) {
        auto midi = std::make_unique<MidiEDLEntry>();
        midi->messages = {0x90, 62, 100};
        e.post(std::move(midi));
    };
    s[{kEDLFreqMacroReset, kAnyAction}] = post([](OpenEditor& e) {
        auto retuned = std::make_unique<Scale>(*e.plug->scaleAt(e.active()));
        retuned->setNumSteps(19);
        retuned->update();
        auto reset = std::make_unique<FreqMacroResetEDLEntry>(e.active());
        reset->replacement = std::make_unique<ScaleHandle>(retuned.release());
        return reset;
    });
    s[{kEDLAdjusterUpdateRequest, kAnyAction}] = plain(kEDLAdjusterUpdateRequest);
    s[{kEDLAdjusterRefreshRequest, kAnyAction}] = plain(kEDLAdjusterRefreshRequest);
    s[{kEDLScaleSelectMidi, kAnyAction}] =
        post([](OpenEditor&) { return std::make_unique<ScaleSelectMidiEDLEntry>(false, 3, 7, -1); });
    s[{kEDLReferenceChangedNotice, kAnyAction}] = [](OpenEditor& e) {
        // The reference scale's steps: the engine tells the editor so.
        e.post(std::make_unique<StepsEDLEntry>(1, 5));
    };
    // A step selected in the table and the selection cleared again.
    s[{kEDLTableSelectionNotice, kAnyAction}] = [](OpenEditor& e) {
        auto* table = e.viewWithTag<TuningTable>(-1);
        ASSERT_NE(table, nullptr);
        table->selectOnlyStep(4);
        e.step();
        table->selectOnlyStep(-1);
    };
    s[{kEDLSetMode, kAnyAction}] = post([](OpenEditor& e) { return std::make_unique<SetModeEDLEntry>(e.active(), 3); });
    s[{kEDLController, kAnyAction}] = post([](OpenEditor&) { return std::make_unique<ControllerEDLEntry>(0); });
    s[{kEDLControllerSetup, kAnyAction}] = post([](OpenEditor&) {
        return std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kSelectPortsFromPreferences, 0, "");
    });
    // The creator's scale made active first.
    auto creator = [](int32_t action, int32_t index) {
        return [action, index](OpenEditor& e) {
            e.plug->setParameterAutomated(kParamScale, 1.0f);
            e.step();
            auto change = std::make_unique<ScaleCreatorEDLEntry>(action, e.active(), index);
            change->paramVal1 = 19;
            e.post(std::move(change));
        };
    };
    s[{kEDLScaleCreator, ScaleCreatorEDLEntry::kParamChange}] = creator(ScaleCreatorEDLEntry::kParamChange, kCreatorValueTags);
    s[{kEDLScaleCreator, ScaleCreatorEDLEntry::kParamChangeUndoRedo}] =
        creator(ScaleCreatorEDLEntry::kParamChangeUndoRedo, kCreatorValueTags);
    s[{kEDLScaleCreator, ScaleCreatorEDLEntry::kCreatorSelect}] = creator(ScaleCreatorEDLEntry::kCreatorSelect, 5);
    s[{kEDLScaleCreator, ScaleCreatorEDLEntry::kEnterScaleCreator}] = [](OpenEditor& e) {
        e.post(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, e.active(), 0));
        e.post(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, e.active(), -1));
    };
    s[{kEDLScaleCreator, kAnyAction}] = creator(ScaleCreatorEDLEntry::kExitScaleCreatorOk, -1);
    s[{kEDLCreatorMode, kAnyAction}] = [](OpenEditor& e) {
        e.plug->setParameterAutomated(kParamScale, 1.0f);
        e.step();
        auto mode = std::make_unique<CreatorModeEDLEntry>(e.active());
        mode->creatorMode = {2, 2, 1, 2, 2, 2, 1};
        e.post(std::move(mode));
    };
    s[{kEDLHarmonicStep, kAnyAction}] =
        post([](OpenEditor& e) { return std::make_unique<HarmonicStepEDLEntry>(e.active(), 3, true); });
    s[{kEDLSubPreset, kAnyAction}] = post([](OpenEditor&) {
        cJSON* preset = cJSON_CreateObject();
        cJSON* list = cJSON_AddArrayToObject(preset, "macros");
        cJSON_AddItemToArray(list, Macro(kMacroTypeExpandContract).toJSON());
        return makeSubPresetEntry(2, -1, "preset", preset);
    });
    s[{kEDLEditorStateNotice, kAnyAction}] = [](OpenEditor& e) { hand(e, makePlainEntry(kEDLEditorStateNotice)); };
    s[{kEDLScaleSelectMidiNotice, kAnyAction}] =
        post([](OpenEditor&) { return std::make_unique<ScaleSelectMidiEDLEntry>(true, 3, 9, -1); });
    s[{kEDLNoteFilterRequest, kAnyAction}] = plain(kEDLNoteFilterRequest);
    s[{kEDLBypassRequest, kAnyAction}] = plain(kEDLBypassRequest);
    s[{kEDLDumpRequest, kAnyAction}] = plain(kEDLDumpRequest);
    s[{kEDLLoadFromJSON, kAnyAction}] = loadAnotherState;
    s[{kEDLReinitialiseRequest, kAnyAction}] = plain(kEDLReinitialiseRequest);
    s[{kEDLMacroParam, kAnyAction}] =
        post([](OpenEditor&) { return std::make_unique<MacroParamEDLEntry>(-1, 3, kMacroSnapPrimeLimit, 6.0); });
    s[{kEDLMacroIntervalParam, kAnyAction}] =
        post([](OpenEditor&) { return std::make_unique<MacroIntervalParamEDLEntry>(-1, 3, kMacroSnapError, 81.0, 80.0); });
    s[{kEDLPrimeTableParam, kAnyAction}] = post([](OpenEditor&) {
        auto edit = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, kMacroSnapPrimeTableMaxExp, -1, 3);
        edit->paramChanges = {{1, 3.0}};
        return edit;
    });
    s[{kEDLResetPrimeTable, kAnyAction}] = [](OpenEditor& e) {
        auto edit = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, kMacroSnapPrimeTableMaxExp, -1, 3);
        edit->paramChanges = {{1, 3.0}};
        e.post(std::move(edit));
        e.step();
        e.post(std::make_unique<ResetPrimeTableEDLEntry>(kGUIMacroPrimeTable, -1, 3));
    };
    return s;
}

}  // namespace

namespace {

// The texts compare with a new editor's, each control's enabled state
// with them. The scale list's selection is not in a state: a change that
// leaves the same scales with the same one active keeps it (the rows walk
// selects two rows first), unless its records select the active row (a
// scale list changed, another active scale, a state read), as a new
// editor shows it.
void expectShownAsFresh(const std::string& what, const std::function<void(OpenEditor&)>& prepare,
                        const std::function<void(OpenEditor&)>& change, bool selectsActive = false)
{
    OpenEditor changed;
    ASSERT_TRUE(changed.opened) << what;
    prepare(changed);
    const std::optional<std::vector<int32_t>> selectedBefore = scaleListSelection(changed);
    const int activeBefore = changed.active();
    const int countBefore = changed.plug->scaleCount();
    change(changed);
    changed.step();
    const std::vector<std::string> shown = changed.texts(statisticsOf(changed));
    const std::string state = changed.state();
    OpenEditor fresh(state);
    const std::vector<std::string> expected = fresh.texts(statisticsOf(fresh));
    EXPECT_EQ(firstDifference(shown, expected), "") << what;
    EXPECT_EQ(fresh.plug->scaleCount(), changed.plug->scaleCount()) << what;
    const bool sameScales = !selectsActive && changed.active() == activeBefore &&
                            changed.plug->scaleCount() == countBefore;
    const std::optional<std::vector<int32_t>> selected = scaleListSelection(changed);
    const std::optional<std::vector<int32_t>> expectedSelection =
        sameScales ? selectedBefore : scaleListSelection(fresh);
    if (selected && expectedSelection) {
        EXPECT_EQ(*selected, *expectedSelection) << what << ": the scale list's selection";
    }
}

}  // namespace

TEST(ShownAsFresh, EveryChangeShowsWhatANewEditorShows)
{
    struct Case {
        const char* what;
        std::function<void(OpenEditor&)> change;
    };
    const std::string scala = writeScalaFile();
    const std::string triad = writeScalaFile("triad", "5/4\n3/2\n2/1\n");
    auto insertCreatorScale = [](OpenEditor& e) {
        e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefaultCreator));
        e.step();
    };
    // A global macro of the type at the list's start; a Bend macro moves
    // the step by 81/80.
    auto addMacro = [](OpenEditor& e, int type, int step) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = type;
        e.post(std::move(insert));
        if (type == kMacroTypeBend) {
            auto group = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
            auto mod = std::make_unique<StepMod>();
            mod->amount = Ratio{81, 80};
            mod->steps = {step};
            group->ratioMods.push_back(std::move(mod));
            group->stepModIndex = 0;
            e.post(std::move(group));
        }
        e.step();
    };
    auto addBendMacro = [&](OpenEditor& e) { addMacro(e, kMacroTypeBend, 2); };
    // A second scale, the first one active.
    auto addSecondScale = [](OpenEditor& e) {
        e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
        e.step();
        e.plug->setParameterAutomated(kParamScale, 0.0f);
    };
    // The page selector chooses MACROS, as a press does.
    auto showMacrosPage = [](OpenEditor& e) {
        auto* page = e.viewWithTag<CControl>(kGUIPage);
        ASSERT_NE(page, nullptr);
        page->setValue(1.0f);
        e.editor().valueChanged(page);
        e.step();
    };
    // A press on the macro list's row.
    auto selectMacro = [](OpenEditor& e, int row) {
        CTagUpdate press(CRect(), nullptr, kGUIMacroList);
        press.setValue(float(row));
        e.editor().valueChanged(&press);
        e.step();
    };
    const Case cases[] = {
        {"drag of a cents value",
         [](OpenEditor& e) {
             CTTText* cell = centsCell(e, 3);
             ASSERT_NE(cell, nullptr);
             auto* table = e.viewWithTag<TuningTable>(-1);
             ASSERT_NE(table, nullptr);
             table->cellGesture(true);
             for (float v : {0.01f, 0.02f, 0.03f}) {
                 cell->setValue(cell->getValue() + v);
                 e.editor().valueChanged(cell);
                 waitForWorker(*e.plug);
             }
             table->cellGesture(false);
         }},
        {"typed cents", [](OpenEditor& e) { e.editor().setParameterFromText(kMeasureTagBase + 4, "420.5", false); }},
        {"undo of a typed value",
         [](OpenEditor& e) {
             e.editor().setParameterFromText(kMeasureTagBase + 4, "420.5", false);
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
         }},
        {"redo of a typed value",
         [](OpenEditor& e) {
             e.editor().setParameterFromText(kMeasureTagBase + 2, "190", false);
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLRedo, false));
         }},
        {"wheel over a cents value",
         [](OpenEditor& e) {
             CTTText* cell = centsCell(e, 5);
             ASSERT_NE(cell, nullptr);
             const CRect r = cell->getViewSize();
             cell->onWheel(CPoint(r.left + 2, r.top + 2), 1.0f, 0);
         }},
        {"reference frequency", [](OpenEditor& e) { e.editor().setParameterFromText(kRefFreq, "440", false); }},
        {"reference note", [](OpenEditor& e) { e.post(std::make_unique<RefKeyEDLEntry>(e.active(), 64)); }},
        {"map size", [](OpenEditor& e) { e.editor().setParameterFromText(kMapSize, "7", false); }},
        {"creator setting",
         [&](OpenEditor& e) {
             insertCreatorScale(e);
             e.editor().setParameterFromText(kCreatorValueTags, "19", false);
         }},
        {"macro moved by MIDI",
         [&](OpenEditor& e) {
             addBendMacro(e);
             e.plug->setParameterAutomated(kGlobalMacroParamOffset, 1.0f);
         }},
        {"state load", loadAnotherState},
        {"state load on the macros page",
         [&](OpenEditor& e) {
             showMacrosPage(e);
             addBendMacro(e);
             selectMacro(e, 0);
             // The same row of the same list holds another macro.
             OpenEditor other;
             showMacrosPage(other);
             addMacro(other, kMacroTypeBend, 5);
             addMacro(other, kMacroTypeExpandContract, 0);
             addMacro(other, kMacroTypeBend, 7);
             selectMacro(other, 2);
             const std::string state = other.state();
             e.plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
         }},
        {"undo of a macro's new step on the macros page",
         [&](OpenEditor& e) {
             showMacrosPage(e);
             addBendMacro(e);
             selectMacro(e, 0);
             // Its group moves step 7 in place of step 2, then back.
             auto choose = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRatioModRatioIndex, -1, 0);
             choose->value = 7;
             choose->stepModIndex = 0;
             e.post(std::move(choose));
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
         }},
        {"undo of a macro's removal on the macros page",
         [&](OpenEditor& e) {
             showMacrosPage(e);
             addMacro(e, kMacroTypeExpandContract, 0);
             addBendMacro(e);
             selectMacro(e, 1);
             auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
             remove->indices = {0};
             e.post(std::move(remove));
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
         }},
        {"scale chosen by MIDI",
         [](OpenEditor& e) {
             e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             // As incoming MIDI selects: no undo step, the adjusters follow.
             auto select = std::make_unique<ScaleEDLEntry>(0, 0, false);
             select->updateAdjusters = true;
             e.post(std::move(select));
         }},
        {"files loaded",
         [&](OpenEditor& e) {
             auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
             insert->indices = {1};
             insert->files = {scala};
             e.post(std::move(insert));
         }},
        {"scale added", [](OpenEditor& e) { e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault)); }},
        {"scale renamed with a morph macro on the macros page",
         [&](OpenEditor& e) {
             e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             addMacro(e, kMacroTypeScaleMorph, 0);
             showMacrosPage(e);
             selectMacro(e, 0);
             e.post(std::make_unique<ScaleNameEDLEntry>(1, "Renamed second scale"));
         }},
        {"step inserted from the table menu",
         [](OpenEditor& e) {
             auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleTable, e.active());
             insert->ratios.push_back({2, 1.0, 1.0});
             insert->selection = {3};
             e.post(std::move(insert));
         }},
        {"step inserted from the tuning line",
         [](OpenEditor& e) {
             auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleLine, e.active());
             insert->ratios.push_back({4, 1.4, 1.0});
             insert->selection = {5};
             e.post(std::move(insert));
         }},
        {"step removed",
         [](OpenEditor& e) {
             auto remove = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, e.active());
             remove->ratios.push_back({3, 1.0, 1.0});
             e.post(std::move(remove));
         }},
        {"apply to scale with a full retune",
         [](OpenEditor& e) {
             auto retuned = std::make_unique<Scale>(*e.plug->scaleAt(e.active()));
             retuned->setNumSteps(19);
             retuned->update();
             auto reset = std::make_unique<FreqMacroResetEDLEntry>(e.active());
             reset->replacement = std::make_unique<ScaleHandle>(retuned.release());
             e.post(std::move(reset));
         }},
        {"chord held while the reference frequency changes",
         [](OpenEditor& e) {
             for (int key : {60, 64, 67}) e.post(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, e.active(), key));
             e.step();
             e.editor().setParameterFromText(kRefFreq, "300", false);
         }},
        {"map start changed while sorted by key",
         [](OpenEditor& e) {
             choose(e, kSortKeyTag);
             e.step();
             e.editor().setParameterFromText(kMapSize, "7", false);
             e.step();
             e.editor().setParameterFromText(kMapStartKey, "62", false);
         }},
        {"keys dropped on the keyboard while sorted by key",
         [](OpenEditor& e) {
             choose(e, kSortKeyTag);
             e.step();
             e.post(dropStepsOnKey(e, {5, 6}, 58));
         }},
        {"RATIO heading pressed twice",
         [](OpenEditor& e) {
             // Step 2 at 7/4 sits between steps 9 and 10 by pitch.
             e.post(std::make_unique<RatioEDLEntry>(e.active(), 7, 4, true, 1));
             e.step();
             choose(e, kSortPitchTag);
             e.step();
             choose(e, kSortPitchTag);
         }},
        {"a longer scale chosen with the scale list scrolled",
         [&](OpenEditor& e) {
             auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
             insert->indices = {1};
             insert->files = {triad};
             e.post(std::move(insert));
             for (int k = 0; k < 14; ++k) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             choose(e, kGUIScaleList, 1.0f);
             e.step();
             auto* list = e.viewWithTag<ScaleList>(kGUIScaleList);
             ASSERT_NE(list, nullptr);
             nScrollBox* box = scrollBoxOf(list);
             ASSERT_NE(box, nullptr);
             const CRect r = box->getViewSize();
             for (int notch = 0; notch < 3; ++notch) box->onWheel(CPoint(r.left + 4, r.top + 4), -1.0f, 0);
             e.step();
             ASSERT_GT(list->getScrollY(), 0.0);
             choose(e, kGUIScaleList, 5.0f);
         }},
        {"page switch with parallel global macros",
         [&](OpenEditor& e) {
             addBendMacro(e);
             showMacrosPage(e);
             e.post(std::make_unique<MacroEDLEntry>(MacroEDLEntry::kParallel, -1, 0));
             e.step();
             choose(e, kMacroListPage);
         }},
        {"undo of parallel on the macros page",
         [&](OpenEditor& e) {
             addBendMacro(e);
             showMacrosPage(e);
             choose(e, kMacroParallel);
             e.step();
             e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
         }},
        {"interval measure changed",
         [](OpenEditor& e) {
             choose(e, kIntervalMeasureTag);
         }},
        {"scale switch with scale macros shown",
         [&](OpenEditor& e) {
             e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             showMacrosPage(e);
             choose(e, kMacroListPage);
             auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, 1, 0);
             insert->type = kMacroTypeBend;
             e.post(std::move(insert));
             e.step();
             e.plug->setParameterAutomated(kParamScale, 1.0f);
         }},
        {"scale chosen by the host parameter",
         [](OpenEditor& e) {
             for (int k = 0; k < 14; ++k) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             e.plug->setParameterAutomated(kParamScale, 1.0f);
         }},
        {"folder loaded",
         [&](OpenEditor& e) {
             for (int k = 0; k < 14; ++k) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             e.plug->setParameterAutomated(kParamScale, 1.0f);
             e.step();
             e.post(makeLoadFolderRecord(*e.plug, {scala, scala, scala}));
         }},
        {"scale switch with scale snap macros shown",
         [&](OpenEditor& e) {
             // Each scale's first macro snaps to its own prime limit: the
             // macro's prime table shows as many rows.
             e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             for (int scale : {0, 1}) {
                 auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, scale, 0);
                 insert->type = kMacroTypeSnapToRatio;
                 e.post(std::move(insert));
                 e.post(std::make_unique<MacroParamEDLEntry>(scale, 0, kMacroSnapPrimeLimit, scale == 0 ? 4.0 : 7.0));
             }
             e.plug->setParameterAutomated(kParamScale, 0.0f);
             e.step();
             showMacrosPage(e);
             choose(e, kMacroListPage);
             e.step();
             selectMacro(e, kNumMacros);
             e.plug->setParameterAutomated(kParamScale, 1.0f);
         }},
        {"reset of a renamed and edited scale",
         [](OpenEditor& e) {
             e.post(std::make_unique<ScaleNameEDLEntry>(e.active(), "Renamed before the reset"));
             e.post(std::make_unique<StepsEDLEntry>(e.active(), 9));
             e.step();
             e.post(std::make_unique<ResetEDLEntry>(ResetEDLEntry::kAll, e.active(), nullptr));
         }},
        {"reference scale renamed on the graphs page",
         [&](OpenEditor& e) {
             addSecondScale(e);
             e.post(std::make_unique<ScaleEDLEntry>(1, 2));
             choose(e, kGUIPage, 2.0f);
             e.step();
             e.post(std::make_unique<ScaleNameEDLEntry>(1, "Renamed reference"));
         }},
        {"drift scale renamed on the macros page",
         [&](OpenEditor& e) {
             addSecondScale(e);
             addMacro(e, kMacroTypeTranspose, 0);
             e.post(std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroTransposeDriftScale, 1.0));
             showMacrosPage(e);
             selectMacro(e, 0);
             e.post(std::make_unique<ScaleNameEDLEntry>(1, "Renamed drift scale"));
         }},
        {"another macro chosen after one drifting against a scale",
         [&](OpenEditor& e) {
             addSecondScale(e);
             addMacro(e, kMacroTypeTranspose, 0);
             addMacro(e, kMacroTypeTranspose, 0);
             // Both transpose by nothing: their keys 64.
             for (const int parameter : {kGlobalMacroParamOffset, kGlobalMacroParamOffset + 1})
                 e.plug->setParameterAutomated(parameter, e.plug->toNormalised(parameter, 64.0f));
             e.post(std::make_unique<MacroParamEDLEntry>(-1, 1, kMacroTransposeDriftScale, 1.0));
             showMacrosPage(e);
             selectMacro(e, 1);
             selectMacro(e, 0);
         }},
        {"macro inserted before a Transpose",
         [&](OpenEditor& e) {
             addMacro(e, kMacroTypeTranspose, 0);
             addMacro(e, kMacroTypeBend, 3);
         }},
        {"scale removed",
         [](OpenEditor& e) {
             e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {0};
             e.post(std::move(remove));
         }},
    };
    // The statistics answer from a thread of their own whenever their
    // analysis ends (StatisticsDuringAGesture waits for them): they are
    // passed over.
    for (const Case& c : cases) expectShownAsFresh(c.what, [](OpenEditor&) {}, c.change);

}

// One record of every row of the record views table, on a state that gives
// every group of views something to show, on each page: a case per row, so
// that the rows share out among the test's runs.
class EveryRecordRow : public testing::TestWithParam<size_t> {};

TEST_P(EveryRecordRow, ShowsWhatANewEditorShows)
{
    const RecordViewsRow& row = recordViewsTable()[GetParam()];
    const auto samples = samplesOfRows(writeScalaFile());
    const std::string what = "kind " + std::to_string(row.kind) + " action " +
                             (row.action == kAnyAction ? std::string("any") : std::to_string(row.action));
    const auto sample = samples.find({row.kind, row.action});
    if (sample == samples.end()) {
        ADD_FAILURE() << what << ": no record of the row applied";
        return;
    }
    const bool selectsActive =
        (row.kind == kEDLScaleList && row.action != ScaleListEDLEntry::kSelect &&
         row.action != ScaleListEDLEntry::kLoad) ||
        (row.kind == kEDLScale && row.action == 0) || row.kind == kEDLEditorStateNotice ||
        row.kind == kEDLLoadFromJSON;
    for (const float page : {0.0f, 1.0f, 2.0f})
        expectShownAsFresh(what + " on page " + std::to_string(int(page)),
                           [page](OpenEditor& e) {
                               prepareShowingEverything(e);
                               choose(e, kGUIPage, page);
                               e.step();
                           },
                           sample->second, selectsActive);
}
INSTANTIATE_TEST_SUITE_P(ShownAsFresh, EveryRecordRow, testing::Range(size_t(0), recordViewsTable().size()));

// The list actions the table's rows do not sample, on the pages with lists.
TEST(ShownAsFresh, EveryListActionShowsWhatANewEditorShows)
{
    const std::string scala = writeScalaFile();
    for (const ListAction& action : moreListActions(scala))
        for (const float page : {0.0f, 1.0f})
            expectShownAsFresh(action.what + " on page " + std::to_string(int(page)),
                               [page](OpenEditor& e) {
                                   prepareShowingEverything(e);
                                   choose(e, kGUIPage, page);
                                   e.step();
                               },
                               action.change, action.selectsActive);
}

// Sorted by key, the table's rows are the scale's mapped order after every
// change of the mapping, though such a change moves no row of its own:
// their number and the step of each (what the texts of the rows in view
// cannot all show).
TEST(ShownAsFresh, TheKeyOrderFollowsEveryMappingChange)
{
    struct Case {
        const char* what;
        std::function<void(OpenEditor&)> prepare, change;
    };
    const auto nothing = [](OpenEditor&) {};
    const auto dropFiveAndSix = [](OpenEditor& e) { e.post(dropStepsOnKey(e, {5, 6}, 58)); };
    const Case cases[] = {
        {"keys dropped", nothing, dropFiveAndSix},
        {"keys dropped, the order turned round", [](OpenEditor& e) { choose(e, kSortKeyTag); },
         [](OpenEditor& e) { e.post(dropStepsOnKey(e, {9, 3, 7}, 57)); }},
        {"map size", dropFiveAndSix, [](OpenEditor& e) { e.editor().setParameterFromText(kMapSize, "5", false); }},
        {"rows dragged from the table and dropped on a key",
         [](OpenEditor& e) {
             // A press on step 3's label, moved far enough to drag the row.
             auto* table = e.viewWithTag<TuningTable>(-1);
             CPoint p = tableCellPoint(*table, 3, 0);
             table->onMouseDown(p, kLButton);
             p.y += 20;
             table->onMouseMoved(p, kLButton);
         },
         [](OpenEditor& e) { e.post(dropStepsOnKey(e, {3}, 59)); }},
    };
    for (const Case& c : cases) {
        OpenEditor e;
        ASSERT_TRUE(e.opened) << c.what;
        auto* table = e.viewWithTag<TuningTable>(-1);
        ASSERT_NE(table, nullptr) << c.what;
        choose(e, kSortKeyTag);
        e.step();
        c.prepare(e);
        e.step();
        auto rows = [&] {
            std::vector<int> steps;
            for (int r = 0; r < table->getRowCount(); ++r) steps.push_back(table->stepOfRow(r));
            return steps;
        };
        const std::vector<int> before = rows();
        c.change(e);
        e.step();
        std::vector<int> expected;
        {
            ScaleHandle& scale = e.plug->activeScale();
            std::lock_guard<Scale> lock(*scale);
            ASSERT_EQ(scale->sort, 2) << c.what;
            expected.assign(scale->displayOrder.begin(), scale->displayOrder.begin() + scale->tableRowCount());
        }
        ASSERT_NE(expected, before) << c.what;  // the change reorders the steps
        EXPECT_EQ(rows(), expected) << c.what;
    }
}

// A step of a held chord retuned: the chord's read-out (on the graphs page)
// shows the new ratios at once, as the same keys pressed again show them.
TEST(ShownAsFresh, TheHeldChordFollowsARetunedStep)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    choose(e, kGUIPage, 2.0f);
    e.step();
    auto* chord = e.viewWithTag<CTTText>(kInterval);
    ASSERT_NE(chord, nullptr);
    auto play = [&](int32_t action) {
        for (int key : {60, 64, 67}) e.post(std::make_unique<KeyboardEDLEntry>(action, e.active(), key));
        e.step();
    };
    play(KeyboardEDLEntry::kNoteOn);
    e.texts();
    for (CView* v = chord; v; v = v->getParentView()) ASSERT_TRUE(v->isVisible());
    const std::string before = chord->getText();
    e.post(std::make_unique<RatioEDLEntry>(e.active(), 5, 4, true, 3));  // step 4, key 64
    e.step();
    e.step();  // the engine's new chord, asked for by the first
    e.texts();
    const std::string shown = chord->getText();
    play(KeyboardEDLEntry::kNoteOff);
    play(KeyboardEDLEntry::kNoteOn);
    e.texts();
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, chord->getText());
}

// A preference that changes texts (the octave numbers of note names) reaches
// every view at the next idle step, as it would a newly opened editor.
TEST(ShownAsFresh, APreferenceChangeShowsWhatANewEditorShows)
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    const std::string before = preferences.getString("Octave Labelling Start").value_or("-2");
    for (const char* start : {"0", "-1"}) {
        OpenEditor changed;
        ASSERT_TRUE(changed.opened);
        changed.step();
        preferences.setString("Octave Labelling Start", start);
        changed.editor().applyPreferences();
        changed.step();
        OpenEditor fresh(changed.state());
        EXPECT_EQ(firstDifference(changed.texts(), fresh.texts()), "") << start;
        preferences.setString("Octave Labelling Start", before.c_str());
        changed.editor().applyPreferences();
    }
}

// While a step is dragged the scale keeps changing: the statistics show no
// result and the generator list no row until the drag ends, when they are
// computed again.
TEST(StatisticsDuringAGesture, ShowNothingUntilTheGestureEnds)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    auto shown = [&](int tag) {
        auto* field = e.viewWithTag<CTTText>(tag);
        return field ? field->getText() : std::string("(none)");
    };
    nTable* generators = e.editor().views.table(TableBox::generatorList);
    ASSERT_NE(generators, nullptr);
    // The statistics are computed on a thread of their own: the editor steps
    // until they have answered (a hang is ended by the test's timeout).
    auto stepUntilAnswered = [&] {
        do {
            std::this_thread::yield();
            e.step();
        } while (shown(kPropriety) == "-");
    };
    stepUntilAnswered();
    const std::string before = shown(kPropriety);
    const int tag = kMeasureTagBase + 3;
    e.editor().beginEdit(tag);
    e.step();
    for (int statistic : {int(kPrimeLimit), int(kMaxVariety), int(kMeanVariety), int(kPropriety)})
        EXPECT_EQ(shown(statistic), "-") << statistic;
    EXPECT_EQ(generators->getRowCount(), 0);
    e.editor().endEdit(tag);
    stepUntilAnswered();
    EXPECT_FALSE(e.plug->statsOff.load());
    EXPECT_EQ(shown(kPropriety), before);
}


// A value dragged in the table: while the button is still down, the row's
// other cells (ratio, frequency, interval) follow every move, as a new
// editor on the same steps shows them.
TEST(ShownAsFresh, ARowFollowsItsValueWhileTheDragLasts)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    auto* table = e.viewWithTag<TuningTable>(-1);
    ASSERT_NE(table, nullptr);
    CPoint p = tableCellPoint(*table, 2, 3);
    table->onMouseDown(p, kLButton);
    for (int k = 0; k < 3; ++k) {
        p.y -= 20;
        table->onMouseMoved(p, kLButton);
        e.step();
    }
    ASSERT_TRUE(table->isPressHeld());
    const std::vector<std::string> shown = e.texts();
    const std::string state = e.state();
    table->onMouseUp(p, kLButton);
    OpenEditor fresh(state);
    EXPECT_EQ(firstDifference(shown, fresh.texts()), "");
}

// A key that sounds lights its row's dot at once: the row is painted again
// though nothing else of it changed. The dot stands beside the step's label,
// not over it, in the table as in the expanded table; the note's end takes
// it away.
TEST(ShownAsFresh, ASoundingStepsRowIsPaintedAgain)
{
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded table" : "table");
        OpenEditor e;
        ASSERT_TRUE(e.opened);
        if (expanded) {
            choose(e, kDisplayMenuTag, 6.0f);  // "Expand table"
            e.step();
            ASSERT_EQ(e.editor().tableMode, 1);
        }
        auto* table = e.viewWithTag<TuningTable>(-1);
        auto* backend = dynamic_cast<HeadlessFrameBackend*>(e.editor().getFrame()->getBackend());
        ASSERT_NE(table, nullptr);
        ASSERT_NE(backend, nullptr);
        int key = -1, step = -1;
        {
            ScaleHandle& active = e.plug->activeScale();
            std::lock_guard<Scale> lock(*active);
            key = active->definition.tonickey + 2;
            step = active->definition.mapping[2];
        }
        ASSERT_GE(step, 1);
        {
            CRecordingContext context;
            backend->paint(&context, true);
        }
        const auto play = [&](int32_t action) {
            e.post(std::make_unique<KeyboardEDLEntry>(action, e.active(), key));
            waitForWorker(*e.plug);
            e.plug->idle();
            e.editor().idle();
        };
        play(KeyboardEDLEntry::kNoteOn);
        EXPECT_TRUE(e.plug->isStepSounding(step));
        CRecordingContext context;
        backend->paint(&context);
        const CRect tableBox = table->frameRect();
        std::vector<CRecordingContext::Operation> dots;
        for (const auto& op : context.ofKind(CRecordingContext::kEllipse))
            if (CRect(op.rect).bound(tableBox) == op.rect) dots.push_back(op);
        ASSERT_EQ(dots.size(), 1u);
        const std::vector<int> rows = table->rowsOfStep(step);
        ASSERT_EQ(rows.size(), 1u);
        nTableRow* row = table->getRowViews()[size_t(rows.front())];
        const CRect label = row->getCell(0)->frameRect();
        EXPECT_LE(dots.front().rect.right, label.left) << "over the label";
        EXPECT_GE(dots.front().rect.left, tableBox.left);
        EXPECT_GE(dots.front().rect.top, label.top);
        EXPECT_LE(dots.front().rect.bottom, label.bottom);

        play(KeyboardEDLEntry::kNoteOff);
        CRecordingContext after;
        const CRect painted = backend->paint(&after);
        for (const auto& op : after.ofKind(CRecordingContext::kEllipse))
            EXPECT_NE(CRect(op.rect).bound(tableBox), op.rect) << "a dot stays in the table";
        // The painted region held the dot: it is painted over.
        CRect dot = dots.front().rect;
        EXPECT_EQ(dot.bound(painted), dots.front().rect) << "painted " << painted.left << "," << painted.top;
    }
}

// A key held before the editor opens is lit on its keyboard, as one played
// while it is open.
TEST(ShownAsFresh, KeysHeldBeforeOpeningAreLit)
{
    RareriBundleResources bundle;
    auto plug = std::make_unique<Plug>(nullptr, &makeSteppedEditor);
    // Played on the keyboard, as MIDI plays it.
    plug->postEntry(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOn, 0, 64));
    waitForWorker(*plug);
    EXPECT_TRUE(plug->isKeyHeld(64));
    int window = 0;
    auto& editor = *static_cast<SteppedEd*>(plug->getEditor());
    ASSERT_TRUE(editor.open(&window));
    std::function<Keyboard*(CView*)> find = [&](CView* view) -> Keyboard* {
        if (auto* keyboard = dynamic_cast<Keyboard*>(view)) return keyboard;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren())
                if (Keyboard* found = find(child)) return found;
        return nullptr;
    };
    Keyboard* keyboard = find(editor.getFrame());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isKeyLit(64));
    EXPECT_FALSE(keyboard->isKeyLit(65));
    editor.close();
}

// What the state keeps cannot show these: a new macro becomes the selected
// one, and another active scale shows its own first macro while scale
// macros are shown.
TEST(ShownAsFresh, TheShownMacroFollowsInsertionsAndTheActiveScale)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    auto insert = [&](int scale, int position) {
        auto entry = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, scale, position);
        entry->type = kMacroTypeBend;
        e.post(std::move(entry));
        e.step();
    };
    insert(-1, 0);
    EXPECT_EQ(e.editor().selectedMacro, 0);
    insert(-1, 1);
    EXPECT_EQ(e.editor().selectedMacro, 1);
    // Scale macros shown; the second scale has one, the first none.
    e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    ASSERT_EQ(e.active(), 0);
    choose(e, kMacroListPage);
    e.step();
    insert(1, 0);
    EXPECT_EQ(e.editor().selectedMacro, -1);  // the active scale's list did not change
    e.plug->setParameterAutomated(kParamScale, 1.0f);
    e.step();
    ASSERT_EQ(e.active(), 1);
    EXPECT_EQ(e.editor().selectedMacro, kNumMacros);
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    EXPECT_EQ(e.editor().selectedMacro, -1);
}

// UNDO and REDO are dim and inactive while there is nothing to undo or redo.
TEST(ShownAsFresh, UndoAndRedoShowWhetherTheyCanAct)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    auto* undo = e.viewWithTag<nTTKickButton>(kGUIUndo);
    auto* redo = e.viewWithTag<nTTKickButton>(kGUIRedo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    e.step();
    EXPECT_FALSE(undo->isActive());
    EXPECT_FALSE(redo->isActive());
    e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    ASSERT_TRUE(e.plug->canUndo());
    EXPECT_TRUE(undo->isActive());
    EXPECT_FALSE(redo->isActive());
    EXPECT_NE(undo->getOffColour(), redo->getOffColour());
    e.post(std::make_unique<EDLEntry>(kEDLUndo, false));
    e.step();
    EXPECT_FALSE(undo->isActive());
    EXPECT_TRUE(redo->isActive());
}

// The keyboard numbers its octaves as the note names do ("Octave Labelling
// Start" names the octave of key 0), at once and in a newly opened editor.
TEST(ShownAsFresh, TheKeyboardsOctavesFollowTheLabellingStart)
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    const std::string before = preferences.getString("Octave Labelling Start").value_or("-2");
    auto firstOctaveShown = [](OpenEditor& e) {
        Keyboard* keyboard = nullptr;
        std::function<void(CView*)> find = [&](CView* view) {
            if (auto* k = dynamic_cast<Keyboard*>(view)) keyboard = k;
            if (auto* container = dynamic_cast<CViewContainer*>(view))
                for (CView* child : container->getChildren()) find(child);
        };
        find(e.editor().getFrame());
        if (!keyboard) return std::string("(no keyboard)");
        keyboard->scrollToKey(0);
        CRecordingContext drawn;
        keyboard->drawRect(&drawn, keyboard->getViewSize());
        // The octaves' numbers stand in the row under the keys, the first
        // on the left.
        const auto texts = drawn.ofKind(CRecordingContext::kText);
        const CRecordingContext::Operation* first = nullptr;
        for (const auto& op : texts)
            if (!first || op.rect.top > first->rect.top ||
                (op.rect.top == first->rect.top && op.rect.left < first->rect.left))
                first = &op;
        return first ? first->text : std::string("(none)");
    };
    for (const char* start : {"-1", "0", "-2"}) {
        OpenEditor changed;
        ASSERT_TRUE(changed.opened);
        preferences.setString("Octave Labelling Start", start);
        changed.editor().applyPreferences();
        changed.step();
        EXPECT_EQ(firstOctaveShown(changed), start);
        OpenEditor fresh(changed.state());
        EXPECT_EQ(firstOctaveShown(fresh), start);
    }
    preferences.setString("Octave Labelling Start", before.c_str());
}
