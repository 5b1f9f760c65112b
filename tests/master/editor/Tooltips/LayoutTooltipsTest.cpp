// Every control of the master's layout that has a tooltip shows it in the
// help line when the pointer rests on it (headless, on each page of the
// full editor).
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/PlugEd.h"
#include "master/editor/Tooltips/MasterTooltips.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct LayoutTooltips : ::testing::Test {
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // Whether the view and all its containers are shown.
    static bool shown(const CView* view)
    {
        for (const CView* v = view; v; v = v->getParentView())
            if (!v->isVisible()) return false;
        return true;
    }
    // Rests the pointer on each shown control with a tooltip that is the
    // topmost view there; answers the tags checked.
    std::set<int> checkShownControls()
    {
        PlugEd& ed = editor();
        std::set<int> checked;
        for (int i = 0; i < ed.getControlCount(); ++i) {
            CControl* control = ed.getControl(i);
            const int tag = control ? control->getTag() : -1;
            if (tag < 0 || checked.count(tag)) continue;
            const std::string text = masterTooltipText(ed, tag);
            CView* view = control;
            if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) view = dynamic_cast<CView*>(wrapper->getWrapped());
            if (text.empty() || !view || !shown(view)) continue;
            const CRect r = view->getViewSize();
            const CPoint centre = view->localToFrame({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            if (ed.getFrame()->getViewAt(centre, true) != view) continue;  // covered by another view
            // What the idle step does with the pointer there (it runs at most
            // 30 times a second, so the test takes its two steps itself).
            int under = -1;
            ed.getTagAt(int(centre.x), int(centre.y), under);
            ed.showMouseoverHelp(under, -1);
            EXPECT_EQ(ed.helpText(), text) << "tag " << tag;
            checked.insert(tag);
        }
        return checked;
    }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

TEST_F(LayoutTooltips, EveryShownControlWithATooltipShowsItsText)
{
    PlugEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    std::set<int> checked;
    for (int page : {0, 1, 2}) {
        ed.uiPage = page;
        ed.relayout();
        const std::set<int> more = checkShownControls();
        checked.insert(more.begin(), more.end());
    }
    // The header, page selector, scale information, scale list, tuning
    // table, macros, keyboard and graphs are reached on these pages.
    EXPECT_GE(checked.size(), 20u);
    ed.close();
}

}  // namespace
