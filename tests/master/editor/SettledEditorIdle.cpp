// The master's editor drawn offscreen through EGL on Mesa's software
// renderer, holding a full scale list (scrolled so that its top row shows
// only its lower edge) and a long active scale: once it has settled, an idle
// step with nothing changed marks nothing and draws nothing.
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/gl/GLTestSupport.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/engine/MasterEDLEntries.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"
#include "support/SkipOutsideCI.h"

using namespace rareri;
using namespace rareri::test;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace

TEST(SettledEditor, AnIdleStepWithNothingChangedDrawsNothing)
{
    ManualFrameClock clock;
    ManualIdleTimer idleTimer;
    BundleResources bundle;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    Plug plug(nullptr, &makeMasterEditor);
    for (int i = 1; i < ScaleList::kMaxRows; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = i;
        plug.postEntry(std::move(insert));
    }
    plug.postEntry(std::make_unique<StepsEDLEntry>(0, 2047));
    ASSERT_TRUE(plug.waitForIdle(std::chrono::seconds(60)));
    auto* editor = static_cast<PlugEd*>(plug.getEditor());
    editor->idle();  // takes the engine's records
    ASSERT_TRUE(editor->open(nullptr));  // offscreen: no window
    auto* frame = dynamic_cast<OGLFrame*>(editor->getFrame());
    if (!frame || !frame->getRender()) {
        editor->close();
        SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    }
    // The first steps lay the views out and draw them.
    for (int step = 0; step < 3; ++step) {
        editor->idle();
        ASSERT_TRUE(clock.fire()) << "settling step " << step;
    }
    const uint64_t drawn = frame->getRender()->renderCount();
    for (int step = 0; step < 5; ++step) {
        editor->idle();
        clock.fire();
        EXPECT_FALSE(frame->wantsFrame()) << "idle step " << step;
    }
    EXPECT_EQ(frame->getRender()->renderCount(), drawn);
    editor->close();
}
