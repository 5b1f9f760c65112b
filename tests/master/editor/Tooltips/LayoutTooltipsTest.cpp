// Every control of the master's layout that has a tooltip shows it in the
// help line when the pointer rests on it (headless, on each page of the
// full editor).
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Platform/kit/CControl.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/kit/CViewContainer.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/model/Macro.h"
#include "master/editor/Tooltips/MasterTooltips.h"
#include "tests/master/editor/HeadlessMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct LayoutTooltips : ::testing::Test, HeadlessMasterEditor {
    // Whether the view and all its containers are shown.
    static bool shown(const CView* view)
    {
        for (const CView* v = view; v; v = v->getParentView())
            if (!v->isVisible()) return false;
        return true;
    }
    // Every control of the view tree, also those the layout did not list
    // (table cells, a table's insert marker, graphs made by their areas).
    static void collectControls(CView* view, std::vector<CControl*>& out)
    {
        if (auto* control = dynamic_cast<CControl*>(view)) out.push_back(control);
        if (auto* wrapper = dynamic_cast<iControlWrapper*>(view))
            if (auto* wrapped = dynamic_cast<CView*>(wrapper->getWrapped()); wrapped && wrapped != view)
                collectControls(wrapped, out);
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) collectControls(child, out);
    }
    // Whether the view is the topmost one at a frame point; a table takes
    // the pointer for its rows, so there its cell under the point counts.
    bool topmostAt(CView* view, const CPoint& where)
    {
        CView* hit = editor().getFrame()->getViewAt(where, true);
        if (hit == view) return true;
        auto* table = dynamic_cast<nTable*>(hit);
        return table && table->getCellViewAt(table->frameToLocal(where)) == view;
    }
    // Rests the pointer on each shown control with a tooltip that is the
    // topmost view there; answers the tags checked.
    std::set<int> checkShownControls()
    {
        PlugEd& ed = editor();
        std::vector<CControl*> controls;
        collectControls(ed.getFrame(), controls);
        std::set<int> checked;
        for (CControl* control : controls) {
            const int tag = control->getTag();
            if (tag < 0 || checked.count(tag)) continue;
            const std::string text = masterTooltipText(ed, tag);
            CView* view = control;
            if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) view = dynamic_cast<CView*>(wrapper->getWrapped());
            if (text.empty() || !view || !shown(view)) continue;
            const CRect r = view->getViewSize();
            const CPoint centre = view->localToFrame({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            if (!topmostAt(view, centre)) continue;  // covered by another view
            // What the idle step does with the pointer there (it runs at most
            // 30 times a second, so the test takes its two steps itself).
            static_cast<HeadlessFrameBackend*>(ed.getFrame()->getBackend())->pointer = centre;
            int under = -1;
            ed.getTagAt(int(centre.x), int(centre.y), under);
            ed.showMouseoverHelp(under, -1);
            EXPECT_EQ(ed.helpText(), text) << "tag " << tag;
            checked.insert(tag);
        }
        return checked;
    }

};

TEST_F(LayoutTooltips, EveryShownControlWithATooltipShowsItsText)
{
    PlugEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    // A Scale morph macro shows the scale list's MORPH column.
    auto morph = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    morph->type = kMacroTypeScaleMorph;
    post(*plug, std::move(morph));
    ed.idle();
    std::set<int> checked;
    for (int graph : {0, 1})
        for (int page : {0, 1, 2}) {
            ed.uiPage = page;
            ed.uiGraphDisplay = graph;
            ed.relayout();
            ed.idle();
            // A drawing pass builds the rows the tables build as they draw.
            CRecordingContext drawn;
            static_cast<HeadlessFrameBackend*>(ed.getFrame()->getBackend())->paint(&drawn, true);
            const std::set<int> more = checkShownControls();
            checked.insert(more.begin(), more.end());
        }
    // The header, page selector, scale information, scale list, tuning
    // table, macros, keyboard and graphs are reached on these pages; so are
    // the views that carry a tag of their own: the scale list's STEPS and
    // MORPH cells and its "+", the tuning line, both graphs and the graph
    // box's GRAPH button, and the tooltip bar itself.
    EXPECT_GE(checked.size(), 20u);
    for (int tag : {528, 529, 530, 593, 722, 723, 745, 766}) EXPECT_TRUE(checked.count(tag)) << "tag " << tag;
    ed.close();
}

// The "+" below a Bend macro's step list and a Switch macro's discrete list
// says what it adds.
TEST_F(LayoutTooltips, TheStepListsAddMarkersShowTheirText)
{
    PlugEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    ASSERT_EQ(masterTooltipText(ed, rareri::kGUIMacroStepListInsert), "Add a new destination for this macro.");
    for (int type : {kMacroTypeBend, kMacroTypeSwitch}) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = type;
        post(*plug, std::move(insert));
        ed.uiPage = 1;
        ed.relayout();
        ed.idle();
        CControl list(CRect(), nullptr, rareri::kGUIMacroList);
        list.setValue(0);
        ed.valueChanged(&list);
        ed.idle();
        CRecordingContext drawn;
        static_cast<HeadlessFrameBackend*>(ed.getFrame()->getBackend())->paint(&drawn, true);
        EXPECT_TRUE(checkShownControls().count(rareri::kGUIMacroStepListInsert)) << "macro type " << type;
    }
    ed.close();
}

}  // namespace
