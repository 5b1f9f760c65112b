// The master's editor always shows what the engine holds: after any change
// and one idle step, every text the open editor shows equals what a newly
// opened editor shows on the same state. Headless, on the bundle's layout;
// the texts are read from the views after a drawing pass (labels take their
// texts as they draw), in view-tree order.
#include "master/editor/PlugEd.h"
#include "tests/master/editor/SteppedEditor.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/ScaleList/ScaleSelectorText.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Macros.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The text a view shows; none for views without text.
std::optional<std::string> shownText(CView* view)
{
    if (auto* selector = dynamic_cast<ScaleSelectorText*>(view)) return selector->fittedText();
    if (auto* name = dynamic_cast<CNameTTText*>(view)) return name->fittedText();
    if (auto* field = dynamic_cast<CTTText*>(view)) return field->getText();
    // The status, help and macro lines before the labels they derive from.
    if (auto* line = dynamic_cast<nToolTips*>(view)) return std::string(line->getText());
    if (auto* label = dynamic_cast<CStaticTextLabel*>(view)) return label->getText();
    return std::nullopt;
}

void collectTexts(CView* view, std::vector<std::string>& out)
{
    if (!view->isVisible()) return;
    if (auto text = shownText(view)) {
        // The marks of unsaved changes ("*") compare with what was loaded or
        // saved, and a loaded state is the new baseline: a fresh editor on
        // it shows none.
        if (!text->empty() && text->back() == '*') text->pop_back();
        auto* control = dynamic_cast<CControl*>(view);
        out.push_back(std::to_string(control ? control->getTag() : -1) + " " + *text);
    }
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren()) collectTexts(child, out);
}

struct OpenEditor {
    explicit OpenEditor(const std::string& state = {})
    {
        if (!state.empty()) {
            plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
            waitForWorker(*plug);
        }
        opened = editor().open(&window);
        step();
    }
    ~OpenEditor() { editor().close(); }
    SteppedEd& editor() { return *static_cast<SteppedEd*>(plug->getEditor()); }

    // The engine applies what was posted; the effect and the editor take one
    // idle step, and the editor draws.
    void step()
    {
        waitForWorker(*plug);
        // The host's idle timer: the effect's parameters follow its selections.
        plug->idle();
        editor().now += 1000;
        editor().idle();
        CRecordingContext context;
        CFrame* frame = editor().getFrame();
        frame->drawRect(&context, frame->getViewSize());
    }
    std::vector<std::string> texts()
    {
        // A second pass: what the first drew may have rebuilt rows.
        CRecordingContext context;
        CFrame* frame = editor().getFrame();
        frame->drawRect(&context, frame->getViewSize());
        std::vector<std::string> out;
        collectTexts(frame, out);
        return out;
    }
    std::string state()
    {
        void* data = nullptr;
        const int32_t size = plug->getChunk(&data, false);
        return std::string(static_cast<char*>(data), size_t(size));
    }
    template <typename View>
    View* viewWithTag(int tag)
    {
        std::function<View*(CView*)> walk = [&](CView* view) -> View* {
            if (auto* found = dynamic_cast<View*>(view); found && found->getTag() == tag) return found;
            if (auto* container = dynamic_cast<CViewContainer*>(view))
                for (CView* child : container->getChildren())
                    if (View* found = walk(child)) return found;
            return nullptr;
        };
        return walk(editor().getFrame());
    }
    void post(EDLEntryPtr entry) { plug->postEntry(std::move(entry)); }
    int active() { return plug->activeIndex.load(); }

    // No shared tuning library, whatever is installed: the changed and the
    // fresh master live in one process, where the second would find the
    // first holding the tuning and show that instead of its own state.
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    RareriBundleResources bundle;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeSteppedEditor);
    int window = 0;
    bool opened = false;
};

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

std::string writeScalaFile()
{
    const std::string path = std::string(std::getenv("HOME")) + "/pentatonic.scl";
    std::ofstream(path) << "! pentatonic.scl\nPentatonic\n5\n!\n9/8\n5/4\n3/2\n5/3\n2/1\n";
    return path;
}

EDLEntryPtr insertAtEnd(OpenEditor& e, int32_t action)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(action);
    insert->scale = e.plug->scaleCount();
    return insert;
}

// The measure cell (cents) of table step n.
CTTText* centsCell(OpenEditor& e, int n) { return e.viewWithTag<CTTText>(kMeasureTagBase + n); }

}  // namespace

TEST(ShownAsFresh, EveryChangeShowsWhatANewEditorShows)
{
    struct Case {
        const char* what;
        std::function<void(OpenEditor&)> change;
    };
    const std::string scala = writeScalaFile();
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
        {"state load",
         [](OpenEditor& e) {
             OpenEditor other;
             other.post(insertAtEnd(other, ScaleListEDLEntry::kInsertDefault));
             other.editor().setParameterFromText(kMeasureTagBase + 1, "111", false);
             other.step();
             const std::string state = other.state();
             e.plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
         }},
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
        {"scale removed",
         [](OpenEditor& e) {
             e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
             e.step();
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {0};
             e.post(std::move(remove));
         }},
    };
    for (const Case& c : cases) {
        OpenEditor changed;
        ASSERT_TRUE(changed.opened) << c.what;
        c.change(changed);
        changed.step();
        const std::vector<std::string> shown = changed.texts();
        const std::string state = changed.state();
        OpenEditor fresh(state);
        const std::vector<std::string> expected = fresh.texts();
        EXPECT_EQ(firstDifference(shown, expected), "") << c.what;
        EXPECT_EQ(fresh.plug->scaleCount(), changed.plug->scaleCount()) << c.what;
    }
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
    e.step();
    const std::string before = shown(kPropriety);
    EXPECT_NE(before, "-");
    const int tag = kMeasureTagBase + 3;
    e.editor().beginEdit(tag);
    e.step();
    for (int statistic : {int(kPrimeLimit), int(kMaxVariety), int(kMeanVariety), int(kPropriety)})
        EXPECT_EQ(shown(statistic), "-") << statistic;
    EXPECT_EQ(generators->getRowCount(), 0);
    e.editor().endEdit(tag);
    e.step();
    EXPECT_FALSE(e.plug->statsOff.load());
    EXPECT_EQ(shown(kPropriety), before);
}
