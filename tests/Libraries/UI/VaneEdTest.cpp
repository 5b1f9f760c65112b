/*
 * Drives a VaneEd editor through the fixture with a clock the test sets. Each case opens a layout,
 * moves time with tickAt, and checks what the views, tooltips, alerts, window size and stored
 * settings show. Parameter changes are recorded at once but reach the views only at a later tick
 * whose tick number differs from the last one. That is why most cases tick before they read a
 * value back. The views exist only after a layout is opened, so openDefault or open must come
 * before any firstWithTag lookup.
 */
#include "VaneEdFixtures.h"

#include "Libraries/UI/Editor/CGFrame.h"
#include "Platform/kit/AlertOverlay.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Platform/kit/CSlider.h"
#include "Platform/os/Alerts.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Several elements share kLevel and kSix. The two TooltipControls at (300,300) and (400,300), each
// 50 pixels square, are where the tooltip tests put the pointer.
constexpr const char* kLayout = R"(<root>
<nDarken x=0 y=0 width=10 height=10 tag=kGUISetup/>
<CHorizontalSlider x=10 y=40 width=100 height=20 tag=kLevel/>
<LearnControl x=10 y=70 width=50 height=20 tag=kLevel/>
<LearnControl x=70 y=70 width=50 height=20 tag=kSix/>
<CTextEdit x=10 y=100 width=50 height=20 tag=kTwelve/>
<CTextEdit x=70 y=100 width=50 height=20 tag=kSteps/>
<COnOffButton x=10 y=130 width=20 height=20 tag=kGUIMode/>
<nResizeBox x=0 y=0 width=18 height=18 tag=kLevel/>
<CPresetSubMenu x=200 y=0 width=100 height=20 tag=kGUIPresetMenu/>
<TooltipControl x=300 y=300 width=50 height=50 tag=kLevel/>
<TooltipControl x=400 y=300 width=50 height=50 tag=kSix/>
<TestTooltip x=0 y=0 width=10 height=10/>
</root>)";

struct EditorTest : VaneEdFixture {
    void openDefault()
    {
        open(kLayout);
        // At 30 ticks a second, 1000 ms is tick 30, so a later tick counts as new only from 1034
        // ms on.
        editor->tickAt(1000);
    }
    // The view with this tag must exist when this is called.
    float shownValue(int tag) { return firstWithTag(tag)->getValue(); }
};

TEST_F(EditorTest, OpeningBuildsTheLayoutAndTheFirstTickShowsEveryParameter)
{
    // The value is set on the effect before opening, so it has to come through the first tick
    // rather than through a change message.
    effect.setParameter(kLevel, 0.25f);
    openDefault();
    ASSERT_NE(firstWithTag(kLevel), nullptr);
    EXPECT_FALSE(editor->isClosed());
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.25f);
    EXPECT_NE(editor->midiLearn.menu(), nullptr);
    EXPECT_NE(editor->presets.menu, nullptr);
    // 992 x 702 is the layout's base size at zoom 1, and the zoom cases scale from it.
    EXPECT_EQ(editor->rect.right, 992);
    EXPECT_EQ(editor->rect.bottom, 702);
}

TEST_F(EditorTest, ParameterTableShowsStepNumbers)
{
    openDefault();
    struct Case {
        int tag;
        float plain;
        float shown;
    } cases[] = {{kSix, 18, 2}, {kTwelve, 24.4f, 1}, {kSteps, 3, 3}, {kLevel, 0.75f, 0.75f}};
    for (const Case& c : cases) {
        // Plain values go through the effect's own normalising, so the editor gets the normalised
        // value the effect computes.
        editor->parameterChanged(c.tag, effect.toNormalised(c.tag, c.plain));
        EXPECT_NEAR(shownValue(c.tag), c.shown, 1e-4) << c.tag;
    }
}

TEST_F(EditorTest, ManyChangesOfOneTagMakeOneViewUpdateAtTheNextTick)
{
    openDefault();
    // The 42 writes, 0.01 up to 0.42, collapse into one pending value: only the last one is kept
    // for the next tick.
    for (int i = 1; i <= 42; ++i) editor->setParameter(kLevel, float(i) / 100.0f);
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.5f);  // the default, not yet shown
    editor->tickAt(1000);                       // same tick number: nothing
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.5f);
    // 1040 ms is tick 31 (1040 x 30 / 1000 = 31.2), a new tick number, so the pending 0.42 is
    // shown.
    editor->tickAt(1040);
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.42f);
    firstWithTag(kLevel)->setValue(0.9f);
    // 1080 ms is tick 32. With nothing pending, the view keeps the 0.9 set on it directly instead
    // of being overwritten.
    editor->tickAt(1080);  // nothing pending any more
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.9f);
}

TEST_F(EditorTest, TickRateIsLimitedByTheClock)
{
    openDefault();
    // Plain frame: 30 working ticks a second.
    editor->setParameter(kLevel, 0.1f);
    editor->tickAt(1010);  // 30.3 -> tick 30, as at 1000
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.5f);
    editor->tickAt(1034);  // tick 31
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.1f);

    // OpenGL frame: once per clock step; two frames in one step tick once.
    editor->close();
    // The openGL flag is set only while the editor is closed, and the editor is then reopened on
    // the same window.
    editor->openGL = true;
    editor->open(&editor->window);
    editor->tickAt(2000);
    editor->setParameter(kLevel, 0.2f);
    editor->tickAt(2000);
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.5f);
    // 2016 ms is a new clock step, so this tick shows 0.2, which the second tick at 2000 did not.
    editor->tickAt(2016);
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.2f);
}

TEST_F(EditorTest, AValueRecordedWhileClosedShowsOnTheFirstTickAfterReopening)
{
    openDefault();
    editor->close();
    // A tick while the editor is closed must not lose a value recorded after it.
    editor->tickAt(5000);
    effect.setParameter(kLevel, 0.3f);
    editor->open(&editor->window);
    editor->tickAt(6000);
    EXPECT_FLOAT_EQ(shownValue(kLevel), 0.3f);
}

TEST_F(EditorTest, TooltipShowsAfterTheRestAndHidesOnAGesture)
{
    openDefault();
    TestVaneEd& ed = *editor;
    // The pointer is inside the first TooltipControl, which spans 300 to 350 and has tag kLevel.
    ed.backend()->pointer = CPoint{310, 310};
    ed.tickAt(2000);  // starts timing
    ed.tickAt(3000);  // exactly 1000 ms: not yet
    EXPECT_FALSE(ed.tooltips.mouseoverTooltip->isVisible());
    ed.backend()->pointer = CPoint{410, 310};  // another view restarts the wait
    ed.tickAt(3034);
    // The wait restarted at 3034, so 4034 is again exactly 1000 ms and shows nothing; 4068 is past
    // the limit.
    ed.tickAt(4034);
    EXPECT_FALSE(ed.tooltips.mouseoverTooltip->isVisible());
    ed.tickAt(4068);
    ASSERT_TRUE(ed.tooltips.mouseoverTooltip->isVisible());
    EXPECT_EQ(ed.tooltips.mouseoverTooltip->getTag(), kSix);
    // The tooltip's bottom edge is at the pointer's y of 310.
    EXPECT_EQ(ed.tooltips.mouseoverTooltip->getViewSize().bottom, 310);
    // Starting an edit gesture hides the tooltip at the next tick and clears its tag to -1.
    ed.beginEdit(kSix);
    ed.tickAt(4102);
    EXPECT_FALSE(ed.tooltips.mouseoverTooltip->isVisible());
    EXPECT_EQ(ed.tooltips.mouseoverTooltip->getTag(), -1);
    ed.endEdit(kSix);
}

// Moving straight from one view with help to another hides the first view's
// text at once; the second view's shows after its own rest.
TEST_F(EditorTest, TooltipOfOneViewHidesWhenThePointerMovesToTheNext)
{
    openDefault();
    TestVaneEd& ed = *editor;
    ed.backend()->pointer = CPoint{310, 310};
    ed.tickAt(2000);
    // 3001 is 1001 ms after the start at 2000, one past the point that 3000 did not pass, so
    // kLevel's text shows.
    ed.tickAt(3001);
    ASSERT_TRUE(ed.tooltips.mouseoverTooltip->isVisible());
    EXPECT_EQ(ed.tooltips.mouseoverTooltip->getTag(), kLevel);
    ed.backend()->pointer = CPoint{410, 310};
    // Entering the kSix view hides kLevel's text at this very tick, without waiting.
    ed.tickAt(3034);
    EXPECT_FALSE(ed.tooltips.mouseoverTooltip->isVisible());
    ed.tickAt(4034);
    EXPECT_FALSE(ed.tooltips.mouseoverTooltip->isVisible());
    ed.tickAt(4068);
    ASSERT_TRUE(ed.tooltips.mouseoverTooltip->isVisible());
    EXPECT_EQ(ed.tooltips.mouseoverTooltip->getTag(), kSix);
}

// Only a horizontal LineFader shows it: neither an upright one nor a plain
// fader does.
TEST_F(EditorTest, SliderReadoutFollowsAHorizontalLineFaderDraggedWithTheLeftButton)
{
    open("<root><SliderTooltip x=0 y=0 width=10 height=10/></root>");
    TestVaneEd& ed = *editor;
    ASSERT_NE(ed.tooltips.sliderTooltip, nullptr);
    int64_t now = 100000;
    ed.tickAt(now);  // the first tick lays the editor out and reads the preferences
    // This is set only after that tick has read the preferences.
    ed.sliderTooltips = true;
    // across and upright differ only in their sixth argument; nFaderH is the plain fader.
    auto* across = new LineFader(CRect(100, 200, 220, 212), nullptr, kLevel, nullptr, false, false, true);
    auto* upright = new LineFader(CRect(300, 100, 312, 220), nullptr, kSix, nullptr, false, true, true);
    auto* plain = new nFaderH(CRect(100, 300, 220, 312), nullptr, kSix, nullptr);
    ed.getFrame()->addView(across);
    ed.getFrame()->addView(upright);
    ed.getFrame()->addView(plain);
    struct Case {
        nFader* fader;
        CPoint at;
        int32_t buttons;
        bool shown;
    } cases[] = {{across, {150, 205}, kLButton, true},
                 {across, {150, 205}, kRButton, false},
                 {upright, {305, 150}, kLButton, false},
                 {plain, {150, 305}, kLButton, false}};
    for (Case& c : cases) {
        ed.backend()->pointer = c.at;
        c.fader->onMouseDown(c.at, c.buttons);
        // Steps of 40 ms (1.2 ticks at 30 a second) put every tick on a new tick number.
        ed.tickAt(now += 40);
        EXPECT_EQ(ed.tooltips.sliderTooltip->isVisible(), c.shown) << c.at.x << " " << c.buttons;
        if (c.shown) {
            EXPECT_EQ(ed.tooltips.sliderTooltip->getTag(), kLevel);
            // The readout ends at 195, five pixels above the fader's top at 200, and starts at the
            // fader's left edge of 100.
            EXPECT_EQ(ed.tooltips.sliderTooltip->getViewSize().bottom, 195);
            EXPECT_EQ(ed.tooltips.sliderTooltip->getViewSize().left, 100);
        }
        // Releasing before the next case means each case starts with no drag under way.
        c.fader->onMouseUp(c.at, 0);
        ed.tickAt(now += 40);
        EXPECT_FALSE(ed.tooltips.sliderTooltip->isVisible());
    }
}

TEST_F(EditorTest, SetterWrappersReachTheEffectAsOneUndoableGestureEach)
{
    openDefault();
    // Plain 18 and 24 are normalised once here, to compare with what the plain setters send.
    const float eighteen = effect.toNormalised(kSix, 18), twentyFour = effect.toNormalised(kSix, 24);
    struct Case {
        std::function<void()> set;
        float normalised;
    } cases[] = {{[&] { editor->setValueWithGesture(kSix, 0.25f); }, 0.25f},
                 {[&] { editor->setValueWithGestureGrouped(kSix, 0.5f); }, 0.5f},
                 {[&] { editor->setPlainValue(kSix, 18); }, eighteen},
                 {[&] { editor->setPlainValueGrouped(kSix, 24); }, twentyFour}};
    for (const Case& c : cases) {
        // Clearing the record each time makes the count of 1 prove that each call sends exactly
        // one automation report, grouped or not.
        effect.automated.clear();
        c.set();
        ASSERT_EQ(effect.automated.size(), 1u);
        EXPECT_EQ(effect.automated[0].first, kSix);
        EXPECT_FLOAT_EQ(effect.automated[0].second, c.normalised);
        EXPECT_FLOAT_EQ(effect.getParameter(kSix), c.normalised);
    }
    // Each change is an undo step: undoing the last one brings the third back.
    effect.undo();
    EXPECT_FLOAT_EQ(effect.getParameter(kSix), effect.toNormalised(kSix, 18));
}

TEST_F(EditorTest, QueuedAlertsShowOneAtATime)
{
    openDefault();
    // setShowsQueuedAlerts and getModalView are reached through CGFrame, so the frame is cast to
    // it first.
    auto* frame = dynamic_cast<CGFrame*>(editor->getFrame());
    ASSERT_NE(frame, nullptr);
    // As the host's editor view sets it.
    frame->setShowsQueuedAlerts(true);
    // Empties the shared alert queue, so alerts posted by earlier tests do not show first.
    Alerts::getInstance().takeAll();
    const auto overlay = [frame] { return dynamic_cast<AlertOverlay*>(frame->getModalView()); };
    // Each editor tick idles the frame, which shows what is queued.
    int64_t now = 1000;
    // Each tick moves the clock a full second, so every call is a new tick.
    const auto tick = [&] { editor->tickAt(now += 1000); };
    Alerts::post("first", "1");
    tick();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->currentTitle(), "first");
    for (const char* title : {"a", "b", "c"}) Alerts::post(title, "");
    tick();
    EXPECT_EQ(overlay()->currentTitle(), "first");
    // pending counts the alert on show plus the three queued behind it: 1 + 3 = 4.
    EXPECT_EQ(overlay()->pending(), 4u);
    for (const char* title : {"a", "b", "c"}) {
        // After each acknowledge, the following tick shows the next title in posting order.
        overlay()->acknowledge();
        tick();
        ASSERT_NE(overlay(), nullptr);
        EXPECT_EQ(overlay()->currentTitle(), title);
    }
    overlay()->acknowledge();
    // Acknowledging the last alert removes the overlay at once, without a tick.
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(EditorTest, ZoomFramesTheWindowAndIsLimitedToTheScreen)
{
    editor->openGL = true;
    openDefault();
    // Zoom 1.5 gives 992 x 1.5 = 1488 by 702 x 1.5 = 1053. Zoom 0.5 stays at the base size. A 1280
    // x 800 screen cannot hold 1488, so the size falls back to the base. Zoom 3 on a 2560 x 1600
    // screen is cut to a height of 1500, and 992 x 1500 / 702 ≈ 2119.7 gives 2120.
    struct Case {
        CRect screen;
        float zoom;
        int width, height;
    } cases[] = {
        {CRect(0, 0, 4000, 3000), 1.5f, 1488, 1053},
        {CRect(0, 0, 4000, 3000), 0.5f, 992, 702},
        {CRect(0, 0, 1280, 800), 1.5f, 992, 702},
        {CRect(0, 0, 2560, 1600), 3.0f, 2120, 1500},
    };
    for (const Case& c : cases) {
        editor->screen = c.screen;
        editor->setZoom(c.zoom);
        EXPECT_EQ(editor->rect.right, c.width) << c.screen.right << " " << c.zoom;
        EXPECT_EQ(editor->rect.bottom, c.height) << c.screen.right << " " << c.zoom;
        // setZoom sets the window rect and leaves a resize pending; the frame itself changes at
        // the next idle.
        EXPECT_TRUE(editor->resizePending);
    }
    // The frame follows at the next idle in layout pixels; the host is told
    // the window's size.
    editor->idle();
    // The frame stays 992 wide in layout pixels, while the host's rect carries the zoomed 2120.
    EXPECT_EQ(editor->getFrame()->getWidth(), 992);
    ERect* reported = nullptr;
    editor->getRect(&reported);
    EXPECT_EQ(reported->right, 2120);
}

TEST_F(EditorTest, AKitFrameThatCannotScaleStaysAtOne)
{
    openDefault();
    editor->screen = CRect(0, 0, 4000, 3000);
    // On the plain kit frame, neither the zoom of 2 nor the content scale of 2 takes hold, even
    // with a 4000 x 3000 screen.
    editor->setZoom(2.0f);
    editor->setContentScale(2.0f);
    EXPECT_EQ(editor->getZoom(), 1.0f);
    EXPECT_EQ(editor->rect.right, 992);
}

TEST_F(EditorTest, PreferencesSetModifiersWheelAndPointer)
{
    // The ProTools value matches whatever its case. "on" swaps the modifiers to reset 64, alt 16
    // and fine 32; "Off" or null keeps 32, 64 and 16. For the wheel, "broad" gives 4, "Fine" gives
    // 0.1, and "MED" or null gives 1.
    struct Case {
        const char* proTools;
        const char* wheel;
        int32_t reset, alt, fine;
        float sensitivity;
    } cases[] = {
        {"ON", "broad", 64, 16, 32, 4.0f},
        {nullptr, nullptr, 32, 64, 16, 1.0f},
        {"Off", "MED", 32, 64, 16, 1.0f},
        {"on", "Fine", 64, 16, 32, 0.1f},
    };
    openDefault();
    for (const Case& c : cases) {
        // A JSON null entry checks the case where the preference is unset.
        preferences->setJSON("ProTools Opt/Shift", c.proTools ? cJSON_CreateString(c.proTools) : cJSON_CreateNull());
        preferences->setJSON("MouseWheel Sensitivity", c.wheel ? cJSON_CreateString(c.wheel) : cJSON_CreateNull());
        editor->applyPreferences();
        EXPECT_EQ(resetModifier, c.reset);
        EXPECT_EQ(altModifier, c.alt);
        EXPECT_EQ(fineModifier, c.fine);
        EXPECT_FLOAT_EQ(editor->wheelSensitivity, c.sensitivity);
    }
    // The next tick gives every control the wheel step; a slider a hundredth.
    editor->tickAt(5000);
    // The last case left a sensitivity of 0.1, so the kLevel slider gets 0.001 and the kSteps
    // field gets 0.1.
    EXPECT_FLOAT_EQ(firstWithTag(kLevel)->getWheelInc(), 0.001f);
    EXPECT_FLOAT_EQ(firstWithTag(kSteps)->getWheelInc(), 0.1f);
}

TEST_F(EditorTest, SettingsRoundTripAndLoadingKeepsTheSize)
{
    openDefault();
    editor->requestedUiMode = 2;
    editor->tickAt(2000);
    editor->zoomState = 3;
    editor->zoomPart.setUserZoom(1.5f);
    editor->freeHeight = 800;
    cJSON* state = cJSON_CreateObject();
    editor->writeSettings(state);
    // Every value is reset here, so the reads below must bring each one back from the JSON.
    editor->zoomPart.setUserZoom(1.0f);
    editor->freeHeight = 702;
    editor->zoomState = 0;
    editor->requestedUiMode = 0;
    // While loading, the stored size is left alone (the width stays 992), but mode 2 and zoom
    // state 3 are restored.
    editor->loadingState = true;
    editor->readSettings(state);
    EXPECT_EQ(editor->zoomPart.storedWidth(), 992);
    EXPECT_EQ(editor->requestedUiMode, 2);
    EXPECT_EQ(editor->zoomState, 3);
    editor->loadingState = false;
    // Read outside loading, the size is applied: 992 x 1.5 = 1488.
    editor->readSettings(state);
    EXPECT_EQ(editor->zoomPart.storedWidth(), 1488);
    EXPECT_EQ(editor->freeHeight, 800);
    EXPECT_FLOAT_EQ(editor->zoomPart.getUserZoom(), 1.5f);
    cJSON_Delete(state);

    // Keys are found whatever their case.
    state = cJSON_Parse(R"({"Settings": {"UIMode": 1, "ZOOMSTATE": 4, "FreeHeight": 900}})");
    editor->readSettings(state);
    EXPECT_EQ(editor->requestedUiMode, 1);
    EXPECT_EQ(editor->zoomState, 4);
    EXPECT_EQ(editor->freeHeight, 900);
    cJSON_Delete(state);
}

TEST_F(EditorTest, StoredSizesOutsideWhatTheScreenAllowsAreBoundedWhereTheyAreUsed)
{
    editor->openGL = true;
    openDefault();
    // A width far past any zoom and a negative height probe how stored sizes are bounded.
    cJSON* state = cJSON_Parse(R"({"settings": {"freeWidth": 1e9, "freeHeight": -5}})");
    editor->readSettings(state);
    // With no screen known, the stored width is capped at 992 times kMaxZoomWithoutScreen.
    EXPECT_EQ(editor->zoomPart.storedWidth(), int(992 * VaneEd::kMaxZoomWithoutScreen));
    EXPECT_EQ(editor->freeHeight, -5) << "the stored height is taken as it is";
    editor->tickAt(2000);
    // The tick applies the capped width to the window.
    EXPECT_EQ(editor->rect.right, int(992 * VaneEd::kMaxZoomWithoutScreen));
    // On a screen of 1280 x 800 the editor cannot grow: the stored size
    // gives the base size, on the next open too.
    editor->screen = CRect(0, 0, 1280, 800);
    editor->readSettings(state);
    editor->tickAt(3000);
    // On 1280 x 800 the stored width does not fit, so the window takes the base 992 x 702.
    EXPECT_EQ(editor->rect.right, 992);
    EXPECT_EQ(editor->rect.bottom, 702);
    // Read again, it is kept as read until the editor uses it on this
    // screen: a save meanwhile keeps the size for a larger one.
    editor->readSettings(state);
    EXPECT_EQ(editor->zoomPart.storedWidth(), int(992 * VaneEd::kMaxZoomWithoutScreen));
    editor->tickAt(4000);
    // Only this tick, which uses the size on the small screen, brings the stored width down to
    // 992.
    EXPECT_EQ(editor->zoomPart.storedWidth(), 992);
    cJSON_Delete(state);
}

TEST_F(EditorTest, HelpMakesTheEditorTallerAndTheDarkenerEndsAboveIt)
{
    preferences->setString("Mouseover Help", "On");
    openDefault();
    // With help on, a 48-pixel strip is added below the 702-pixel layout.
    EXPECT_EQ(editor->rect.bottom, 702 + 48);
    // The view with tag 501 ends at 702, where the help strip begins.
    EXPECT_EQ(firstWithTag(501)->getViewSize().bottom, 702);

    // Turning the help off from its strip stores "Off" and shrinks the editor.
    CControl strip(CRect(), nullptr, 766);
    // valueChanged from a control tagged 766 is taken as the strip's switch and turns help off.
    editor->valueChanged(&strip);
    EXPECT_EQ(preferences->getString("Mouseover Help"), "Off");
    EXPECT_FALSE(editor->mouseoverHelp);
    // The editor shrinks back only at the next tick.
    editor->tickAt(2000);
    EXPECT_EQ(editor->rect.bottom, 702);
}

}  // namespace
