// Every gesture of the master's editor is one undo step, on the real engine
// with the editor open headless: drags of a table cell, of the reference
// frequency (the table's tonic cell and the scale information's field), of a
// step marker on each graph, of a prime-table exponent, of a macro's value
// with two rows selected and of a macro's whole-number settings, and runs of
// wheel notches over a macro's step amount and a switch's discrete value.
// After the gesture exactly one step was added, and one undo brings back
// every value the gesture moved. Typed periods are gestures too, and refused
// text leaves a creator's field or a prime-table cell on the model's value.
// A field a creator takes over during its drag leaves no gesture open.
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/WheelGestureClock.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/MarkerSnap.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/GraphGeometry.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Macros/MacroList.h"
#include "master/editor/Macros/MacroStepList.h"
#include "master/editor/PrimeTables/PrimeTable.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/model/Scale.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace rareri;
using namespace rareri::test;

namespace {

// The cents cell of table step 2 (step index 1).
constexpr int kStep2CentsCell = 5002;

// The wheel gesture's clock, moved by the test: a quiet pause ends it.
int64_t wheelClockNow = 0;
int64_t wheelClock() { return wheelClockNow; }

struct GestureUndo : MacroFixture {
    void SetUp() override
    {
        setWheelGestureClock(&wheelClock);
        ASSERT_TRUE(editor().open(&window));
    }
    void TearDown() override
    {
        editor().close();
        setWheelGestureClock(nullptr);
    }
    void settle()
    {
        waitForWorker(*plug);
        editor().idle();
    }
    void showPage(int page, int graph = 0)
    {
        editor().uiPage = page;
        editor().uiGraphDisplay = graph;
        editor().relayout();
        settle();
    }
    double stepRatio(int index)
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return scale->stepIndexRatio(index).value();
    }
    // Table steps 2 and 3 (step indexes 1 and 2) selected in the tuning table.
    void selectTableSteps()
    {
        auto* table = find<TuningTable>();
        ASSERT_NE(table, nullptr);
        table->rebuild(false, true);
        table->selectOnlyStep(2);
        table->selectStepRows(3, true);
        ASSERT_EQ(table->selectedSteps(), (std::vector<int>{2, 3}));
    }
    std::vector<double> tableSteps() { return {stepRatio(1), stepRatio(2)}; }
    double refFreq()
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return scale->definition.reffreq;
    }
    // The text field of the tag shown in the editor.
    CTTText* field(int tag)
    {
        return find<CTTText>([tag](CTTText& t) { return t.getTag() == tag && t.isVisible(); });
    }
    // A drag on the field itself, by step on each of three moves.
    void fieldDrag(int tag, CPoint step)
    {
        CTTText* text = field(tag);
        ASSERT_NE(text, nullptr) << tag;
        drag(text, centreOf(text), step);
    }

    // A press at from (in the frame), three moves by step, the release; the
    // view under the press takes them all, as the frame hands them on.
    void drag(CView* view, CPoint from, CPoint step)
    {
        CPoint at = view->frameToLocal(from);
        ASSERT_NE(view->onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        for (int move = 1; move <= 3; ++move) {
            CPoint to = at;
            to.offset(step.x * move, step.y * move);
            view->onMouseMoved(to, kLButton);
            settle();
        }
        at.offset(step.x * 3, step.y * 3);
        view->onMouseUp(at, kLButton);
        settle();
    }
    // The middle of where the view takes the mouse (a text field's text).
    static CPoint centreOf(CView* view)
    {
        const CRect box = view->getMouseableArea().isEmpty() ? view->getViewSize() : view->getMouseableArea();
        return view->localToFrame(CPoint(box.left + box.width() / 2, box.top + box.height() / 2));
    }
    // The first view of the exact class (not one derived from it).
    template <typename View>
    View* findExactly()
    {
        return find<View>([](View& v) { return typeid(v) == typeid(View); });
    }
    void markerDrag(TuningLine* line, int step)
    {
        ASSERT_NE(line, nullptr);
        line->rebuildNow();
        for (const StepMarker& m : line->stepMarkerList())
            if (m.step == step) {
                const CRect box = line->getViewSize();
                const float top = line == findExactly<TuningLine>() ? 1.0f : LineGraph::kBandB;
                const float bottom = line == findExactly<TuningLine>() ? float(box.height()) - 1 : LineGraph::kBandC;
                const CPoint press = line->localToFrame(CPoint(box.left + m.x, box.top + (top + bottom) / 2));
                return drag(line, press, CPoint(8, 0));
            }
        FAIL() << "no marker of step " << step;
    }
    void circleDrag(CircleGraph* circle, int step)
    {
        ASSERT_NE(circle, nullptr);
        circle->rebuildNow();
        const CRect box = circle->getViewSize();
        const double cx = box.width() / 2.0, cy = box.height() / 2.0;
        for (const CircleGraph::RingMarker& m : circle->ringMarkers())
            if (m.step == step) {
                double x = 0, y = 0;
                ringPoint(cx, cy, kRingRadius, m.arc, x, y);
                const double along = m.arc / kRingRadius + 0.03;
                const CPoint press = circle->localToFrame(CPoint(box.left + x, box.top + y));
                // Each move goes a little further round the ring.
                const CPoint step3(CCoord(std::lround(kRingRadius * (std::sin(along) - std::sin(along - 0.03)))),
                                   CCoord(std::lround(-kRingRadius * (std::cos(along) - std::cos(along - 0.03)))));
                return drag(circle, press, CPoint(step3.x == 0 ? 1 : step3.x, step3.y));
            }
        FAIL() << "no ring marker of step " << step;
    }
    // The first cell of the tag in row of a table.
    static CControl* cellInRow(nTable* table, int row, int tag)
    {
        for (CView* child : table->getChildren())
            if (auto* r = dynamic_cast<nTableRow*>(child); r && r->getRowNumber() == row)
                for (size_t c = 0; c < r->getCellCount(); ++c)
                    if (auto* cell = dynamic_cast<CControl*>(r->getCell(c)); cell && cell->getTag() == tag) return cell;
        return nullptr;
    }
    // The press goes to the table (its selection and edit row), which hands
    // the drag to the cell it holds; or, throughTable false, to the cell
    // itself, with the selection as it stands.
    void cellDrag(nTable* table, int row, int tag, CPoint step, bool throughTable = true)
    {
        ASSERT_NE(table, nullptr);
        table->rebuild(true, true);
        CControl* cell = cellInRow(table, row, tag);
        ASSERT_NE(cell, nullptr) << tag;
        drag(throughTable ? static_cast<CView*>(table) : cell, centreOf(cell), step);
    }
    // Notches of the wheel over a cell; a quiet pause after them ends the
    // wheel gesture unless quietAfter is false.
    void wheel(nTable* table, int row, int tag, int notches, bool quietAfter = true)
    {
        ASSERT_NE(table, nullptr);
        table->rebuild(true, true);
        auto* cell = dynamic_cast<CTTText*>(cellInRow(table, row, tag));
        ASSERT_NE(cell, nullptr) << tag;
        // A click on the cell makes its row the edited one.
        CPoint at = table->frameToLocal(centreOf(cell));
        table->onMouseDown(at, kLButton);
        table->onMouseUp(at, kLButton);
        settle();
        const CRect box = cell->getViewSize();
        const CPoint inside(box.left + 2, box.top + 2);
        for (int n = 0; n < notches; ++n) {
            cell->onWheel(inside, 1.0f, 0);
            wheelClockNow += 10;
            settle();
        }
        if (!quietAfter) return;
        wheelClockNow += 1000;
        CControl::endQuietWheelGesture();
        settle();
    }
    PrimeTable* macroPrimes()
    {
        return find<PrimeTable>([](PrimeTable& t) { return t.getTag() == kGUIMacroPrimeTable; });
    }
    MacroStepList* stepList(bool discrete = false)
    {
        return find<MacroStepList>([discrete](MacroStepList& l) { return l.isDiscrete() == discrete; });
    }
};

struct Gesture {
    const char* name;
    // Every selected row moves with the one under the pointer (else only
    // that one, the first value).
    bool movesSelectedRows;
    std::function<void(GestureUndo&)> prepare;
    std::function<std::vector<double>(GestureUndo&)> values;
    std::function<void(GestureUndo&)> run;
    // What else holds after the gesture (none to check by default).
    std::function<void(GestureUndo&)> after = {};
};

// A drag of a macro's whole-number setting down from the value (0..1) it
// is set to, by pixels a move, through several of its values.
Gesture settingDrag(const char* name, int type, int tag, float from, int pixels = 200)
{
    return {name, false,
            [type, tag, from](GestureUndo& t) {
                t.addMacro(type);
                t.showPage(1);
                t.control(kGUIMacroList, 0);
                t.control(tag, from);
            },
            [tag](GestureUndo& t) { return std::vector<double>{t.globalMacro(0).getParam(tag)}; },
            [tag, pixels](GestureUndo& t) { t.fieldDrag(tag, CPoint(0, pixels)); }};
}

// Text typed into a macro's setting field (tag) and confirmed with Return,
// after an undone edit of the same setting: the value of valueTag (a ratio
// setting, or a whole-number one) moves, and the redo list is cleared.
Gesture typedSetting(const char* name, int type, int tag, const char* text, int valueTag)
{
    const auto value = [valueTag](GestureUndo& t) {
        Macro& m = t.globalMacro(0);
        const Ratio* r = m.ratioParamPtr(valueTag);
        return std::vector<double>{r ? r->value() : m.getParam(valueTag)};
    };
    return {name, false,
            [type, valueTag](GestureUndo& t) {
                t.addMacro(type);
                t.showPage(1);
                t.control(kGUIMacroList, 0);
                if (t.globalMacro(0).ratioParamPtr(valueTag))
                    t.apply(std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, valueTag, 3, 2));
                else
                    t.apply(std::make_unique<MacroParamEDLEntry>(-1, 0, valueTag, 3));
                t.apply(std::make_unique<EDLEntry>(kEDLUndo, false));
                ASSERT_TRUE(t.plug->canRedo());
            },
            value,
            [tag, text](GestureUndo& t) {
                CTTText* field = t.field(tag);
                ASSERT_NE(field, nullptr) << tag;
                typeInto(*field, text);
                t.settle();
            },
            [](GestureUndo& t) { EXPECT_FALSE(t.plug->canRedo()) << "a typed setting is a new edit"; }};
}

// A period typed into the scale information (PERIOD as a ratio, or its
// size in cents), on a scale of its own or on one the first creator made:
// the period moves, and what the creator made of it with it.
Gesture typedPeriod(const char* name, int tag, const char* text, bool creatorMade)
{
    return {name, false,
            [creatorMade](GestureUndo& t) {
                if (creatorMade) {
                    t.apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, 0));
                    t.apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
                    ScaleHandle& scale = t.plug->activeScale();
                    ASSERT_TRUE(scale->scaleCache);
                }
                t.showPage(0);
            },
            [](GestureUndo& t) {
                ScaleHandle& scale = t.plug->activeScale();
                std::lock_guard<Scale> lock(*scale);
                return std::vector<double>{scale->definition.period.value(), scale->stepIndexRatio(1).value(),
                                           double(scale->definition.octsize)};
            },
            [tag, text](GestureUndo& t) {
                CTTText* field = t.field(tag);
                ASSERT_NE(field, nullptr) << tag;
                typeInto(*field, text);
                t.settle();
            }};
}

}  // namespace

TEST_F(GestureUndo, EveryGestureIsOneUndoStepThatRestoresAllItMoved)
{
    const auto steps = [](GestureUndo& t) { return t.tableSteps(); };
    const auto refFreq = [](GestureUndo& t) { return std::vector<double>{t.refFreq()}; };
    const Gesture gestures[] = {
        {"table cell drag", true,
         [](GestureUndo& t) {
             t.showPage(0);
             t.selectTableSteps();
         },
         steps, [](GestureUndo& t) { t.cellDrag(t.find<TuningTable>(), 2, kStep2CentsCell, CPoint(0, -10), false); }},
        {"tonic FREQ drag", false, [](GestureUndo& t) { t.showPage(0); }, refFreq,
         [](GestureUndo& t) { t.cellDrag(t.find<TuningTable>(), 0, kFreqTagBase, CPoint(0, -10), false); }},
        {"scale-info REF FREQ drag (570)", false, [](GestureUndo& t) { t.showPage(0); }, refFreq,
         [](GestureUndo& t) { t.fieldDrag(kRefFreq, CPoint(0, -10)); }},
        {"line-graph marker drag", true,
         [](GestureUndo& t) {
             t.showPage(2, 0);
             t.selectTableSteps();
         },
         steps, [](GestureUndo& t) { t.markerDrag(t.findExactly<LineGraph>(), 2); }},
        {"circle-graph marker drag", true,
         [](GestureUndo& t) {
             t.showPage(2, 1);
             t.selectTableSteps();
         },
         steps, [](GestureUndo& t) { t.circleDrag(t.find<CircleGraph>(), 2); }},
        {"tuning-line marker drag", true,
         [](GestureUndo& t) {
             t.showPage(0);
             t.selectTableSteps();
         },
         steps, [](GestureUndo& t) { t.markerDrag(t.findExactly<TuningLine>(), 2); }},
        {"prime exponent drag", true,
         [](GestureUndo& t) {
             t.addMacro(kMacroTypeSnapToRatio);
             t.showPage(1);
             t.control(kGUIMacroList, 0);
             PrimeTable* table = t.macroPrimes();
             ASSERT_NE(table, nullptr);
             table->selectOnly(1);
             table->setRowSelected(2, true);
         },
         [](GestureUndo& t) {
             const PrimeSettings& p = t.globalMacro(0).primeSettings.get();
             return std::vector<double>{double(p[1].minExponent), double(p[2].minExponent)};
         },
         [](GestureUndo& t) { t.cellDrag(t.macroPrimes(), 1, kMacroSnapPrimeTableMinExp, CPoint(0, -10)); }},
        {"macro step wheel", false,
         [](GestureUndo& t) {
             t.addMacro(kMacroTypeBend);
             t.apply(bendGroupRecord(-1, 0, 2, 0));
             t.apply(bendGroupRecord(-1, 0, 3, 1));
             t.showPage(1);
             t.control(kGUIMacroList, 0);
             MacroStepList* list = t.stepList();
             ASSERT_NE(list, nullptr);
             list->selectOnly(0);
             list->setRowSelected(1, true);
         },
         [](GestureUndo& t) {
             const Macro& m = t.globalMacro(0);
             return std::vector<double>{m.stepMods[0].amount.value(), m.stepMods[1].amount.value()};
         },
         [](GestureUndo& t) { t.wheel(t.stepList(), 0, kMacroStepListAmt, 4); }},
        {"macro discrete value wheel", false,
         [](GestureUndo& t) {
             t.addMacro(kMacroTypeSwitch);
             auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
             auto discrete = std::make_unique<DiscreteStepMod>();
             discrete->step = 3;
             discrete->values.fill(Ratio{6, 5});
             insert->discreteRatioMods.push_back(std::move(discrete));
             t.apply(std::move(insert));
             t.showPage(1);
             t.control(kGUIMacroList, 0);
         },
         [](GestureUndo& t) { return std::vector<double>{t.globalMacro(0).discreteStepMods[0].values[0].value()}; },
         [](GestureUndo& t) { t.wheel(t.stepList(true), 0, kMacroDiscreteListVal, 4); }},
        {"macro row drag with two selected", true,
         [](GestureUndo& t) {
             t.addMacro(kMacroTypeBend);
             t.addMacro(kMacroTypeBend);
             t.showPage(1);
             MacroList* list = t.find<MacroList>();
             ASSERT_NE(list, nullptr);
             list->selectOnly(0);
             list->setRowSelected(1, true);
             ASSERT_EQ(list->selectedMacros(), (std::vector<int>{0, 1}));
         },
         [](GestureUndo& t) {
             return std::vector<double>{t.plug->getParameter(8), t.plug->getParameter(9)};
         },
         [](GestureUndo& t) { t.cellDrag(t.find<MacroList>(), 0, 8, CPoint(10, -10)); },
         // The drag through the list keeps both rows selected.
         [](GestureUndo& t) { EXPECT_EQ(t.find<MacroList>()->selectedMacros(), (std::vector<int>{0, 1})); }},
        // Text typed into a ratio cell, not yet confirmed, when the wheel
        // turns over the table: the text is applied and the table scrolls.
        {"typed ratio then a wheel over the table", false, [](GestureUndo& t) { t.showPage(0); },
         [](GestureUndo& t) { return std::vector<double>{t.stepRatio(1)}; },
         [](GestureUndo& t) {
             auto* table = t.find<TuningTable>();
             ASSERT_NE(table, nullptr);
             // Four rows shown, so the table has rows to scroll to.
             CRect small = table->getViewSize();
             small.bottom = small.top + 4 * TuningTable::kRowHeight + 4;
             table->setViewSize(small);
             table->setMouseableArea(small);
             table->rebuild(false, true);
             CRecordingContext context;
             table->drawRect(&context, table->getViewSize());
             auto* cell = dynamic_cast<CTTText*>(cellInRow(table, 2, kRatioTagBase + 2));
             ASSERT_NE(cell, nullptr);
             ASSERT_TRUE(cell->openTextEntry());
             for (const char* c = "3/2"; *c; ++c) {
                 VstKeyCode key{*c, 0, 0};
                 cell->onKeyDown(key);
             }
             const CRect box = table->getViewSize();
             EXPECT_TRUE(table->onWheel(CPoint(box.left + 20, box.top + 20), -1.0f, 0));
             EXPECT_FALSE(cell->isTextEntryOpen());
             t.settle();
             table->drawRect(&context, table->getViewSize());
             EXPECT_GT(table->getScrollY(), 0.0f) << "the table scrolls";
         },
         [](GestureUndo& t) { EXPECT_EQ(t.stepRatio(1), 1.5); }},
        // A plain notch reports under the free tag (568); the gesture ends
        // under it too, so none stays open, and its notches are one step.
        {"MAP SIZE wheel notches", false, [](GestureUndo& t) { t.showPage(0); },
         [](GestureUndo& t) {
             ScaleHandle& scale = t.plug->activeScale();
             std::lock_guard<Scale> lock(*scale);
             return std::vector<double>{double(scale->definition.mapsize)};
         },
         [](GestureUndo& t) {
             CTTText* field = t.field(kMapSize);
             ASSERT_NE(field, nullptr);
             for (int notch = 0; notch < 2; ++notch) {
                 field->onWheel(CPoint(field->getViewSize().left + 2, field->getViewSize().top + 2), 1.0f, 0);
                 wheelClockNow += 10;
                 t.settle();
             }
             wheelClockNow += 1000;
             CControl::endQuietWheelGesture();
             t.settle();
         },
         [](GestureUndo& t) { EXPECT_FALSE(controlAreaOf(t.editor())->gestures().editing()); }},
        settingDrag("adjuster pickup drag", kMacroTypePriorityAdjuster, kMacroPAdjPickup, 0.5f),
        settingDrag("random mode drag", kMacroTypeRandomise, kMacroRandomMode, 1.0f),
        settingDrag("transpose type drag", kMacroTypeTranspose, kMacroTransposeType, 1.0f, 220),
        typedPeriod("typed PERIOD (571)", kScaleInfoPeriod, "3/1", false),
        typedPeriod("typed PERIOD in cents (572)", kScaleInfoPeriodLog, "1901.955", false),
        typedPeriod("typed PERIOD of a creator's scale (571)", kScaleInfoPeriod, "3/1", true),
        typedSetting("typed reference range (655)", kMacroTypeRefFreqBend, 655, "7/5", 655),
        typedSetting("typed range in hertz up (656)", kMacroTypeRefFreqBend, 656, "123", 655),
        typedSetting("typed range in hertz down (657)", kMacroTypeRefFreqBend, 657, "77", 655),
        typedSetting("typed reference step (658)", kMacroTypeRefFreqStep, 658, "11/10", 658),
        typedSetting("typed adjuster range (661)", kMacroTypePriorityAdjuster, 661, "13/11", 661),
        typedSetting("typed morph shift (667)", kMacroTypeScaleMorph, 667, "17/16", 667),
        typedSetting("typed random range (670)", kMacroTypeRandomise, 670, "19/17", 670),
        typedSetting("typed expand range (683)", kMacroTypeExpandContract, 683, "23/19", 683),
        typedSetting("typed collapse range (684)", kMacroTypeExpandContract, 684, "29/23", 684),
        typedSetting("typed snap prime limit (686)", kMacroTypeSnapToRatio, 686, "13", 686),
        typedSetting("typed snap error (687)", kMacroTypeSnapToRatio, 687, "81/80", 687),
        typedSetting("typed Tenney height (688)", kMacroTypeSnapToRatio, 688, "37", 688),
        typedSetting("typed compound limit (689)", kMacroTypeSnapToRatio, 689, "7", 689),
        typedSetting("typed adjuster priority (659)", kMacroTypePriorityAdjuster, 659, "2", 659),
        typedSetting("typed adjuster number (660)", kMacroTypePriorityAdjuster, 660, "9", 660),
        typedSetting("typed random mode (673)", kMacroTypeRandomise, 673, "1", 673),
        typedSetting("typed adjuster pickup (663)", kMacroTypePriorityAdjuster, 663, "1", 663),
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Each gesture on a fresh editor and engine.
        TearDown();
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        SetUp();
        g.prepare(*this);
        settle();
        const std::vector<double> before = g.values(*this);
        const size_t history = plug->undoHistory.size();
        g.run(*this);
        if (g.after) g.after(*this);
        const std::vector<double> after = g.values(*this);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < (g.movesSelectedRows ? before.size() : 1); ++i)
            EXPECT_NE(after[i], before[i]) << "value " << i << " moved";
        EXPECT_TRUE(plug->canUndo());
        post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
        settle();
        EXPECT_EQ(g.values(*this), before) << "one undo restores everything";
        EXPECT_EQ(plug->undoHistory.size(), history) << "the gesture left exactly one step";
    }
}

namespace {

// The host's edit gestures, in order: parameter and begin (true) or end.
std::mutex hostEditsMutex;
std::vector<std::pair<int32_t, bool>> hostEdits;

intptr_t editRecordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    std::lock_guard<std::mutex> lock(hostEditsMutex);
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        hostEdits.emplace_back(index, opcode == audioMasterBeginEdit);
    return 0;
}

}  // namespace

// Wheel notches over a macro's value while a drag of the same value runs,
// whichever of the two ends first: one host gesture, begun by the drag and
// ended by the last of them, one closed parameter undo group, and one undo
// takes back the drag and the notches.
TEST_F(GestureUndo, WheelNotchesDuringADragOfTheSameMacroValueAreOneGesture)
{
    constexpr int kFirstMacro = 8;
    const auto hostEditsNow = [] {
        std::lock_guard<std::mutex> lock(hostEditsMutex);
        return hostEdits;
    };
    const std::vector<std::pair<int32_t, bool>> begun{{kFirstMacro, true}};
    for (bool wheelEndsFirst : {true, false}) {
        SCOPED_TRACE(wheelEndsFirst ? "the wheel run ends during the drag" : "the wheel run ends after the release");
        TearDown();
        plug = std::make_unique<Plug>(&editRecordingHost, &makeMasterEditor);
        SetUp();
        addMacro(kMacroTypeBend);
        showPage(1);
        control(kGUIMacroList, 0);
        auto* list = find<MacroList>();
        ASSERT_NE(list, nullptr);
        list->rebuild(true, true);
        CControl* fader = cellInRow(list, 0, kFirstMacro);
        ASSERT_NE(fader, nullptr);
        const float before = plug->getParameter(kFirstMacro);
        const size_t history = plug->undoHistory.size();
        {
            std::lock_guard<std::mutex> lock(hostEditsMutex);
            hostEdits.clear();
        }
        const auto quietPause = [this] {
            wheelClockNow += 1000;
            CControl::endQuietWheelGesture();
            settle();
        };

        CPoint at = fader->frameToLocal(centreOf(fader));
        ASSERT_EQ(fader->onMouseDown(at, kLButton), kMouseEventHandled);
        at.x += 10;
        fader->onMouseMoved(at, kLButton);
        settle();
        const CRect box = fader->getViewSize();
        for (int notch = 0; notch < 2; ++notch) {
            fader->onWheel(CPoint(box.left + 2, box.top + 2), 1.0f, 0);
            wheelClockNow += 10;
            settle();
        }
        if (wheelEndsFirst) {
            quietPause();
            EXPECT_EQ(hostEditsNow(), begun) << "the drag goes on";
        }
        at.x += 10;
        fader->onMouseMoved(at, kLButton);
        settle();
        fader->onMouseUp(at, kLButton);
        settle();
        if (!wheelEndsFirst) {
            EXPECT_EQ(hostEditsNow(), begun) << "the wheel run goes on";
            quietPause();
        }
        EXPECT_EQ(hostEditsNow(), (std::vector<std::pair<int32_t, bool>>{{kFirstMacro, true}, {kFirstMacro, false}}));
        const std::vector<UndoEntry> entries = plug->undoEntries();
        const auto markers = [&entries](int64_t index) {
            return std::count_if(entries.begin(), entries.end(), [index](const UndoEntry& e) { return e.index == index; });
        };
        EXPECT_EQ(markers(kUndoGroupBegin), 1);
        EXPECT_EQ(markers(kUndoGroupEnd), 1);
        EXPECT_NE(plug->getParameter(kFirstMacro), before);
        post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
        settle();
        EXPECT_EQ(plug->getParameter(kFirstMacro), before) << "one undo restores the value";
        EXPECT_EQ(plug->undoHistory.size(), history) << "the gesture left exactly one step";
    }
}

// A drag begun while the wheel gesture of another control still runs (its
// quiet pause not yet over) is a gesture of its own: two undo steps, and the
// first undo takes back only the drag.
TEST_F(GestureUndo, ADragRightAfterAWheelRunIsAStepOfItsOwn)
{
    showPage(0);
    const double step = stepRatio(1), freq = refFreq();
    wheel(find<TuningTable>(), 2, kStep2CentsCell, 3, false);
    const double wheeled = stepRatio(1);
    ASSERT_NE(wheeled, step);
    fieldDrag(kRefFreq, CPoint(0, -10));
    ASSERT_NE(refFreq(), freq);
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    settle();
    EXPECT_EQ(refFreq(), freq);
    EXPECT_EQ(stepRatio(1), wheeled) << "the wheel run stays";
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    settle();
    EXPECT_EQ(stepRatio(1), step);
}

// A right press on STEPS while a left press drags it, both released, through
// the editor's frame: every gesture begun has ended and no edit group stays
// open (pointer help, host gestures and the graphs wait for none).
TEST_F(GestureUndo, ALeftAndARightPressOnStepsLeaveNoGestureOpen)
{
    showPage(0);
    CTTText* steps = field(kSteps);
    ASSERT_NE(steps, nullptr);
    CFrame* frame = editor().getFrame();
    CPoint at = centreOf(steps);
    frame->onMouseDown(at, kLButton);
    CPoint up = at;
    up.offset(0, -4);
    frame->onMouseMoved(up, kLButton);
    settle();
    frame->onMouseDown(up, kRButton);
    settle();
    frame->onMouseUp(up, kLButton);
    frame->onMouseUp(up, kRButton);
    settle();
    EXPECT_FALSE(editor().isGestureActive());
    EXPECT_FALSE(plug->editGroupOpen.load());
}

// A marker dragged with harmonics as the snap source, its own harmonics and
// those of the step below shown: it lands on a harmonic of the step below,
// never on one of its own.
TEST_F(GestureUndo, ADraggedMarkerSnapsToHarmonicsOfOtherStepsOnly)
{
    showPage(2, 0);
    editor().snapSource = int(SnapSource::harmonics);
    editor().alwaysSnap = true;
    for (int tableStep : {1, 2}) apply(std::make_unique<HarmonicStepEDLEntry>(0, tableStep, true));
    settle();
    ControlArea* control = controlAreaOf(editor());
    ASSERT_NE(control, nullptr);
    const std::vector<HarmonicRecord> shown = control->harmonics().records();
    const auto landedOn = [&](int tableStep) {
        for (const HarmonicRecord& h : shown)
            if (h.step == tableStep && std::fabs(h.num / h.den - stepRatio(1)) < 1e-9) return true;
        return false;
    };
    ASSERT_TRUE(landedOn(2)) << "the dragged step is its own first harmonic";
    markerDrag(findExactly<LineGraph>(), 2);
    EXPECT_TRUE(landedOn(1)) << stepRatio(1);
    EXPECT_FALSE(landedOn(2)) << stepRatio(1);
}

// A cents cell dragged pixel by pixel lands on whole steps of its resolution
// from where it began: 200.00 cents 20 pixels up is 320.00.
TEST_F(GestureUndo, ACentsDragOfManySmallMovesLandsOnWholeSteps)
{
    showPage(0);
    auto* table = find<TuningTable>();
    ASSERT_NE(table, nullptr);
    table->rebuild(true, true);
    CControl* cell = cellInRow(table, 2, kStep2CentsCell);
    ASSERT_NE(cell, nullptr);
    ASSERT_NEAR(1200.0 * std::log2(stepRatio(1)), 200.0, 1e-9);
    CPoint at = cell->frameToLocal(centreOf(cell));
    ASSERT_EQ(cell->onMouseDown(at, kLButton), kMouseEventHandled);
    for (int pixel = 1; pixel <= 20; ++pixel) {
        at.y -= 1;
        cell->onMouseMoved(at, kLButton);
    }
    cell->onMouseUp(at, kLButton);
    settle();
    EXPECT_NEAR(1200.0 * std::log2(stepRatio(1)), 320.0, 0.001);
}

// Another scale made active while a cents cell is dragged: the drag goes on
// from the new scale's own steps, and the selected row moves with the
// dragged one by the same amount, never to the old scale's ratios.
TEST_F(GestureUndo, AScaleSwitchMidDragMovesTheNewScaleFromItsOwnSteps)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    apply(std::move(insert));
    apply(std::make_unique<RatioEDLEntry>(1, 6.0, 5.0, true, 1));
    apply(std::make_unique<RatioEDLEntry>(1, 7.0, 5.0, true, 2));
    apply(std::make_unique<ScaleEDLEntry>(0, 0, false));
    ASSERT_EQ(plug->activeIndex.load(), 0);
    showPage(0);
    selectTableSteps();
    auto* table = find<TuningTable>();
    table->rebuild(true, true);
    CControl* cell = cellInRow(table, 2, kStep2CentsCell);
    ASSERT_NE(cell, nullptr);
    CPoint at = cell->frameToLocal(centreOf(cell));
    ASSERT_EQ(cell->onMouseDown(at, kLButton), kMouseEventHandled);
    CPoint to = at;
    to.y -= 10;
    cell->onMouseMoved(to, kLButton);
    settle();

    apply(std::make_unique<ScaleEDLEntry>(1, 0, false));
    settle();
    ASSERT_EQ(plug->activeIndex.load(), 1);
    const double dragged = stepRatio(1), along = stepRatio(2);
    EXPECT_EQ(along, 7.0 / 5.0);
    to.y -= 10;
    cell->onMouseMoved(to, kLButton);
    settle();
    cell->onMouseUp(to, kLButton);
    settle();
    // Cents cells move the selected rows by the same number of cents.
    EXPECT_NE(stepRatio(1), dragged);
    EXPECT_NEAR(std::log2(stepRatio(2) / along), std::log2(stepRatio(1) / dragged), 1e-6);
}

// Text a creator's field or a macro's prime-table cell refuses, and a
// creator value typed as it is, leave the field on the model's value: the
// next wheel notch moves one step on from there, not from the field's lowest
// value (0, or the lowest exponent).
TEST_F(GestureUndo, RefusedTextLeavesTheFieldOnTheModelsValue)
{
    constexpr int kDivisions = kCreatorValueTags;  // the first creator's first parameter
    const auto divisions = [this] {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return double(scale->definition.octsize);
    };
    const auto creatorScale = [this] {
        apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, 0));
        apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
        showPage(0);
        return field(kDivisions);
    };
    const auto primeCell = [this]() -> CTTText* {
        addMacro(kMacroTypeSnapToRatio);
        showPage(1);
        control(kGUIMacroList, 0);
        PrimeTable* table = macroPrimes();
        if (!table) return nullptr;
        table->rebuild(true, true);
        auto* cell = dynamic_cast<CTTText*>(cellInRow(table, 1, kMacroSnapPrimeTableMinExp));
        if (!cell) return nullptr;
        // A click makes the cell's row the edited one.
        CPoint at = table->frameToLocal(centreOf(cell));
        table->onMouseDown(at, kLButton);
        table->onMouseUp(at, kLButton);
        typeInto(*cell, "-1");
        settle();
        return cell;
    };
    const struct {
        const char* name;
        std::function<CTTText*()> prepare;
        std::function<double()> value;
        const char* text;
        double step;
    } cases[] = {
        {"DIVISIONS refused", creatorScale, divisions, "3abc", 1},
        {"DIVISIONS typed as it is", creatorScale, divisions, "12", 1},
        // A notch: a hundredth of the cell's 4096 exponents.
        {"prime MIN refused", primeCell,
         [this] { return double(globalMacro(0).primeSettings[1].minExponent); }, "x", 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        SetUp();
        CTTText* text = c.prepare();
        ASSERT_NE(text, nullptr);
        settle();
        const double before = c.value();
        typeInto(*text, c.text);
        settle();
        EXPECT_EQ(c.value(), before) << "unchanged";
        const CRect box = text->getViewSize();
        text->onWheel(CPoint(box.left + 2, box.top + 2), 1.0f, 0);
        wheelClockNow += 1000;
        CControl::endQuietWheelGesture();
        settle();
        EXPECT_NEAR(std::fabs(c.value() - before), c.step, 0.5) << "one step on from " << before;
    }
}

// The active scale made a creator's under a held drag of a field the creator
// then owns (a tuning-table cell, STEPS): the field is disabled during the
// drag, and the drag ends with its gesture; the release leaves no gesture
// and no undo group open.
TEST_F(GestureUndo, AFieldDisabledDuringItsDragLeavesNoGestureOpen)
{
    struct Case {
        const char* name;
        // The field dragged, and the view the frame hands the press to.
        std::function<std::pair<CTTText*, CView*>(GestureUndo&)> target;
    } cases[] = {
        {"tuning-table cell",
         [](GestureUndo& t) -> std::pair<CTTText*, CView*> {
             auto* table = t.find<TuningTable>();
             if (!table) return {};
             table->rebuild(true, true);
             return {dynamic_cast<CTTText*>(cellInRow(table, 2, kStep2CentsCell)), table};
         }},
        {"STEPS", [](GestureUndo& t) -> std::pair<CTTText*, CView*> { return {t.field(kSteps), t.field(kSteps)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        SetUp();
        showPage(0);
        auto [field, view] = c.target(*this);
        ASSERT_NE(field, nullptr);
        CPoint at = view->frameToLocal(centreOf(field));
        ASSERT_NE(view->onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        at.offset(0, -10);
        view->onMouseMoved(at, kLButton);
        settle();
        ASSERT_TRUE(field->isDragging());
        apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, 0));
        apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
        settle();
        at.offset(0, -10);
        view->onMouseMoved(at, kLButton);
        settle();
        EXPECT_TRUE(field->isDisabled());
        EXPECT_FALSE(field->isDragging());
        view->onMouseUp(at, kLButton);
        settle();
        EXPECT_FALSE(controlAreaOf(editor())->gestures().editing());
        EXPECT_TRUE(controlAreaOf(editor())->gestures().openGestures().empty());
    }
}

// An editor closed while a drag or a wheel run is held leaves no gesture,
// edit group or host gesture open: the next edits are undo steps of their
// own again.
TEST_F(GestureUndo, AnEditorClosedDuringAGestureLeavesNoneOpen)
{
    const std::pair<const char*, std::function<void(GestureUndo&)>> gestures[] = {
        {"STEPS drag",
         [](GestureUndo& t) {
             CFrame* frame = t.editor().getFrame();
             CPoint at = centreOf(t.field(kSteps));
             ASSERT_EQ(frame->onMouseDown(at, kLButton), kMouseEventHandled);
             at.offset(0, -10);
             frame->onMouseMoved(at, kLButton);
         }},
        {"marker drag on the line graph",
         [](GestureUndo& t) {
             LineGraph* line = t.findExactly<LineGraph>();
             ASSERT_NE(line, nullptr);
             line->rebuildNow();
             for (const StepMarker& m : line->stepMarkerList())
                 if (m.step == 2) {
                     const CRect box = line->getViewSize();
                     const float middle = (LineGraph::kBandB + LineGraph::kBandC) / 2;
                     CPoint at = line->localToFrame(CPoint(box.left + m.x, box.top + middle));
                     CFrame* frame = t.editor().getFrame();
                     ASSERT_EQ(frame->onMouseDown(at, kLButton), kMouseEventHandled);
                     at.offset(8, 0);
                     frame->onMouseMoved(at, kLButton);
                     return;
                 }
             FAIL() << "no marker of step 2";
         }},
        {"STEPS wheel",
         [](GestureUndo& t) {
             CTTText* steps = t.field(kSteps);
             const CRect box = steps->getViewSize();
             steps->onWheel(CPoint(box.left + 2, box.top + 2), 1.0f, 0);
         }},
    };
    for (const auto& [name, begin] : gestures) {
        SCOPED_TRACE(name);
        showPage(std::string_view(name).starts_with("marker") ? 2 : 0);
        begin(*this);
        settle();
        ASSERT_TRUE(plug->editGroupOpen.load());
        editor().close();
        waitForWorker(*plug);
        EXPECT_FALSE(plug->editGroupOpen.load());
        EXPECT_FALSE(controlAreaOf(editor())->gestures().editing());
        ASSERT_TRUE(editor().open(&window));
    }
}

// A drag of a macro step's value whose release an alert takes ends its
// undo group with the press: a later press on the list closes no group it
// did not open (a wheel run on the value, still going, stays one group).
TEST_F(GestureUndo, AStepValueDragWhoseReleaseAnAlertTakesEndsItsGroupThere)
{
    addMacro(kMacroTypeBend);
    apply(bendGroupRecord(-1, 0, 2, 0));
    showPage(1);
    control(kGUIMacroList, 0);
    MacroStepList* list = stepList();
    ASSERT_NE(list, nullptr);
    list->rebuild(true, true);
    CControl* cell = cellInRow(list, 0, kMacroStepListAmt);
    ASSERT_NE(cell, nullptr);
    CFrame* frame = editor().getFrame();
    CPoint at = centreOf(cell);
    ASSERT_EQ(frame->onMouseDown(at, kLButton), kMouseEventHandled);
    at.offset(0, -10);
    frame->onMouseMoved(at, kLButton);
    settle();
    ASSERT_TRUE(plug->editGroupOpen.load());
    showAlertInFrame(frame, "Alert", "raised during the drag");
    static_cast<AlertOverlay*>(frame->getModalView())->acknowledge();
    settle();
    EXPECT_FALSE(plug->editGroupOpen.load());
    EXPECT_FALSE(editor().isGestureActive());
    // A wheel run on the value, then a press on the list below its rows.
    const CRect box = cell->getViewSize();
    cell->onWheel(CPoint(box.left + 2, box.top + 2), 1.0f, 0);
    settle();
    ASSERT_TRUE(plug->editGroupOpen.load());
    const CRect shown = list->frameRect();
    CPoint below(shown.left + shown.width() / 3, shown.bottom - 20);
    ASSERT_EQ(list->getCellViewAt(below), nullptr);
    frame->onMouseDown(below, kLButton);
    frame->onMouseUp(below, kLButton);
    settle();
    EXPECT_TRUE(plug->editGroupOpen.load()) << "the wheel run goes on";
    wheelClockNow += 1000;
    CControl::endQuietWheelGesture();
    settle();
    EXPECT_FALSE(plug->editGroupOpen.load());
}
