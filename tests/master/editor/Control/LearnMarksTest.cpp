// The scale selectors of the master's editor (the Scale and Morph Scale
// parameters' fields above the scale list), headless on the bundle's
// layout: each shows the MIDI-learn mark while a controller is learned for
// its parameter or while incoming MIDI selects its scale, and a context
// click on either opens the MIDI-learn menu, not a snap menu.
#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/PlugEd.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct LearnMarks : ::testing::Test, OpenMasterEditor {
    void SetUp() override { ASSERT_TRUE(openEditor()); }
    void TearDown() override
    {
        for (int parameter : {kParamScale, kParamMorphScale}) MidiMap::instance().forgetParameter(parameter);
        closeEditor();
    }
    // Whether the selector of the parameter shows the mark; fails when the
    // layout has no learnable control for it.
    bool marked(int parameter)
    {
        for (int i = 0; i < editor().getControlCount(); ++i) {
            CControl* control = editor().getControl(i);
            if (control->getTag() != parameter) continue;
            if (auto* learnable = dynamic_cast<nCanMIDILearn*>(control)) return learnable->isMIDILearn();
        }
        ADD_FAILURE() << "no learnable control for parameter " << parameter;
        return false;
    }
    // A MIDI selection setup posted as the MIDI SELECT menu posts it, and
    // taken back by the editor's idle step.
    void selectBy(bool morph, int control, int word)
    {
        plug->postEntry(std::make_unique<ScaleSelectMidiEDLEntry>(morph, control, word, -1));
        plug->waitUntilIdle();
        editor().idle();
    }
};

struct MarkCase {
    const char* name;
    int learned;               // the parameter controller 20 drives, -1 none
    int activeControl;         // MIDI selection kind of the active scale, 0 none
    int morphControl;          // and of the morph scale
    std::array<bool, 2> marks; // Scale, Morph Scale
};

const MarkCase kMarkCases[] = {
    {"nothing learned or selecting", -1, 0, 0, {false, false}},
    {"controller 20 learned for Scale", kParamScale, 0, 0, {true, false}},
    {"controller 20 learned for Morph Scale", kParamMorphScale, 0, 0, {false, true}},
    {"a controller selects the active scale", -1, 3, 0, {true, false}},
    {"program changes select the morph scale", -1, 0, 6, {false, true}},
};

}  // namespace

TEST_F(LearnMarks, TheScaleSelectorsShowLearnedAndSelectingMidi)
{
    for (const MarkCase& c : kMarkCases) {
        for (int parameter : {kParamScale, kParamMorphScale}) MidiMap::instance().forgetParameter(parameter);
        if (c.learned >= 0) MidiMap::instance().assign(c.learned, 20);
        selectBy(false, c.activeControl, 20);
        selectBy(true, c.morphControl, 0);
        editor().updateMidiLearnMarks();
        EXPECT_EQ(marked(kParamScale), c.marks[0]) << c.name;
        EXPECT_EQ(marked(kParamMorphScale), c.marks[1]) << c.name;
    }
}

TEST_F(LearnMarks, AnEndedMidiSelectionClearsTheMarkOnTheNextIdle)
{
    selectBy(false, 3, 20);
    ASSERT_TRUE(marked(kParamScale));
    selectBy(false, 0, 0);
    EXPECT_FALSE(marked(kParamScale));
}

TEST_F(LearnMarks, AContextClickOnASelectorIsTheFrameworksLearnMenu)
{
    ControlArea* area = controlAreaOf(editor());
    ASSERT_NE(area, nullptr);
    for (int parameter : {kParamScale, kParamMorphScale}) EXPECT_FALSE(area->contextClicked(parameter, kRButton));
}

// An armed learn of either selector's parameter blinks on that selector
// alone: the scale list's "#" and MORPH headings carry the same tags only to
// show a learned controller.
TEST_F(LearnMarks, AnArmedLearnBlinksOnTheSelectorAlone)
{
    for (int parameter : {kParamScale, kParamMorphScale}) {
        editor().learnMidiFor(parameter);
        editor().setLearnBlink(true);
        int selectors = 0, others = 0;
        for (int i = 0; i < editor().getControlCount(); ++i) {
            CControl* control = editor().getControl(i);
            auto* learnable = dynamic_cast<nCanMIDILearn*>(control);
            if (control->getTag() != parameter || !learnable) continue;
            const bool selector = control->isTypeOf("ScaleSelectorText");
            (selector ? selectors : others)++;
            EXPECT_EQ(learnable->isMIDILearn(), selector) << parameter << (selector ? " selector" : " other control");
        }
        EXPECT_EQ(selectors, 1) << parameter;
        EXPECT_GT(others, 0) << parameter << ": the heading that must not blink";
        editor().setLearnBlink(false);
    }
    MidiMap::instance().armLearn(-1);
}
