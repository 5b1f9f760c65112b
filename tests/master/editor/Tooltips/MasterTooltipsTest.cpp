// The master editor's tooltips read the active scale and the creators; the
// keyboard, which holds no controls, answers for its keys and the rest of it.
#include "master/editor/Tooltips/MasterTooltips.h"

#include "Platform/kit/CFrame.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/editor/PlugEd.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Registers PrivateHome with gtest at static initialisation, before any test runs; the pointer is
// kept only so the call has a place to happen.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

TEST(MasterTooltips, FollowTheActiveScaleAndTheCreatorsDescriptions)
{
    // The bundle folder is set before the Plug is made and cleared at the end, after the inner
    // scope has destroyed the Plug and its editor.
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    {
        Plug plug(nullptr, &makeMasterEditor);
        PlugEd& editor = static_cast<PlugEd&>(*plug.getEditor());
        // The same tag gives a step's text or the period's text depending on the active scale's
        // step count; 2012 getting the period text here ties the tooltips to that scale.
        EXPECT_NE(masterTooltipText(editor, 2012).find("the period as a ratio"), std::string::npos);
        EXPECT_NE(masterTooltipText(editor, 2011).find("step interval as ratio"), std::string::npos);
        ScaleCreators& creators = plug.scaleCreators();
        // Each creator parameter's tag is kCreatorTagBase + 1000 * creator + parameter, so creator
        // 1, parameter 3 is kCreatorTagBase + 1003, and its text must equal that parameter's
        // description exactly.
        for (int c = 0; c < creators.creatorCount(); ++c)
            for (int p = 0; p < creators.parameterCount(c); ++p)
                EXPECT_EQ(masterTooltipText(editor, kCreatorTagBase + 1000 * c + p),
                          creators.creator(c)->parameterEntry(p).description);
        // One creator past the last one gets no text at all.
        EXPECT_EQ(masterTooltipText(editor, kCreatorTagBase + 1000 * creators.creatorCount()), "");
    }
    setBundleContentsFolder({});
}

TEST(MasterTooltips, TheKeyboardAnswersForItsKeysAndTheRestOfIt)
{
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    // The manual timer is offered to IdleRunLoop before the Plug exists and withdrawn only after
    // the inner scope has destroyed it.
    ManualTimerSource timer;
    IdleRunLoop::offerHostTimer(&timer);
    {
        // An OrvixFunctions table with no entries stays installed for the whole life of the Plug.
        ScopedOrvixTable noLibrary{OrvixFunctions{}};
        Plug plug(nullptr, &makeMasterEditor);
        PlugEd& editor = static_cast<PlugEd&>(*plug.getEditor());
        int window = 0;
        editor.open(&window);
        editor.idle();
        CFrame* frame = editor.getFrame();
        Keyboard* keyboard = nullptr;
        // Depth-first walk over the frame's views; every Keyboard met overwrites the result, so
        // the last one in walk order is kept.
        std::function<void(CView*)> find = [&](CView* view) {
            if (auto* k = dynamic_cast<Keyboard*>(view)) keyboard = k;
            if (auto* container = dynamic_cast<CViewContainer*>(view))
                for (CView* child : container->getChildren()) find(child);
        };
        find(frame);
        ASSERT_NE(keyboard, nullptr);
        // Scrolling to note 60 and applying the scroll puts keys across the keyboard's middle
        // column, where both probe points lie.
        keyboard->scrollToKey(60);
        keyboard->applyScrollX();
        const CRect& r = keyboard->getViewSize();
        // Points in the keyboard's parent's coordinates.
        const CPoint onKey(r.left + r.width() / 2, r.top + Keyboard::kKeyTop + 40);
        const CPoint aboveKeys(r.left + r.width() / 2, r.top + 1);
        // These checks confirm the premise of each case below: a note under onKey, none under
        // aboveKeys.
        ASSERT_GE(keyboard->noteUnder(onKey), 0);
        ASSERT_EQ(keyboard->noteUnder(aboveKeys), -1);
        // controlTag is a control already found under the point, or -1 for none; help is the tag
        // helpTagAt must return.
        const struct {
            const char* where;
            CPoint point;
            int controlTag;
            int help;
        } cases[] = {
            {"a key", keyboard->localToFrame(onKey), -1, 595},
            {"the keyboard above its keys", keyboard->localToFrame(aboveKeys), -1, 594},
            {"a control", keyboard->localToFrame(onKey), 563, 563},
            {"outside the window", CPoint(-50, -50), -1, -1},
        };
        // The keyboard answers 595 for a key and 594 elsewhere on it, a given control tag (563)
        // wins over the keyboard, and a point outside the window gets -1.
        for (const auto& c : cases) EXPECT_EQ(helpTagAt(frame, c.point, c.controlTag), c.help) << c.where;
        EXPECT_EQ(masterTooltipText(editor, 516), "");  // the preset box has no help text
        // Every point of the window gets an answer: over a scroll box's bars
        // the box answers itself, which once kept the walk going for ever.
        const CRect& whole = frame->getViewSize();
        int keyboardPoints = 0;
        // Samples every third pixel of the window; each call must return, and at least one point
        // must get a help tag.
        for (CCoord y = whole.top; y < whole.bottom; y += 3)
            for (CCoord x = whole.left; x < whole.right; x += 3)
                keyboardPoints += helpTagAt(frame, CPoint(x, y), -1) != -1;
        EXPECT_GT(keyboardPoints, 0);
        editor.close();
    }
    IdleRunLoop::withdrawHostTimer(&timer);
    setBundleContentsFolder({});
}

}  // namespace
