// Caliper drags from either end and the middle, the dB law, and what the
// control blocks hold for each kind.

#include "WidgetFixtures.h"

#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Calipers/CaliperWidgets.h"
#include "Libraries/UI/Widgets/Calipers/CaliperSlider.h"
#include "Libraries/UI/Widgets/Calipers/ControlBlocks.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Meters/MeterLaws.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

constexpr float kMinDb = -60, kMaxDb = 18;

// The value a handle position gives: gain 8 p^5.6 in dB over the range.
float valueOfPosition(float p) { return float((20 * std::log10(8 * std::pow(p, 5.6)) - kMinDb) / (kMaxDb - kMinDb)); }

struct CaliperTest : testing::Test {
    HeadlessFrame frame;
    ReportLog log;
    // 228 high: a travel of 200 pixels.
    CaliperSlider* slider =
        new CaliperSlider(CRect(0, 0, 66, 228), &log, 3, nullptr, nullptr, kMinDb, kMaxDb, false, "Gain", -1, 66, false);
    CaliperTest() { frame.frame->addView(slider); }
};

TEST_F(CaliperTest, TheLabelIsUpperCasedAndTheValueTextFollowsTheHandle)
{
    EXPECT_EQ(slider->getLabel(), "GAIN");
    slider->setValue(1);
    EXPECT_NEAR(slider->getValue(), 1, 2e-3);  // the handle at the top (+18 dB is a gain just under 8)
    EXPECT_EQ(slider->getLabelRect(), CRect(0, 0, 44, 13));
    EXPECT_EQ(slider->getValueText()->getViewSize(), CRect(0, 16, 44, 36));
    slider->setValue(0.5f);
    const float p = slider->getValue();
    EXPECT_NEAR(valueOfPosition(p), 0.5f, 1e-4);
    EXPECT_EQ(slider->getLabelRect().top, CCoord(int((1 - p) * 200)));
}

TEST_F(CaliperTest, DragsFromEitherEndAndTheMiddle)
{
    const struct {
        float start;
        CCoord up;  // pixels moved upwards
        float expected;
    } cases[] = {
        {1, 30, 1},   // the top end holds
        {1, -100, -1},
        {0, -30, 0},  // the bottom end holds
        {0, 250, 1},
        {0.5f, 0, 0.5f},
        {0.5f, 20, -1},  // -1: computed from the start position
        {0.5f, -20, -1},
    };
    for (auto c : cases) {
        slider->setValue(c.start);
        const float startPosition = slider->getValue();
        if (c.expected < 0) c.expected = valueOfPosition(startPosition + float(c.up) / 200);
        // Inside the frame, so that the pointer is not brought back.
        const CCoord pressY = c.up > 0 ? 280 : 10;
        CPoint press{20, pressY};
        ASSERT_EQ(slider->onMouseDown(press, kLButton), kMouseEventHandled);
        CPoint to{20, pressY - c.up};
        slider->onMouseMoved(to, kLButton);
        EXPECT_NEAR(slider->getValue(), c.expected, 1e-4) << c.start << " " << c.up;
        slider->onMouseUp(to, 0);
    }
}

// Another curve keeps the parameter value and moves the handle to the
// value's place on that curve; the way back puts it where it was.
TEST_F(CaliperTest, ACurveChangeKeepsTheValueAndMovesTheHandle)
{
    slider->setValue(0.5f);
    const float powerPosition = slider->getValue();
    const double gain = std::pow(10.0, (kMinDb + 0.5 * (kMaxDb - kMinDb)) / 20);
    const struct {
        int curve;
        float position;
    } cases[] = {{1, float(1 - meterValueToPixel(gain, 1, 5.6, 1))}, {0, powerPosition}};
    ASSERT_GT(std::abs(cases[0].position - powerPosition), 0.01f);
    for (const auto& c : cases) {
        slider->setCurveType(c.curve);
        EXPECT_NEAR(slider->getValue(), c.position, 1e-4) << c.curve;
        EXPECT_NEAR(slider->getValueText()->getValue(), 0.5f, 1e-4) << c.curve;
        EXPECT_EQ(slider->getLabelRect().top, CCoord(int((1 - slider->getValue()) * 200))) << c.curve;
        EXPECT_TRUE(slider->isDirty()) << c.curve;
    }
}

// A drag reports at each move until the slider has been drawn; after that a
// move that changes nothing reports nothing.
TEST_F(CaliperTest, ADragReportsWhatIsNotYetDrawn)
{
    slider->setValue(0.5f);
    CPoint press{20, 100};
    ASSERT_EQ(slider->onMouseDown(press, kLButton), kMouseEventHandled);
    CPoint to{20, 80};
    slider->onMouseMoved(to, kLButton);
    const size_t moved = log.reports.size();
    slider->onMouseMoved(to, kLButton);  // the same value, not drawn yet
    EXPECT_EQ(log.reports.size(), moved + 1);
    CRecordingContext context;
    slider->draw(&context);
    slider->onMouseMoved(to, kLButton);
    EXPECT_EQ(log.reports.size(), moved + 1);
    slider->onMouseUp(to, 0);
}

// A wheel notch steps from the parameter value shown: at either end it opens
// no gesture; elsewhere the label moves at once, and a second notch before
// the host's value comes back steps on from the first.
TEST_F(CaliperTest, AWheelNotchStepsFromTheShownValueAndTheLabelFollows)
{
    for (const float end : {0.0f, 1.0f}) {
        slider->setValue(end);
        EXPECT_TRUE(slider->onWheel(CPoint{20, 100}, end == 0 ? -1.0f : 1.0f, 0));
        EXPECT_EQ(log.begins, 0) << end;
        EXPECT_TRUE(log.reports.empty()) << end;
    }
    slider->setValue(0.5f);
    const CCoord top = slider->getLabelRect().top;
    slider->onWheel(CPoint{20, 100}, 1.0f, 0);
    ASSERT_EQ(log.reports.size(), 1u);
    const float first = log.reports.back().second;
    EXPECT_GT(first, 0.5f);
    EXPECT_NEAR(slider->getLabelRect().top, top - 20, 1);  // a tenth of the travel up
    slider->onWheel(CPoint{20, 100}, 1.0f, 0);
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_GT(log.reports.back().second, first);
    slider->finishWheelGesture();  // while the log still listens
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.ends, 1);
}

// After a wheel notch or a drag whose value has not come back from the
// host yet, the kit value is the parameter value, not the handle's place: a
// new drag, and a drag brought back from the frame's edge, still move the
// handle by the pointer's distance alone.
TEST_F(CaliperTest, ADragMovesTheHandleFromWhereItIsDrawn)
{
    const struct {
        const char* name;
        std::function<void(CaliperSlider&)> before;
    } cases[] = {
        {"a wheel notch", [](CaliperSlider& s) { s.onWheel(CPoint{20, 100}, 1.0f, 0); }},
        {"a drag", [](CaliperSlider& s) {
             CPoint press{20, 150};
             s.onMouseDown(press, kLButton);
             CPoint to{20, 130};
             s.onMouseMoved(to, kLButton);
             s.onMouseUp(to, 0);
         }},
        {"a drag out of the frame and back", [](CaliperSlider& s) {
             CPoint press{20, 150};
             s.onMouseDown(press, kLButton);
             CPoint to{20, 130};
             s.onMouseMoved(to, kLButton);
             CPoint outside{20, -5};
             s.onMouseMoved(outside, kLButton);  // the pointer goes back to the press
         }},
    };
    for (const auto& c : cases) {
        slider->setValue(0.5f);
        c.before(*slider);
        ASSERT_NE(slider->getValue(), slider->getShownValue()) << c.name;  // nothing came back
        const CCoord top = slider->getLabelRect().top;
        CPoint press{20, 150};
        if (!slider->getDragMode()) slider->onMouseDown(press, kLButton);  // still held after the frame's edge
        CPoint to{20, 144};
        slider->onMouseMoved(to, kLButton);
        EXPECT_NEAR(slider->getLabelRect().top, top - 6, 1) << c.name;
        slider->onMouseUp(to, 0);
        slider->finishWheelGesture();
    }
}

TEST_F(CaliperTest, OverlappingSlidersMoveTogether)
{
    auto* below = new CaliperSlider(CRect(10, 0, 76, 228), &log, 4, nullptr, nullptr, kMinDb, kMaxDb, false, "Trim",
                                    -1, 66, false);
    // Added after the first slider, so the kit gives the press to this one.
    frame.frame->addView(below);
    slider->setValue(0.5f);
    below->setValue(0.5f);
    const float start = slider->getValue();
    CPoint press{30, 100};
    ASSERT_EQ(below->onMouseDown(press, kLButton), kMouseEventHandled);
    CPoint to{30, 80};
    below->onMouseMoved(to, kLButton);
    below->onMouseUp(to, 0);
    const float expected = valueOfPosition(start + 20.0f / 200);
    EXPECT_NEAR(slider->getValue(), expected, 1e-4);
    EXPECT_NEAR(below->getValue(), expected, 1e-4);
    std::set<int> tags;
    for (const auto& [tag, value] : log.reports) tags.insert(tag);
    EXPECT_EQ(tags, (std::set<int>{3, 4}));
    // A press beside the first slider moves only the second.
    log.reports.clear();
    CPoint beside{72, 100};
    ASSERT_EQ(below->onMouseDown(beside, kLButton), kMouseEventHandled);
    CPoint down{72, 120};
    below->onMouseMoved(down, kLButton);
    below->onMouseUp(down, 0);
    for (const auto& [tag, value] : log.reports) EXPECT_EQ(tag, 4);
    EXPECT_NEAR(slider->getValue(), expected, 1e-4);
}

// The press makes each slider's first move as it takes the press: the top
// slider passes on only the moves that come after, so the slider under it
// reports the press once and opens one gesture, as the top one does.
TEST_F(CaliperTest, ThePressIsTheFirstMoveOfEverySliderPressedWithIt)
{
    auto* top = new CaliperSlider(CRect(10, 0, 76, 228), &log, 4, nullptr, nullptr, kMinDb, kMaxDb, false, "Trim", -1,
                                  66, false);
    frame.frame->addView(top);
    slider->setValue(0.5f);
    top->setValue(0.5f);
    auto reportsOf = [&](int tag) {
        return std::count_if(log.reports.begin(), log.reports.end(), [&](const auto& r) { return r.first == tag; });
    };
    CPoint press{30, 100};
    ASSERT_EQ(top->onMouseDown(press, kLButton), kMouseEventHandled);
    EXPECT_EQ(reportsOf(3), 1);
    EXPECT_EQ(reportsOf(4), 1);
    EXPECT_EQ(log.begins, 2);
    CPoint to{30, 90};
    top->onMouseMoved(to, kLButton);
    EXPECT_EQ(reportsOf(3), 2);
    EXPECT_EQ(reportsOf(4), 2);
    top->onMouseUp(to, 0);
    EXPECT_EQ(log.ends, 2);
}

// A reset click on the top slider takes no drag, so no move or release
// comes to it to pass on: the slider under it is let go at once.
TEST_F(CaliperTest, AResetClickLeavesNoOverlappingSliderInADrag)
{
    auto* top = new CaliperSlider(CRect(10, 0, 76, 228), &log, 4, nullptr, nullptr, kMinDb, kMaxDb, false, "Trim", -1,
                                  66, false);
    frame.frame->addView(top);
    slider->setValue(0.5f);
    CPoint press{30, 100};
    top->onMouseDown(press, kLButton | resetModifier);
    EXPECT_EQ(slider->getDragMode(), 0);
    EXPECT_FALSE(slider->isPointerHidden());
    EXPECT_EQ(log.begins, log.ends);
    EXPECT_GT(log.begins, 0);
}

// The pointer's colours are kit colour words (red in the low byte); the
// tint is a label colour, a text colour with red in bits 16..23.
TEST(Caliper, ThePointerTakesKitColourWordsAndTheTintIsATextColour)
{
    HeadlessFrame window;
    auto* slider = new TintableCaliperSlider(CRect(0, 0, 66, 228), nullptr, 3, nullptr, testFont(), kMinDb, kMaxDb,
                                             false, "Gain", -1, 66, false, 0x956f4b);
    window.frame->addView(slider);
    auto linesDrawn = [&] {
        CRecordingContext context;
        slider->draw(&context);
        return context;
    };
    const CColor edge{28, 71, 102, 255}, dragged{141, 162, 178, 255}, arrow{80, 161, 221, 255};
    CRecordingContext context = linesDrawn();
    auto lines = context.ofKind(CRecordingContext::kLine);
    ASSERT_GT(lines.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].frameColor, edge) << i;
    for (size_t i = 4; i < lines.size(); ++i) EXPECT_EQ(lines[i].frameColor, arrow) << i;
    CPoint press{20, 100};
    ASSERT_EQ(slider->onMouseDown(press, kLButton), kMouseEventHandled);
    lines = linesDrawn().ofKind(CRecordingContext::kLine);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].frameColor, dragged) << i;
    slider->onMouseUp(press, 0);

    slider->setTinted(true);
    context = linesDrawn();
    const auto labels = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_FALSE(labels.empty());
    const LabelShown label = labelOf(dynamic_cast<CDIB*>(labels.front().bitmap));
    EXPECT_EQ(label.text, "GAIN");
    EXPECT_EQ(label.colour & 0xffffff, 0x956f4bu);
}

TEST(Caliper, ASliderOverNoRangeStaysAtZero)
{
    CaliperSlider flat(CRect(0, 0, 66, 228), nullptr, 3, nullptr, nullptr, 6, 6, true, nullptr, -1, 66, false);
    EXPECT_EQ(flat.valueAt(0.7f), 0);
    flat.setValue(0.3f);
    EXPECT_TRUE(std::isfinite(flat.getValue()));
    EXPECT_EQ(flat.getLabelRect().left, 22);  // right to left
}

// Taken out with its container and put back (a page hidden and shown), the
// slider keeps its value text in the container, once.
TEST(Caliper, TheValueTextLeavesAndComesBackWithTheSlidersContainer)
{
    HeadlessFrame frame;
    auto* box = new CViewContainer(CRect(0, 0, 300, 240));
    std::vector<CaliperSlider*> sliders;
    for (int i = 0; i < 3; ++i) {
        sliders.push_back(new CaliperSlider(CRect(70 * i, 0, 70 * i + 66, 228), nullptr, 3 + i, nullptr, nullptr,
                                            kMinDb, kMaxDb, false, "Gain", -1, 66, false));
        box->addView(sliders.back());
    }
    frame.frame->addView(box);
    for (int round = 0; round < 2; ++round) {
        frame.frame->removeView(box, false);
        for (CaliperSlider* slider : sliders) EXPECT_FALSE(box->isChild(slider->getValueText())) << round;
        frame.frame->addView(box);
        const auto& children = box->getChildren();
        for (CaliperSlider* slider : sliders) {
            EXPECT_EQ(std::count(children.begin(), children.end(), slider->getValueText()), 1) << round;
            EXPECT_EQ(slider->getValueText()->getParentView(), box) << round;
        }
    }
}

template <class View>
View* childAs(CViewContainer& block, size_t index)
{
    return index < block.getChildren().size() ? dynamic_cast<View*>(block.getChildren()[index]) : nullptr;
}

TEST(ControlBlocks, EachKindHoldsItsControls)
{
    const struct {
        int flags;
        bool label;
        const char* valueType;
        bool fader;
    } cases[] = {
        {0, true, "CTTText", true}, {1, true, "CTTText", false}, {4, true, "CTTText", true},
        {2, true, "CTextValueButton", false}, {3, true, "nOptionMenu", false}, {11, false, "nOptionMenu", false},
    };
    for (const auto& c : cases) {
        ControlBlock block(CRect(0, 0, 150, 40), nullptr, 5, nullptr, nullptr, 3, 0, nullptr, "Drive", c.flags,
                           "Soft\\nHard", false, 12, 0);
        EXPECT_EQ(block.getLabel() != nullptr, c.label) << c.flags;
        ASSERT_NE(block.getValueControl(), nullptr) << c.flags;
        EXPECT_TRUE(block.getValueControl()->isTypeOf(c.valueType)) << c.flags;
        EXPECT_EQ(block.getFader() != nullptr, c.fader) << c.flags;
        EXPECT_EQ(block.getChildren().size(), size_t(c.label) + 1 + size_t(c.fader)) << c.flags;
    }
    ControlBlock setup(CRect(0, 0, 150, 40), nullptr, 5, nullptr, nullptr, 3, 0, nullptr, "Drive", 4, "", false, 12, 0);
    EXPECT_EQ(setup.getValueControl()->getViewSize().left, 90);
    ControlBlock menu(CRect(0, 0, 150, 40), nullptr, 5, nullptr, nullptr, 3, 0, nullptr, "Drive", 3, "Soft\\nHard",
                      false, 12, 0);
    EXPECT_EQ(static_cast<COptionMenu*>(menu.getValueControl())->getNbEntries(), 2);
}

// A block made from the layout for a parameter of three steps: its value
// field moves by one step of the parameter, with the step count, and a drag
// up the field passes through every step's text.
TEST(ControlBlocks, ALayoutBlockOfASteppedTagDragsThroughEveryStep)
{
    struct SteppedEditor : FakeEditor {
        int stepsOfTag(int) override { return 3; }
        // The text of the step the field's value reads as.
        void getDisplayText(int, char* text, int, int) override
        {
            static const char* const names[] = {"Off", "Low", "Mid", "High"};
            std::strcpy(text, field ? names[std::lround(field->getValue() * 3)] : "");
        }
        CTTText* field = nullptr;
    } editor;
    WidgetRegistry registry;
    registerCaliperWidgets(registry);
    HeadlessFrame frame;
    ReportLog log;
    char* none[] = {nullptr};
    const LayoutElement element{editor, "ControlBlock", CRect(0, 0, 150, 60), &log,     5,
                                nullptr, frame.frame,   CPoint{},             CPoint{}, none};
    auto* block = static_cast<ControlBlock*>(registry.find("ControlBlock")->make(element));
    frame.frame->addView(block);
    auto* field = dynamic_cast<CTTText*>(block->getValueControl());
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(field->getSnapStep(), 1.0f / 3);
    EXPECT_EQ(field->getNumSteps(), 3);

    editor.field = field;
    field->setValue(0);
    std::set<std::string> texts{field->getText()};
    // Two strokes up the frame, ten pixels a move: 580 pixels, more than the
    // 400 of the whole range.
    for (int stroke = 0; stroke < 2; ++stroke) {
        CPoint press{100, 295};
        field->onMouseDown(press, kLButton);
        for (CCoord y = 285; y >= 5; y -= 10) {
            CPoint to{100, y};
            field->onMouseMoved(to, kLButton);
            texts.insert(field->getText());
        }
        CPoint up{100, 5};
        field->onMouseUp(up, 0);
    }
    EXPECT_EQ(texts, (std::set<std::string>{"Off", "Low", "Mid", "High"}));
    EXPECT_FLOAT_EQ(field->getValue(), 1);
}

TEST(ControlBlocks, FilterBlocksUseThreeTags)
{
    FilterControlBlock filter(CRect(0, 0, 150, 90), nullptr, 20, nullptr, nullptr, 0, nullptr, 0);
    EXPECT_EQ(filter.getToggle()->getTag(), 20);
    EXPECT_EQ(filter.getFrequencyText()->getTag(), 21);
    EXPECT_EQ(filter.getFader()->getTag(), 21);
    ASSERT_NE(filter.getSlopeText(), nullptr);
    EXPECT_EQ(filter.getSlopeText()->getTag(), 22);
    FilterControlBlock2 second(CRect(0, 0, 150, 90), nullptr, 20, nullptr, nullptr, nullptr);
    EXPECT_EQ(second.getSlopeText(), nullptr);
    EXPECT_EQ(second.getSlopeMenu()->getTag(), 22);
    EXPECT_EQ(second.getChildren().size(), 5u);
}

TEST(ControlBlocks, ScalableBlockPutsItsFaderAlongTheBottom)
{
    ScalableLFControlBlock block(CRect(10, 10, 160, 60), nullptr, 30, nullptr, nullptr, 2, 0.5f, nullptr, "Depth",
                                 "0.5", 0);
    EXPECT_EQ(block.getChildren().size(), 3u);
    EXPECT_EQ(block.getValueText()->getTag(), 30);
    EXPECT_EQ(block.getValueText()->getSnapStep(), 0.5f);
    EXPECT_EQ(block.getFader()->getViewSize(), CRect(0, 34, 150, 50));
    EXPECT_EQ(block.getFader()->getTag(), 30);
}

}  // namespace
