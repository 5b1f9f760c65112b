// The slider read-out in the master's own layout: with "Slider Tooltips" on,
// a left-button drag of a macro's fader shows the fader's value above it,
// following the value, and the release hides it; with the preference off it
// never shows.
#include "master/editor/PlugEd.h"
#include "tests/master/editor/SteppedEditor.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Macros.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Parametrised on the "Slider Tooltips" preference: true runs with it "On", false with it "Off".
struct SliderReadout : ::testing::TestWithParam<bool> {
    // The constructor body runs after the members below are built, so the preference is written
    // once the Plug exists and before the test opens the editor.
    SliderReadout() { rareriPreferences().setString("Slider Tooltips", GetParam() ? "On" : "Off"); }
    // Restores "Off" so that later tests start with the preference off.
    ~SliderReadout() override { rareriPreferences().setString("Slider Tooltips", "Off"); }
    // The cast holds because the Plug is built with makeSteppedEditor.
    SteppedEd& editor() { return *static_cast<SteppedEd*>(plug->getEditor()); }
    // One editor tick a second later.
    void tick()
    {
        // Moving the editor's clock by 1000 before idling makes any time-based work fall due in
        // that idle pass.
        editor().now += 1000;
        editor().idle();
    }
    // Returns the first view of type View that fits, searching depth-first with each container
    // checked before its children, or nullptr when none fits.
    template <typename View>
    View* find(const std::function<bool(View&)>& fits)
    {
        std::function<View*(CView*)> walk = [&](CView* view) -> View* {
            if (auto* found = dynamic_cast<View*>(view); found && fits(*found)) return found;
            if (auto* container = dynamic_cast<CViewContainer*>(view))
                for (CView* child : container->getChildren())
                    if (View* found = walk(child)) return found;
            return nullptr;
        };
        return walk(editor().getFrame());
    }

    // Members are destroyed in reverse order, so the Plug goes first, while the bundle, the timer
    // and the function table are still in place.
    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeSteppedEditor);
    int window = 0;
};

TEST_P(SliderReadout, ADraggedMacroFaderShowsItsValueAboveItUntilReleased)
{
    // A global Bend macro: its row in the macro list shows a fader.
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    // A bend macro inserted with -1 as its scale, which makes it global.
    insert->type = kMacroTypeBend;
    post(*plug, std::move(insert));
    ASSERT_TRUE(editor().open(&window));
    // The MACROS page, as its selector chooses it.
    CTagUpdate page(CRect(), nullptr, kGUIPage);
    page.setValue(1.0f);
    editor().valueChanged(&page);
    tick();
    auto* readout = find<SliderTooltip>([](SliderTooltip&) { return true; });
    ASSERT_NE(readout, nullptr) << "the layout holds the read-out";
    // Only a visible fader tagged kGlobalMacroParamOffset is taken, which is the new macro's
    // fader.
    auto* fader = find<SLineFader>([](SLineFader& f) { return f.getTag() == kGlobalMacroParamOffset && f.isVisible(); });
    ASSERT_NE(fader, nullptr);
    const CRect shown = fader->frameRect();
    auto* backend = static_cast<HeadlessFrameBackend*>(editor().getFrame()->getBackend());
    // The backend's pointer is placed 10 pixels right of and 2 pixels below the fader's top-left
    // corner, in frame coordinates, then converted to the fader's local coordinates for the mouse
    // calls.
    backend->pointer = CPoint(shown.left + 10, shown.top + 2);
    CPoint local = fader->frameToLocal(backend->pointer);
    fader->onMouseDown(local, kLButton);
    // A 20-pixel rightward drag with the left button held.
    CPoint moved(local.x + 20, local.y);
    fader->onMouseMoved(moved, kLButton);
    tick();
    // The read-out shows only when the preference is on.
    EXPECT_EQ(readout->isVisible(), GetParam());
    if (GetParam()) {
        EXPECT_EQ(readout->getTag(), kGlobalMacroParamOffset);
        // The read-out carries the macro parameter's current value and sits 5 pixels above the
        // fader's top, aligned with its left edge.
        EXPECT_FLOAT_EQ(readout->getValue(), plug->getParameter(kGlobalMacroParamOffset));
        EXPECT_GT(readout->getValue(), 0.0f) << "the drag moved the macro";
        EXPECT_EQ(readout->getViewSize().bottom, shown.top - 5);
        EXPECT_EQ(readout->getViewSize().left, shown.left);
    }
    // Releasing with no buttons held must hide the read-out in both runs.
    fader->onMouseUp(moved, 0);
    tick();
    EXPECT_FALSE(readout->isVisible());
    editor().close();
}

// Runs the suite twice, with false and then true.
INSTANTIATE_TEST_SUITE_P(Preference, SliderReadout, ::testing::Bool());

}  // namespace
