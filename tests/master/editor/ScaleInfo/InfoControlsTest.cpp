// The scale information controls on the master's open editor: each control
// change posts records that the engine applies to the active scale, and the
// box shows the result.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CRecordingContext.h"

#include "Platform/os/Alerts.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/ScaleInfo/InfoEdits.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "master/editor/ScaleInfo/ScaleInfoBox.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "tests/master/editor/FindView.h"
#include "master/editor/TuningControlText.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "master/model/Macros.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Macro.h"
#include "master/model/Ratio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace rareri;

namespace {

float periodValue(double ratio) { return float(ratioToSliderValue({ratio, 1.0})); }

// An Alt drag 80 pixels down in four moves, settling after each.
void altDragDown(CTTText& field, const std::function<void()>& settle)
{
    const CRect r = field.getViewSize();
    CPoint where(r.left + 2, r.top + 5);
    field.onMouseDown(where, kLButton | kAlt);
    for (int y = 20; y <= 80; y += 20) {
        CPoint to(where.x, where.y + y);
        field.onMouseMoved(to, kLButton | kAlt);
        settle();
    }
    field.onMouseUp(where, kLButton | kAlt);
    settle();
}

}  // namespace

TEST(MapSizeSnap, StepsToTheListedSizesAndNeverPastTheLargestMap)
{
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0},    {1, 1},    {5, 12},   {12, 24},  {100, 96},
                                         {110, 119}, {119, 119}, {120, 128}, {125, 128}, {131, 128}, {400, 128}};
    for (const auto& [input, size] : cases) EXPECT_EQ(snappedMapSize(input), size) << input;
}

TEST(KeyPattern, SnapsDownToTheWhiteKeyBelow)
{
    const std::vector<int> white = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17};
    EXPECT_EQ(snapToKeyPattern(white, 6), 5);
    EXPECT_EQ(snapToKeyPattern(white, 7), 7);
    EXPECT_EQ(snapToKeyPattern(white, 13), 12);
    EXPECT_EQ(snapToKeyPattern({1, 3, 6}, 0), 0);
}

TEST_F(InfoFixture, EachControlPostsWhatTheEngineApplies)
{
    struct Case {
        const char* name;
        int tag;
        float value;
        std::function<void(const ScaleDefinition&)> check;
    };
    const Case cases[] = {
        {"steps", kSteps, 7, [](const ScaleDefinition& d) { EXPECT_EQ(d.octsize, 7); }},
        {"map size", kMapSize, 24, [](const ScaleDefinition& d) { EXPECT_EQ(d.mapsize, 24); }},
        {"map size snap 100", kMapSizeSnap, 100, [](const ScaleDefinition& d) { EXPECT_EQ(d.mapsize, 96); }},
        {"map size snap 125 is clamped", kMapSizeSnap, 125,
         [](const ScaleDefinition& d) { EXPECT_EQ(d.mapsize, 128); }},
        {"map start", kMapStartKey, 62, [](const ScaleDefinition& d) { EXPECT_EQ(d.tonickey, 62); }},
        {"reference key while linked moves the map start", kRefKey, 69,
         [](const ScaleDefinition& d) {
             EXPECT_EQ(d.refkey, 69);
             EXPECT_EQ(d.tonickey, 69);
         }},
        {"reference frequency", kRefFreq, float((440.0 - 0.001) / 21999.999),
         [](const ScaleDefinition& d) { EXPECT_NEAR(d.reffreq, 440.0, 0.01); }},
        {"period ratio", kScaleInfoPeriod, periodValue(3.0),
         [](const ScaleDefinition& d) { EXPECT_NEAR(d.period.value(), 3.0, 1e-4); }},
        {"period interval", kScaleInfoPeriodLog, periodValue(1.5),
         [](const ScaleDefinition& d) { EXPECT_NEAR(d.period.value(), 1.5, 1e-4); }},
    };
    for (const Case& c : cases) {
        const uint64_t before = editor().receivedEntries.load();
        change(c.tag, c.value);
        c.check(active());
        EXPECT_GT(editor().receivedEntries.load(), before) << c.name << ": nothing came back";
        // Each change is one undo step.
        plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
        settle();
    }
    const ScaleDefinition undone = active();
    EXPECT_EQ(undone.octsize, 12);
    EXPECT_EQ(undone.mapsize, 12);
    EXPECT_EQ(undone.tonickey, 60);
    EXPECT_NEAR(undone.period.value(), 2.0, 1e-9);
}

TEST_F(InfoFixture, ReducingTheStepsUndoesWithTheMappingItMoved)
{
    const std::vector<int> before = active().mapping;
    change(kSteps, 7);
    ASSERT_EQ(active().octsize, 7);
    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
    settle();
    EXPECT_EQ(active().octsize, 12);
    EXPECT_EQ(active().mapping, before);
}

TEST_F(InfoFixture, UnlinkedReferenceNoteStepsThroughTheMappedKeysOnly)
{
    change(kLinkTonicKey, 0);
    withActive([](Scale& s) { EXPECT_FALSE(s.tonicLinked); });
    change(kMapSize, 24);  // positions 12..23 of the map are unmapped
    std::vector<int> mapped;
    withActive([&](Scale& s) { mapped = s.mappedKeys; });
    ASSERT_GE(mapped.size(), 2u);
    change(kRefKey, 1);
    EXPECT_EQ(active().refkey, mapped[1]);
    EXPECT_EQ(active().tonickey, 60);  // unlinked: the map start stays
    const int reference = active().refkey;
    change(kRefKey, float(mapped.size() + 3));  // past the list: nothing
    EXPECT_EQ(active().refkey, reference);
}

TEST_F(InfoFixture, LinkingWithAnUnmappedMapStartAlertsAndChangesNothing)
{
    change(kLinkTonicKey, 0);
    change(kRefKey, 64);  // every key is mapped: the choice is the key itself
    ASSERT_EQ(active().refkey, 64);
    // Only the reference key's position stays mapped: the map start is not.
    choose(menu(kKeyboardMenu), menu(kKeyboardMenu), 3);
    const int tonic = active().tonickey;
    ASSERT_EQ(active().mapping[0], -1);
    Alerts::getInstance().takeAll();
    change(kLinkTonicKey, 1);
    withActive([](Scale& s) { EXPECT_FALSE(s.tonicLinked); });
    EXPECT_EQ(active().tonickey, tonic);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Map start key has no mapping, cannot link reference note.");
}

TEST_F(InfoFixture, ResetClicksBringBackTheSavedValuesAndEqualOnesPostNothing)
{
    change(kMapSize, 24);
    change(kSteps, 10);
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    const size_t steps = undoSteps();
    const CRect boxRect = box->getViewSize();
    auto resetClick = [&](int tag) {
        CRect r = box->field(tag)->getViewSize();
        CPoint where(boxRect.left + r.left + 2, boxRect.top + r.top + 2);
        box->onMouseDown(where, kLButton | kControl);
        settle();
    };
    resetClick(kMapStartKey);  // equal to the saved one
    EXPECT_EQ(undoSteps(), steps);
    resetClick(kMapSize);
    EXPECT_EQ(active().mapsize, 12);
    resetClick(kSteps);
    EXPECT_EQ(active().octsize, 12);

    // A greyed field (a creator's step count) is not reset.
    change(kSteps, 10);
    box->field(kSteps)->setDisabled(true);
    const size_t beforeGreyed = undoSteps();
    resetClick(kSteps);
    EXPECT_EQ(active().octsize, 10);
    EXPECT_EQ(undoSteps(), beforeGreyed);
    box->field(kSteps)->setDisabled(false);

    // A reset of the step count or the map is no new edit: what was undone
    // before it can still be redone.
    change(kSteps, 10);
    change(kMapSize, 24);
    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
    settle();
    ASSERT_EQ(active().mapsize, 12);
    ASSERT_EQ(plug->redoHistory.size(), 1u);
    resetClick(kSteps);
    EXPECT_EQ(active().octsize, 12);
    EXPECT_EQ(plug->redoHistory.size(), 1u) << "the reset kept the redo step";
}

// The box opens on the description, three lines tall; the scale list shows
// and edits the name, with its changed mark.
TEST_F(InfoFixture, TheDescriptionOpensTheBoxThreeLinesTall)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->field(kScaleName), nullptr);
    const CRect description = box->field(kScaleInfo)->getViewSize();
    EXPECT_EQ(description.top, 4);
    EXPECT_EQ(description.height(), 60);
    EXPECT_EQ(description.left, 116);
    EXPECT_EQ(description.right, 465);
    std::vector<std::string> labels;
    for (CView* view : box->getChildren())
        if (auto* label = dynamic_cast<CStaticTextLabel*>(view); label && label->getViewSize().left == 0)
            labels.push_back(label->getText());
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "DESCRIPTION  :");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "NAME  :"), 0);
}

// The rows of the box keep their places (labels at x 0, fields from x 116;
// DESCRIPTION at y 4, then PERIOD 68, STEPS 88, MAP SIZE 112, MAP START 132,
// REF NOTE 152), and the views the layout adds around them (the period now
// and saved, the reset buttons, the keyboard map row) meet none of them.
TEST_F(InfoFixture, TheLayoutsOwnRowsMeetNoneOfTheBoxsRows)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    const std::pair<int, int> rowTops[] = {{kScaleInfo, 4},       {kScaleInfoPeriod, 68}, {kSteps, 88},
                                           {kMapSize, 112},       {kMapStartKey, 132},    {kRefKey, 152}};
    for (const auto& [tag, top] : rowTops) {
        ASSERT_NE(box->field(tag), nullptr) << tag;
        EXPECT_EQ(box->field(tag)->getViewSize().top, top) << tag;
        EXPECT_EQ(box->field(tag)->getViewSize().left, 116) << tag;
    }
    auto* page = dynamic_cast<CViewContainer*>(box->getParentView());
    ASSERT_NE(page, nullptr);
    const CPoint origin(box->getViewSize().left, box->getViewSize().top);
    int added = 0;
    for (CView* view : page->getChildren()) {
        // The drop highlight draws over the whole box only while a file is dragged.
        if (view == box || dynamic_cast<BoxHighlight*>(view)) continue;
        ++added;
        for (CView* row : box->getChildren()) {
            CRect r = row->getViewSize();
            r.offset(origin.x, origin.y);
            CRect met = r;
            met.bound(view->getViewSize());
            EXPECT_TRUE(met.isEmpty()) << "the layout's view at " << view->getViewSize().left << ","
                                       << view->getViewSize().top << " meets the box's view at " << r.left << ","
                                       << r.top;
        }
    }
    EXPECT_GE(added, 3);
}

TEST_F(InfoFixture, TheBoxShowsTheEnginesValues)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    change(kSteps, 19);
    change(kMapSize, 19);
    EXPECT_EQ(box->field(kSteps)->getValue(), 19.0f);
    EXPECT_EQ(box->field(kMapSize)->getValue(), 19.0f);
    EXPECT_EQ(box->field(kSteps)->getText(), "19");
    EXPECT_EQ(box->field(kSteps)->getDefaultValue(), 12.0f);
}

TEST_F(InfoFixture, DefaultTuningAdjustFineMakesAPlainPeriodDragFine)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    // 40 pixels up: a tenth of a drag step.
    auto dragUp = [&] {
        CTTText* field = box->field(kScaleInfoPeriod);
        const float before = field->getValue();
        CRect r = field->getViewSize();
        CPoint where(r.left + 2, r.top + 5);
        field->onMouseDown(where, kLButton);
        CPoint to(where.x, where.y - 40);
        field->onMouseMoved(to, kLButton);
        field->onMouseUp(to, kLButton);
        settle();
        return field->getValue() - before;
    };
    for (const char* adjust : {"Coarse", "Fine"}) {
        rareriPreferences().setString("Default Tuning Adjust", adjust);
        change(kSteps, 13);  // the box reads the scale and the preference again
        const float expected = std::string(adjust) == "Fine" ? 0.00005f : 0.005f;
        EXPECT_NEAR(dragUp(), expected, expected * 0.01f) << adjust;
        change(kSteps, 12);
    }
    rareriPreferences().setString("Default Tuning Adjust", "Coarse");
}

TEST_F(InfoFixture, AnAltDragOfThePeriodMovesEveryStepWithItInOneUndoStep)
{
    withActive([](Scale& s) { s.setSort(3, false); });  // by pitch
    const ScaleDefinition before = active();
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    // Down from 1200 cents to about 720, in several moves.
    altDragDown(*box->field(kScaleInfoPeriod), [this] { settle(); });
    const ScaleDefinition after = active();
    const double period = after.period.value();
    ASSERT_NEAR(std::log2(period) * 1200.0, 720.0, 1.0);
    for (int k = 1; k < 12; ++k)
        EXPECT_NEAR(after.steps[size_t(k - 1)].ratio.value(), std::pow(period, k / 12.0), 1e-9) << k;
    withActive([](Scale& s) { EXPECT_EQ(s.sort, 3) << "the steps stay in pitch order"; });

    // One undo brings back the period and every step.
    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
    settle();
    const ScaleDefinition undone = active();
    EXPECT_EQ(undone.period.num, before.period.num);
    EXPECT_EQ(undone.period.den, before.period.den);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(undone.steps[size_t(k)].ratio.num, before.steps[size_t(k)].ratio.num) << k;
        EXPECT_EQ(undone.steps[size_t(k)].ratio.den, before.steps[size_t(k)].ratio.den) << k;
    }
    withActive([](Scale& s) { EXPECT_EQ(s.sort, 3); });
    plug->postEntry(std::make_unique<EDLEntry>(kEDLRedo));
    settle();
    EXPECT_EQ(active().period.num, after.period.num);
    EXPECT_EQ(active().steps[6].ratio.num, after.steps[6].ratio.num);
}

TEST_F(InfoFixture, ADragOverTheStepCountMovesOneStepAboutEveryTwoPixels)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    CTTText* field = box->field(kSteps);
    const float before = field->getValue();
    const CRect r = field->getViewSize();
    CPoint where(r.left + 2, r.top + 5);
    field->onMouseDown(where, kLButton);
    CPoint to(where.x, where.y - 10);
    field->onMouseMoved(to, kLButton);
    // Ten pixels over 2048 counts at a tenth of the full drag speed.
    EXPECT_EQ(field->getValue() - before, 5.0f);
    field->onMouseUp(to, kLButton);
    settle();
}

TEST_F(InfoFixture, TypedTextsReachTheScale)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    auto type = [&](int tag, const std::string& text) { typeInto(*box->field(tag), text); };
    // The name in the scale list's row.
    ScaleList* list = findView<ScaleList>(editor().getFrame());
    ASSERT_TRUE(list);
    list->rebuild(false, true);
    ASSERT_FALSE(list->getRowViews().empty());
    auto* name = dynamic_cast<CNameTTText*>(list->getRowViews().front()->getCell(2));
    ASSERT_TRUE(name);
    typeInto(*name, "Pentatonic");
    EXPECT_EQ(active().name, "Pentatonic");
    type(kScaleInfo, "Five steps");
    EXPECT_EQ(active().description, "Five steps");
    type(kSteps, "19");
    EXPECT_EQ(active().octsize, 19);
    type(kMapStartKey, "D3");
    EXPECT_EQ(active().tonickey, 62);
    // A typed frequency is kept exactly as typed, down to a .kbm file.
    type(kRefFreq, "440");
    EXPECT_EQ(active().reffreq, 440.0);
    std::ostringstream kbm;
    ASSERT_TRUE(active().writeKbm(kbm, "typed"));
    EXPECT_NE(kbm.str().find("\n440.00000\n"), std::string::npos) << kbm.str();
    type(kRefFreq, "261.6255653");
    EXPECT_EQ(active().reffreq, 261.6255653);
    type(kScaleInfoPeriod, "3/2");
    EXPECT_NEAR(active().period.value(), 1.5, 1e-4);
    type(kSteps, "many");  // no value: nothing changes
    EXPECT_EQ(active().octsize, 19);
}

// Refused text, and text naming the value a field has, leave the field on
// the model's value, so the next wheel notch moves on from there by one
// step, not from the field's lowest value: the scale information's fields
// and the selected macro's settings, none of which the editor keeps a value
// of its own for. So does such text while the engine's worker is busy.
TEST_F(InfoFixture, RefusedTextLeavesItsFieldOnTheModelsValue)
{
    for (int type : {kMacroTypeSnapToRatio, kMacroTypeRefFreqBend, kMacroTypePriorityAdjuster}) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, plug->macros.count());
        insert->type = type;
        plug->postEntry(std::move(insert));
    }
    // Off the field's lowest value.
    plug->postEntry(std::make_unique<MacroParamEDLEntry>(-1, 2, kMacroPAdjPriority, 2));
    settle();
    const auto macro = [this](int n) -> Macro& { return *plug->macros.macroAt(n); };
    const auto period = [&] { return 1200.0 * std::log2(active().period.value()); };
    char refFreq[32] = {};
    std::to_chars(refFreq, refFreq + sizeof refFreq - 1, active().reffreq);
    const struct {
        const char* name;
        int macroRow;  // -1: a field of the scale information
        int tag;
        std::function<double()> value;
        double step;
        int32_t buttons = 0;
        const char* text = "xyz";
        bool busy = false;  // typed while the worker applies an earlier record
    } cases[] = {
        {"MAP START", -1, kMapStartKey, [&] { return double(active().tonickey); }, 1},
        {"REF NOTE", -1, kRefKey, [&] { return double(active().refkey); }, 1},
        {"STEPS", -1, kSteps, [&] { return double(active().octsize); }, 1},
        // The fine wheel moves by one size (the plain one to the next listed size).
        {"MAP SIZE", -1, kMapSize, [&] { return double(active().mapsize); }, 1, fineModifier},
        // A notch: a thousandth of the field's 22000 Hz.
        {"REF FREQ", -1, kRefFreq, [&] { return active().reffreq; }, 22},
        {"STEPS typed as it is", -1, kSteps, [&] { return double(active().octsize); }, 1, 0, "12.0"},
        {"MAP SIZE typed as it is", -1, kMapSize, [&] { return double(active().mapsize); }, 1, fineModifier, "12.0"},
        {"MAP START typed as it is", -1, kMapStartKey, [&] { return double(active().tonickey); }, 1, 0, "60"},
        {"REF NOTE typed as it is", -1, kRefKey, [&] { return double(active().refkey); }, 1, 0, "60"},
        {"REF FREQ typed as it is", -1, kRefFreq, [&] { return active().reffreq; }, 22, 0, refFreq},
        {"STEPS typed as it is, worker busy", -1, kSteps, [&] { return double(active().octsize); }, 1, 0, "12.0", true},
        {"MAP START typed as it is, worker busy", -1, kMapStartKey, [&] { return double(active().tonickey); }, 1, 0,
         "60", true},
        // A notch: 0.0005 of the ratio slider's 40 octaves.
        {"period refused, worker busy", -1, kScaleInfoPeriod, period, 24, 0, "xyz", true},
        {"period typed as it is, worker busy", -1, kScaleInfoPeriod, period, 24, 0, "4/2", true},
        {"snap prime limit", 0, kMacroSnapPrimeLimit, [&] { return macro(0).getParam(kMacroSnapPrimeLimit); }, 1},
        // Text naming the value a setting has changes nothing either. A
        // notch: 0.0005 of the ratio slider's 40 octaves.
        {"range typed as it is", 1, kMacroRefFreqRange, [&] { return 1200.0 * std::log2(macro(1).refFreqRange.value()); },
         24, 0, "1/1"},
        {"range in hertz up", 1, kMacroRefFreqRangeHzUp,
         [&] { return 1200.0 * std::log2(macro(1).refFreqRange.value()); }, 24},
        {"adjuster priority", 2, kMacroPAdjPriority, [&] { return macro(2).getParam(kMacroPAdjPriority); }, 1},
        {"adjuster priority typed as it is", 2, kMacroPAdjPriority, [&] { return macro(2).getParam(kMacroPAdjPriority); },
         1, 0, "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.macroRow >= 0) {
            editor().uiPage = 1;
            editor().relayout();
            change(kGUIMacroList, float(c.macroRow));
        }
        CTTText* field = nullptr;
        std::function<void(CViewContainer*)> walk = [&](CViewContainer* container) {
            for (CView* view : container->getChildren()) {
                if (auto* text = dynamic_cast<CTTText*>(view); text && text->getTag() == c.tag && text->isVisible())
                    field = text;
                else if (auto* inner = dynamic_cast<CViewContainer*>(view))
                    walk(inner);
            }
        };
        walk(editor().getFrame());
        ASSERT_TRUE(field);
        const double before = c.value();
        if (c.busy) {
            {
                // The worker waits for the scale this thread holds, on a
                // record that leaves the scale information as it is.
                ScaleHandle& scale = plug->activeScale();
                std::unique_lock<Scale> held(*scale);
                plug->postEntry(std::make_unique<HarmonicStepEDLEntry>(0, -1, false));
                while (!plug->isApplying()) std::this_thread::yield();
                typeKeys(*field, c.text);
            }
            settle();
        } else {
            typeInto(*field, c.text);
        }
        EXPECT_EQ(c.value(), before) << "unchanged";
        const CRect r = field->getViewSize();
        ASSERT_TRUE(field->onWheel(CPoint(r.left + 2, r.top + 5), 1.0f, c.buttons));
        settle();
        EXPECT_NEAR(c.value() - before, c.step, 0.5) << "one step on from " << before;
        // The next case starts from the scale as it was.
        plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
        settle();
        ASSERT_EQ(c.value(), before);
    }
}

// A note field offers its whole note for typing, selected, as the number
// fields offer their numbers (the note has no number part to split off).
TEST_F(InfoFixture, NoteFieldsOfferTheirNoteForTyping)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    for (int tag : {int(kMapStartKey), int(kRefKey)}) {
        CTTText* field = box->field(tag);
        const std::string shown = field->getText();
        ASSERT_EQ(shown, "C3") << tag;
        ASSERT_TRUE(field->openTextEntry()) << tag;
        EXPECT_EQ(field->getEditText(), shown) << tag;
        EXPECT_EQ(field->getSelectionStart(), 0u) << tag;
        EXPECT_EQ(field->getSelectionEnd(), shown.size()) << tag;
        VstKeyCode escape{};
        escape.virt = VKEY_ESCAPE;
        field->onKeyDown(escape);
    }
}

TEST_F(InfoFixture, TheBoxFollowsTheActiveScale)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug->postEntry(std::move(insert));
    plug->postEntry(std::make_unique<StepsEDLEntry>(1, 7, true));
    settle();
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    plug->setParameterAutomated(kParamScale, plug->toNormalised(kParamScale, 1.0f));
    settle();
    ASSERT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(box->field(kSteps)->getValue(), 7.0f);
    // Edits go to the scale now active.
    change(kMapSize, 7);
    ScaleHandle& second = plug->scaleAt(1);
    std::lock_guard<Scale> lock(*second);
    EXPECT_EQ(second->definition.mapsize, 7);
}

TEST_F(InfoFixture, LinkingWithAltKeepsEveryNotesFrequency)
{
    change(kLinkTonicKey, 0);
    change(kRefKey, 69);
    ASSERT_EQ(active().refkey, 69);
    ASSERT_EQ(active().tonickey, 60);
    const ScaleDefinition before = active();
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    // Alt-click on the link between map start and reference note.
    CView* link = nullptr;
    for (CView* view : box->getChildren())
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == kLinkTonicKey) link = view;
    ASSERT_TRUE(link);
    const CRect r = link->getViewSize(), at = box->getViewSize();
    CPoint where(at.left + r.left + 4, at.top + r.top + 4);
    box->onMouseDown(where, kLButton | kAlt);
    box->onMouseUp(where, kLButton | kAlt);
    settle();
    withActive([](Scale& s) { EXPECT_TRUE(s.tonicLinked); });
    const ScaleDefinition after = active();
    EXPECT_EQ(after.refkey, 60);
    for (int key : {0, 48, 60, 69, 127}) EXPECT_NEAR(after.freqs[size_t(key)], before.freqs[size_t(key)], 1e-6) << key;
}

TEST_F(InfoFixture, TheResetClickFollowsTheModifierPreferenceAndReachesTheDescription)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    const CRect boxRect = box->getViewSize();
    auto click = [&](int tag, int32_t modifier) {
        CRect r = box->field(tag)->getViewSize();
        CPoint where(boxRect.left + r.left + 2, boxRect.top + r.top + 2);
        box->onMouseDown(where, kLButton | modifier);
        box->onMouseUp(where, kLButton | modifier);
        settle();
    };
    const struct {
        const char* proToolsOptShift;
        int32_t modifier;
        bool resets;
    } cases[] = {{"Off", kControl, true}, {"On", kAlt, true}, {"On", kControl, false}};
    for (const auto& c : cases) {
        applyModifierPreference(c.proToolsOptShift);
        change(kMapSize, 24);
        click(kMapSize, c.modifier);
        EXPECT_EQ(active().mapsize, c.resets ? 12 : 24) << c.proToolsOptShift << " " << c.modifier;
    }
    applyModifierPreference("Off");
    const std::string saved = active().description;
    withActive([](Scale& scale) { scale.definition.description = "edited"; });
    click(kScaleInfo, kControl);
    EXPECT_EQ(active().description, saved);
}

TEST_F(InfoFixture, APlainMapSizeDragMovesThroughTheSnappedSizes)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    CTTText* field = box->field(kMapSize);
    ASSERT_TRUE(field->isTypeOf("nSnappedTTText"));
    CRect r = field->getViewSize();
    CPoint where(r.left + 2, r.top + 5);
    field->onMouseDown(where, kLButton);
    CPoint to(where.x, where.y - 100);
    field->onMouseMoved(to, kLButton);
    field->onMouseUp(to, kLButton);
    settle();
    EXPECT_GT(active().mapsize, 12);
    EXPECT_EQ(active().mapsize % 12, 0);
}

// A map size the box takes from outside (another scale made active) is where
// a free drag or a wheel notch moves on from, not the first size it showed
// nor where the last gesture left it.
TEST_F(InfoFixture, AFreeMapSizeGestureMovesOnFromTheSizeShown)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug->postEntry(std::move(insert));
    settle();
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    CTTText* field = box->field(kMapSize);
    const CRect r = field->getViewSize();
    CPoint where(r.left + 2, r.top + 5);
    const struct {
        const char* gesture;
        std::function<void()> act;
        int mapSize;
    } cases[] = {
        {"a plain drag 100 pixels up (31 + 9, snapped)",
         [&] {
             CPoint press = where, to(where.x, where.y - 100);
             field->onMouseDown(press, kLButton);
             field->onMouseMoved(to, kLButton);
             field->onMouseUp(to, kLButton);
         },
         48},
        {"a wheel notch up (31, snapped)", [&] { ASSERT_TRUE(field->onWheel(where, 1.0f, 0)); }, 36},
    };
    for (const auto& c : cases) {
        // The first scale keeps its 12-key map; the second takes a 31-key
        // one and becomes active.
        plug->setParameterAutomated(kParamScale, plug->toNormalised(kParamScale, 0.0f));
        settle();
        ASSERT_EQ(field->getValue(), 12.0f) << c.gesture;
        plug->postEntry(std::make_unique<MapEDLEntry>(1, 31, -1));
        plug->setParameterAutomated(kParamScale, plug->toNormalised(kParamScale, 1.0f));
        settle();
        ASSERT_EQ(field->getValue(), 31.0f) << c.gesture;
        c.act();
        settle();
        EXPECT_EQ(active().mapsize, c.mapSize) << c.gesture;
    }
}

// A plain wheel notch over MAP SIZE moves to the next snapped size in its
// direction, down as well as up; a size between them moves to its neighbour.
TEST_F(InfoFixture, APlainWheelNotchOverTheMapSizeMovesToTheNextSnappedSizeEitherWay)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    CTTText* field = box->field(kMapSize);
    const CRect r = field->getViewSize();
    const struct {
        int from;
        float notch;
        int to;
    } cases[] = {{24, -1, 12}, {24, 1, 36}, {19, 1, 24}, {19, -1, 12}, {12, -1, 1}, {96, 1, 119}, {119, 1, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.notch > 0 ? " up" : " down"));
        plug->postEntry(std::make_unique<MapEDLEntry>(0, c.from, -1));
        settle();
        ASSERT_EQ(field->getValue(), float(c.from));
        ASSERT_TRUE(field->onWheel(CPoint(r.left + 2, r.top + 5), c.notch, 0));
        field->finishWheelGesture();
        settle();
        EXPECT_EQ(active().mapsize, c.to);
    }
}

TEST_F(InfoFixture, ThePeriodRowGrowsButDoesNotShrinkWhilePressed)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    CTTText* ratio = box->field(kScaleInfoPeriod);
    // Each second field stands right behind its row's " = ".
    for (auto [first, second] : {std::pair{kScaleInfoPeriod, kScaleInfoPeriodLog}, std::pair{kRefKey, kRefFreq}})
        EXPECT_EQ(box->field(second)->getViewSize().left, box->field(first)->getViewSize().right + 24) << second;
    const CCoord narrow = ratio->getViewSize().width();
    auto setPeriod = [&](double num, double den) {
        plug->postEntry(std::make_unique<PeriodEDLEntry>(plug->activeIndex.load(), num, den, true));
        settle();
    };
    setPeriod(729, 512);
    const CCoord wide = ratio->getViewSize().width();
    EXPECT_GT(wide, narrow);
    CPoint inside(box->getViewSize().left + ratio->getViewSize().left + 2,
                  box->getViewSize().top + ratio->getViewSize().top + 2);
    box->onMouseDown(inside, kLButton);
    setPeriod(2, 1);
    EXPECT_EQ(ratio->getViewSize().width(), wide) << "no shrinking while the press lasts";
    box->onMouseUp(inside, kLButton);
    CRecordingContext context;
    box->drawRect(&context, box->getViewSize());
    EXPECT_EQ(ratio->getViewSize().width(), narrow);
    EXPECT_EQ(box->field(kScaleInfoPeriodLog)->getViewSize().left, ratio->getViewSize().right + 24);
}

TEST_F(InfoFixture, ATagValueReachesEveryFieldOfTheTagAndThePeriodBoth)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    box->setTagValue(kSteps, 19.0f);
    EXPECT_EQ(box->field(kSteps)->getValue(), 19.0f);
    box->setTagValue(kScaleInfoPeriod, 0.52f);
    EXPECT_EQ(box->field(kScaleInfoPeriod)->getValue(), 0.52f);
    EXPECT_EQ(box->field(kScaleInfoPeriodLog)->getValue(), 0.52f);
    EXPECT_NE(box->field(kMapSize)->getValue(), 0.52f);
}

// The layout's period row reports under the box's interval tag: Alt is its
// own drag's, not the last press on the box's field.
TEST_F(InfoFixture, AnAltDragOfTheLayoutsPeriodRowMovesTheSteps)
{
    ASSERT_NE(editor().views.dualTuningControlText, nullptr);
    auto* pair = dynamic_cast<nDualCTTText*>(editor().views.dualTuningControlText->getValueControl());
    ASSERT_NE(pair, nullptr);
    altDragDown(*pair->getFirst(), [this] { settle(); });
    const ScaleDefinition after = active();
    const double period = after.period.value();
    ASSERT_LT(period, 1.99);
    EXPECT_NEAR(after.steps[6].ratio.value(), std::pow(period, 7 / 12.0), 1e-9);
}

TEST_F(InfoFixture, APeriodRowShowsTheCurrentAndTheSavedPeriod)
{
    // A layout's dual period row, kept by the editor as it is made.
    CView* made = editor().createView("DualTuningControlText", CRect(0, 0, 300, 20), &editor(), kScaleInfoPeriod,
                                      nullptr, CPoint{0, 0}, CPoint{0, 0}, nullptr);
    ASSERT_NE(made, nullptr);
    editor().getFrame()->addView(made);
    ASSERT_EQ(static_cast<CView*>(editor().views.dualTuningControlText), made);
    auto* pair = dynamic_cast<nDualCTTText*>(editor().views.dualTuningControlText->getValueControl());
    ASSERT_NE(pair, nullptr);
    change(kScaleInfoPeriod, periodValue(3.0));
    EXPECT_FLOAT_EQ(pair->getFirst()->getValue(), periodValue(3.0));
    EXPECT_FLOAT_EQ(pair->getSecond()->getValue(), periodValue(2.0));
    editor().close();
    EXPECT_EQ(editor().views.dualTuningControlText, nullptr);
}

// The layout places the period row beside the scale information: it reads
// the period now in the interval measure and, after a slash, the saved one.
TEST_F(InfoFixture, TheLayoutsPeriodRowReadsThePeriodAndTheSavedOne)
{
    ASSERT_NE(editor().views.dualTuningControlText, nullptr);
    auto* pair = dynamic_cast<nDualCTTText*>(editor().views.dualTuningControlText->getValueControl());
    ASSERT_NE(pair, nullptr);
    change(kScaleInfoPeriod, periodValue(3.0));
    EXPECT_EQ(pair->getFirst()->getText(), box()->field(kScaleInfoPeriodLog)->getText());
    EXPECT_EQ(pair->getFirst()->getText().rfind("1901.9", 0), 0u) << pair->getFirst()->getText();
    EXPECT_EQ(pair->getSeparator()->getText(), " / ");
    EXPECT_EQ(pair->getSecond()->getText(), "1200 cents");
}

// The reset-modifier click on each control that takes one gives the value
// its view gives for a reset: for the period row beside the box, the saved
// period as the box's own period fields give it, posted exactly; for a
// macro's RANGE cell, the neutral amount 1/1 through the record a typed
// amount posts; a scale's name takes none. A second reset posts nothing.
TEST_F(InfoFixture, AResetClickGivesEachControlsOwnResetValue)
{
    ASSERT_NE(editor().views.dualTuningControlText, nullptr);
    auto* pair = dynamic_cast<nDualCTTText*>(editor().views.dualTuningControlText->getValueControl());
    ASSERT_NE(pair, nullptr);
    ScaleInfoBox* box = this->box();
    ASSERT_NE(box, nullptr);
    // A global Bend macro with one group of amount 81/80, selected.
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeBend;
    plug->postEntry(std::move(insert));
    auto amount = [&] { return plug->macros.macroAt(0)->stepMods.at(0).amount; };
    auto setAmount = [&](Ratio r) {
        auto group = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRatioModAmt, -1, 0);
        group->value = r.num;
        group->value2 = r.den;
        group->stepModIndex = 0;
        plug->postEntry(std::move(group));
        settle();
    };
    {
        auto groups = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
        auto group = std::make_unique<StepMod>();
        group->amount = Ratio{81, 80};
        group->steps = {2};
        groups->ratioMods.push_back(std::move(group));
        plug->postEntry(std::move(groups));
        settle();
    }
    change(kGUIMacroList, 0);
    auto find = [&](auto pick) {
        CView* found = nullptr;
        std::function<void(CView*)> walk = [&](CView* view) {
            if (!found && pick(view)) found = view;
            if (auto* c = dynamic_cast<CViewContainer*>(view))
                for (CView* child : c->getChildren()) walk(child);
        };
        walk(editor().getFrame());
        return found;
    };
    auto clickAt = [&](CView* view, int32_t buttons) {
        ASSERT_NE(view, nullptr);
        const CRect r = view->getViewSize();
        CPoint where = view->localToFrame(CPoint(r.left + 3, (r.top + r.bottom) / 2));
        editor().getFrame()->onMouseDown(where, buttons);
        editor().getFrame()->onMouseUp(where, buttons);
    };
    auto rangeCell = [&] {
        return find([](CView* v) { return dynamic_cast<CTTText*>(v) && static_cast<CTTText*>(v)->getTag() == kMacroStepListAmt; });
    };
    auto nameCell = [&] {
        auto* list = dynamic_cast<ScaleList*>(find([](CView* v) { return dynamic_cast<ScaleList*>(v) != nullptr; }));
        if (!list) return static_cast<CView*>(nullptr);
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
        return list->getRowViews().empty() ? nullptr : list->getRowViews()[0]->getCell(2);
    };
    const std::string name = active().name;
    struct Case {
        const char* name;
        int page;
        std::function<void()> moveOff;
        std::function<CView*()> control;
        std::function<void()> expectReset;
    };
    const Case cases[] = {
        {"the period row's period", 0, [&] { change(kScaleInfoPeriod, periodValue(3.0)); },
         [&] { return static_cast<CView*>(pair->getFirst()); },
         [&] {
             EXPECT_EQ(active().period.num, 2.0);
             EXPECT_EQ(active().period.den, 1.0);
         }},
        {"the box's period interval", 0, [&] { change(kScaleInfoPeriod, periodValue(3.0)); },
         [&] { return static_cast<CView*>(box->field(kScaleInfoPeriodLog)); },
         [&] {
             EXPECT_EQ(active().period.num, 2.0);
             EXPECT_EQ(active().period.den, 1.0);
         }},
        {"a Bend group's RANGE", 1, [&] { setAmount({81, 80}); }, rangeCell,
         [&] {
             EXPECT_EQ(amount().num, 1.0);
             EXPECT_EQ(amount().den, 1.0);
         }},
        {"a scale's NAME", 0, [&] {}, nameCell,
         [&] { EXPECT_EQ(active().name, name); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().uiPage = c.page;
        editor().layout();
        settle();
        c.moveOff();
        clickAt(c.control(), kLButton | kControl);
        settle();
        c.expectReset();
        // At the reset value a reset posts nothing.
        const size_t steps = undoSteps();
        clickAt(c.control(), kLButton | kControl);
        settle();
        EXPECT_EQ(undoSteps(), steps);
    }
}

// The period row's two cells write one period alike (the saved one made from
// its ratio, not from a slider value), and a text too wide for the row ends in
// an ellipsis instead of being cut at the box's edge.
TEST_F(InfoFixture, ThePeriodRowWritesOnePeriodOneWayAndFitsItsTexts)
{
    ASSERT_NE(editor().views.dualTuningControlText, nullptr);
    auto* row = editor().views.dualTuningControlText;
    auto* pair = dynamic_cast<nDualCTTText*>(row->getValueControl());
    ASSERT_NE(pair, nullptr);
    auto* saved = dynamic_cast<CTuningTTText*>(pair->getSecond());
    ASSERT_NE(saved, nullptr);
    auto savedAs = [&](Ratio period) {
        withActive([&](Scale& s) {
            s.definition.period = period;
            s.savedDefinition.period = period;
        });
        editor().markStale(Views{View::scaleInfo});
        settle();
        CRecordingContext context;
        row->drawRect(&context, row->getViewSize());
    };
    savedAs({27, 8});
    EXPECT_EQ(pair->getFirst()->getText(), "2105.87 cents");
    EXPECT_EQ(saved->getText(), "2105.87 cents");
    EXPECT_FALSE(saved->isTextTruncated());
    // The texts fit the row beside the label.
    auto width = [](const std::string& text) {
        float w = 0;
        measureTTString(getTTFont("Montserrat-Bold"), text.c_str(), &w, nullptr, float(mediumFontSize));
        return w;
    };
    EXPECT_LE(width(pair->getFirst()->getText()) + float(pair->getSeparator()->getViewSize().width()) +
                  width(saved->getText()),
              float(pair->getViewSize().width()));

    // Near the lowest period the two texts are longer than the row.
    savedAs({1, 1000003});
    EXPECT_EQ(saved->fullText(), pair->getFirst()->getText());
    EXPECT_LE(width(saved->getText()), float(saved->getViewSize().width()));
    if (saved->isTextTruncated()) {
        EXPECT_EQ(saved->getText().substr(saved->getText().size() - 3), "\xe2\x80\xa6");
    }
}

// Every label of the layout's pages shows whole in its own rectangle: a
// right-aligned label wider than its box lost its first letter at the box's
// left edge.
TEST_F(InfoFixture, EveryLabelOfTheLayoutFitsItsRectangle)
{
    std::vector<CStaticTextLabel*> labels;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* label = dynamic_cast<CStaticTextLabel*>(view)) labels.push_back(label);
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(editor().getFrame());
    ASSERT_GT(labels.size(), 50u);
    for (CStaticTextLabel* label : labels) {
        float w = 0;
        measureTTString(getTTFont("Montserrat-Bold"), label->getText().c_str(), &w, nullptr,
                        float(label->getFontSize()));
        EXPECT_LE(w, float(label->getViewSize().width())) << label->getText();
    }
}

// A creator's scale that follows an automatic mapping takes its map size from
// the mapping: the field is disabled then, and only then, as the creator
// opens and closes and as the automatic mapping ends and comes back.
TEST_F(InfoFixture, TheMapSizeIsDisabledWhileACreatorsScaleMapsItself)
{
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    CTTText* field = box->field(kMapSize);
    EXPECT_FALSE(field->isDisabled()) << "a plain scale";
    auto group = std::make_unique<EDLGroupEntry>();
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefaultCreator);
    insert->scale = 1;
    insert->a = 0;
    group->children.push_back(std::move(insert));
    group->children.push_back(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 1, 0));
    group->children.push_back(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 1, -1));
    plug->postEntry(std::move(group));
    settle();
    plug->setParameterAutomated(kParamScale, plug->toNormalised(kParamScale, 1.0f));
    settle();
    ASSERT_EQ(plug->activeIndex.load(), 1);
    withActive([](Scale& s) {
        ASSERT_NE(s.scaleCache, nullptr);
        ASSERT_NE(s.autoMappingTag, -1);
    });
    EXPECT_TRUE(field->isDisabled()) << "the creator's scale mapped automatically";
    const struct {
        const char* what;
        std::function<EDLEntryPtr()> record;
        bool disabled;
    } steps[] = {
        {"the automatic mapping ended", [] { return autoMapClearingRecord(1); }, false},
        {"the automatic mapping back", [] { return std::make_unique<EDLEntry>(kEDLUndo); }, true},
        {"the creator closed",
         [] { return std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kExitScaleCreatorOk, 1, -1); },
         false},
        {"the creator open again", [] { return std::make_unique<EDLEntry>(kEDLUndo); }, true},
    };
    for (const auto& step : steps) {
        plug->postEntry(step.record());
        settle();
        EXPECT_EQ(field->isDisabled(), step.disabled) << step.what;
    }
}
