/*
 * Drives the editor's tag handling through its public entry points: values sent as unparented
 * controls through valueChanged, plain or modified clicks through controlModifierClicked, and
 * ticks at chosen times. The fixture opens a layout with one slider, three learn controls and two
 * text edits, and sends file dialog requests to a fake so the tests can count them. The learn
 * tests check the menu titles, the map's single learning slot and the blink of learning controls.
 * They also check that two editors sharing one map each keep to their own learn.
 */
#include "VaneEdFixtures.h"

#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/FileDialogs.h"

namespace {

// The slider comes before the kLevel learn control in layout order, so a plain tag search finds
// the slider; tests that need the learn control go through firstLearnable.
constexpr const char* kLayout = R"(<root>
<CHorizontalSlider x=10 y=40 width=100 height=20 tag=kLevel/>
<LearnControl x=10 y=70 width=50 height=20 tag=kLevel/>
<LearnControl x=70 y=70 width=50 height=20 tag=kSix/>
<CTextEdit x=10 y=100 width=50 height=20 tag=kTwelve/>
<CTextEdit x=70 y=100 width=50 height=20 tag=kSteps/>
<LearnControl x=10 y=130 width=50 height=20 tag=kGUIMode/>
</root>)";

struct TagsTest : VaneEdFixture {
    TagsTest()
    {
        // The fake is registered before open so every dialog request lands in it; the destructor
        // unregisters it before the member is destroyed.
        setFileDialogs(&dialogs);
        open(kLayout);
        editor->tickAt(1000);
    }
    ~TagsTest() override { setFileDialogs(nullptr); }
    void send(int tag, float value)
    {
        // valueChanged only needs the tag and the value here; the control lives only for this one
        // call.
        CControl control(CRect(), nullptr, tag);
        control.setValue(value);
        editor->valueChanged(&control);
    }
    std::vector<std::string> learnMenuTitles()
    {
        std::vector<std::string> titles;
        // Entries come back in menu order, and separators read as "-".
        for (int i = 0; i < editor->midiLearn.menu()->getNbEntries(); ++i)
            titles.push_back(editor->midiLearn.menu()->getEntry(i)->title);
        return titles;
    }
    bool rightClick(int tag) { return editor->controlModifierClicked(firstLearnable(tag), kRButton); }
    CControl* firstLearnable(int tag)
    {
        // Starting from index -1 gives the first control with the tag; the loop returns the first
        // LearnControl among them, or null when there is none.
        for (int i = editor->findNextIndexWithTag(tag, -1); i >= 0; i = editor->findNextIndexWithTag(tag, i))
            if (dynamic_cast<LearnControl*>(editor->getControl(i))) return editor->getControl(i);
        return nullptr;
    }
    // Precondition: the tag must have a learn control, because the cast result is used without a
    // check.
    bool marked(int tag) { return dynamic_cast<LearnControl*>(firstLearnable(tag))->isMIDILearn(); }
    FakeFileDialogs dialogs;
};

TEST_F(TagsTest, SharedTagsActAndOthersReachTheEffect)
{
    // 2.7 comes back as mode 2, so the value is cut down to a whole number, not rounded to 3.
    send(500, 2.7f);
    EXPECT_EQ(editor->requestedUiMode, 2);

    effect.beginEdit(kLevel);
    effect.setParameterAutomated(kLevel, 0.9f);
    effect.endEdit(kLevel);
    // An undo step exists before tag 506 is sent, so the checks below show that this tag neither
    // undoes the edit nor changes kLevel.
    ASSERT_TRUE(effect.canUndo());
    send(506, 0.0f);  // refreshes the buttons only
    EXPECT_TRUE(effect.canUndo());
    EXPECT_FLOAT_EQ(effect.getParameter(kLevel), 0.9f);

    send(520, 0.5f);
    send(521, 0.5f);
    EXPECT_TRUE(dialogs.requests.empty());

    // Clearing first makes sure the single entry checked below is the one tag 700 produced.
    effect.automated.clear();
    send(700, 0.3f);
    ASSERT_EQ(effect.automated.size(), 1u);
    EXPECT_EQ(effect.automated[0].first, 700);
    EXPECT_FLOAT_EQ(effect.automated[0].second, 0.3f);
}

TEST_F(TagsTest, SteppedValuesGoBackAsTheyCame)
{
    struct Case {
        int tag;
        float plain;
    } cases[] = {{kSix, 0}, {kSix, 18}, {kSix, 36}, {kTwelve, 0}, {kTwelve, 36}, {kSteps, 0}, {kSteps, 3}, {kSteps, 4}};
    for (const Case& c : cases) {
        // Each case goes from plain to normalised, in through parameterChanged and back out
        // through valueChanged; the effect must receive exactly the same normalised value.
        const float normalised = effect.toNormalised(c.tag, c.plain);
        editor->parameterChanged(c.tag, normalised);
        effect.automated.clear();
        editor->valueChanged(firstWithTag(c.tag));
        ASSERT_EQ(effect.automated.size(), 1u);
        EXPECT_FLOAT_EQ(effect.automated[0].second, normalised) << c.tag << " " << c.plain;
    }
}

TEST_F(TagsTest, TheResizeHandleFollowsThePointerOneToOne)
{
    editor->close();
    editor->openGL = true;
    editor->open(&editor->window);
    editor->tickAt(2000);
    editor->screen = CRect(0, 0, 4000, 3000);
    // The frame gives the pointer in layout pixels; the window's width is
    // the pointer's distance in window pixels.
    struct Case {
        CPoint pointer;
        int width, height;
    } cases[] = {
        {{500, 10}, 992, 702},      // left of the base width: zoom 1
        {{1488, 10}, 1488, 1053},   // at zoom 1, layout and window pixels agree
        {{1322.667, 10}, 1984, 1404},  // at zoom 1.5: 1322.667 layout pixels are 1984 window pixels
        {{1240, 10}, 2480, 1755},   // at zoom 2
    };
    // The cases must run in order, because each one's zoom is the width left by the one before
    // over the base 992. After 1488 the zoom is 1488 / 992 = 1.5, so a pointer at 1322.667 gives
    // 1322.667 × 1.5 = 1984. Heights keep the 992:702 ratio.
    for (const Case& c : cases) {
        editor->backend()->pointer = c.pointer;
        send(508, 0);
        EXPECT_EQ(editor->rect.right, c.width) << c.pointer.x;
        EXPECT_EQ(editor->rect.bottom, c.height) << c.pointer.x;
        EXPECT_TRUE(editor->resizePending);
    }
}

// Only a frame that zooms can follow the resize grip: on a plain frame the
// grip is not drawn and takes no drag.
TEST_F(TagsTest, TheResizeGripShowsOnlyWhereTheFrameZooms)
{
    // now rises by 1000 on each pass, so every reopened editor gets a later tick.
    int64_t now = 2000;
    for (bool openGL : {false, true}) {
        editor->close();
        editor->openGL = openGL;
        // Index 7 is just past "<root>" and its newline, so the grip becomes the first view of the
        // layout.
        editor->layoutText = std::string(kLayout).insert(7, "<nResizeBox x=0 y=0 width=18 height=18/>\n");
        editor->open(&editor->window);
        editor->tickAt(now += 1000);
        auto* grip = dynamic_cast<nResizeBox*>(editor->getControl(editor->findNextIndexWithTag(508, -1)));
        ASSERT_NE(grip, nullptr);
        // The grip is disabled exactly when openGL is off.
        EXPECT_EQ(grip->isDisabled(), !openGL);
    }
}

TEST_F(TagsTest, LearnMenuFollowsTheMapAndTheLearnState)
{
    ASSERT_TRUE(rightClick(kLevel));
    EXPECT_EQ(learnMenuTitles(), std::vector<std::string>{"Learn MIDI CC..."});
    EXPECT_TRUE(editor->midiLearn.menu()->isOpen());

    map.assign(kLevel, 7);
    ASSERT_TRUE(rightClick(kLevel));
    EXPECT_EQ(learnMenuTitles(),
              (std::vector<std::string>{"Mapped to MIDI CC#7", "-", "Relearn MIDI CC...", "Unlearn MIDI CC"}));

    // Index 2 is the relearn entry because the separator takes index 1.
    editor->midiLearn.menu()->choose(2);  // relearn
    EXPECT_EQ(map.learningParameter(), kLevel);
    EXPECT_EQ(editor->midiLearn.learningTag(), kLevel);
    ASSERT_TRUE(rightClick(kLevel));
    EXPECT_EQ(learnMenuTitles(), std::vector<std::string>{"Cancel MIDI Learn"});
    // Another control offers learning, which moves the armed learn there.
    ASSERT_TRUE(rightClick(kSix));
    EXPECT_EQ(learnMenuTitles(), std::vector<std::string>{"Learn MIDI CC..."});
    // Choosing it moves the map's learning slot from kLevel to kSix.
    editor->midiLearn.menu()->choose(0);
    EXPECT_EQ(map.learningParameter(), kSix);
    ASSERT_TRUE(rightClick(kSix));
    editor->midiLearn.menu()->choose(0);  // cancel
    EXPECT_EQ(map.learningParameter(), -1);
    EXPECT_EQ(editor->midiLearn.learningTag(), -1);
}

TEST_F(TagsTest, MenuChoicesOfAMappedControl)
{
    map.assign(kLevel, 7);
    // The marks are refreshed after the assignment so the check sees the new mapping.
    editor->updateMidiLearnMarks();
    EXPECT_TRUE(marked(kLevel));
    ASSERT_TRUE(rightClick(kLevel));
    editor->midiLearn.menu()->choose(0);  // the "Mapped to" line does nothing
    EXPECT_EQ(map.learningParameter(), -1);
    EXPECT_EQ(map.controllerOf(kLevel), 7);
    ASSERT_TRUE(rightClick(kLevel));
    // Index 3 is the last entry, after the mapped line, the separator and relearn.
    editor->midiLearn.menu()->choose(3);  // unlearn
    EXPECT_EQ(map.controllerOf(kLevel), -1);
    EXPECT_FALSE(marked(kLevel));
}

TEST_F(TagsTest, LearningControlsBlinkUntilTheEngineBinds)
{
    ASSERT_TRUE(rightClick(kSix));
    editor->midiLearn.menu()->choose(0);
    editor->tickAt(2000);  // floor(4.0) even: off
    EXPECT_FALSE(marked(kSix));
    editor->tickAt(2500);  // floor(5.0) odd: on
    EXPECT_TRUE(marked(kSix));
    // The blink follows floor(time / 500): 2999 / 500 = 5.998 still floors to 5, so the mark is
    // on. At 3000 it would be 6, which is off, so the mark seen at 3000 comes from the binding,
    // not from the blink.
    editor->tickAt(2999);
    EXPECT_TRUE(marked(kSix));
    // The engine takes controller 11 for the learn.
    map.assign(kSix, 11);
    // The assignment together with an empty learning slot is what the next tick reads as a
    // finished learn.
    map.armLearn(-1);
    editor->tickAt(3000);
    EXPECT_TRUE(marked(kSix));
    EXPECT_EQ(editor->midiLearn.learningTag(), -1);
    EXPECT_TRUE(editor->midiLearn.learningControls().empty());
    EXPECT_FALSE(marked(kLevel));
}

TEST_F(TagsTest, CancelTagStopsAnArmedLearn)
{
    ASSERT_TRUE(rightClick(kSix));
    editor->midiLearn.menu()->choose(0);
    // Tag 769 at 1.0 clears both the map's slot and the editor's learning tag.
    send(769, 1.0f);
    EXPECT_EQ(map.learningParameter(), -1);
    EXPECT_EQ(editor->midiLearn.learningTag(), -1);
}

TEST_F(TagsTest, OnlyLearnableHostParametersOpenTheMenu)
{
    // No control carries tag 500, so firstLearnable returns null here.
    EXPECT_FALSE(editor->controlModifierClicked(firstLearnable(500), kRButton));   // an editor tag
    EXPECT_FALSE(editor->controlModifierClicked(firstWithTag(kLevel), kRButton));  // the slider
    EXPECT_FALSE(editor->controlModifierClicked(firstLearnable(kLevel), kLButton));
    // A left click with kApple counts as the learn click; a plain left click does not.
    EXPECT_TRUE(editor->controlModifierClicked(firstLearnable(kLevel), kLButton | kApple));
}

TEST_F(TagsTest, ARightClickThroughTheFrameOpensTheLearnMenu)
{
    // (20, 75) lies inside the kLevel learn control, which spans x 10 to 60 and y 70 to 90.
    CPoint where{20, 75};
    EXPECT_EQ(editor->getFrame()->onMouseDown(where, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(editor->midiLearn.menu()->isOpen());
    EXPECT_EQ(learnMenuTitles(), std::vector<std::string>{"Learn MIDI CC..."});
}

TEST_F(TagsTest, ClosingCancelsAnArmedLearn)
{
    ASSERT_TRUE(rightClick(kSix));
    editor->midiLearn.menu()->choose(0);
    editor->close();
    EXPECT_EQ(map.learningParameter(), -1);
}

// Two instances share the map's one learning slot: each editor keeps to its
// own learn, never ending or showing the other's.
TEST_F(TagsTest, EachInstancesEditorKeepsToItsOwnLearn)
{
    // The second editor shares this fixture's map and preferences but has its own effect.
    FakeEffect otherEffect;
    auto* other = new TestVaneEd(&otherEffect, preferences.get(), &map);
    otherEffect.setEditor(other);
    other->layoutText = kLayout;
    other->open(&other->window);

    ASSERT_TRUE(rightClick(kSix));
    editor->midiLearn.menu()->choose(0);
    // The other editor's cancel and its close leave this learn armed.
    other->midiLearn.cancel();
    EXPECT_EQ(map.learningParameter(), kSix) << "after the other editor's cancel";
    other->close();
    EXPECT_EQ(map.learningParameter(), kSix) << "after the other editor closed";

    // Its learn, once armed, ends this one's blink, state and menu.
    other->open(&other->window);
    // This takes the shared slot for kLevel, so the map no longer holds this editor's kSix learn.
    other->learnMidiFor(kLevel);
    ASSERT_TRUE(rightClick(kSix));
    EXPECT_EQ(learnMenuTitles(), std::vector<std::string>{"Learn MIDI CC..."});
    editor->tickAt(2500);  // floor(5.0) odd: a learn still held would blink on
    EXPECT_FALSE(marked(kSix));
    EXPECT_EQ(editor->midiLearn.learningTag(), -1);
    EXPECT_TRUE(editor->midiLearn.learningControls().empty());
    editor->close();
    EXPECT_EQ(map.learningParameter(), kLevel) << "after this editor closed";
    // The other editor still holds kLevel after this editor closes; only its own close empties the
    // slot.
    other->tickAt(2500);
    EXPECT_EQ(other->midiLearn.learningTag(), kLevel);
    other->close();
    EXPECT_EQ(map.learningParameter(), -1);
}

}  // namespace
