// A project reopened: the master's editor opened on a saved state shows the
// tuning table's selected row, the scale list where it was scrolled (on a
// whole row), and the scale creator's grid with the entries that do not
// apply to the saved relation shown "-" and closed to edits.
#include "tests/master/editor/Control/OpenEditor.h"
#include "tests/master/editor/FindView.h"

#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Creators/ScaleCreatorTable.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/editor/TuningTable/TuningTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The editor opened anew on a saved state, one step on.
struct Reopened {
    explicit Reopened(const std::string& state) : e(state) { e.step(); }
    template <typename View>
    View* view()
    {
        return findView<View>(e.editor().getFrame());
    }
    OpenEditor e;
};

// How far the scale list is scrolled, in pixels from its top.
float listOffset(ScaleList& list)
{
    nTableRow* first = list.getRowViews().empty() ? nullptr : list.getRowViews().front();
    return first ? list.getMarginTop() - float(first->getViewSize().top) : 0.0f;
}

}  // namespace

TEST(ReopenedProject, TheTuningTableSelectsItsSavedRows)
{
    std::string state;
    {
        OpenEditor e;
        ASSERT_TRUE(e.opened);
        auto* table = findView<TuningTable>(e.editor().getFrame());
        ASSERT_NE(table, nullptr);
        table->selectOnlyStep(2);
        table->selectStepRows(4, true);
        e.step();
        state = e.state();
    }
    Reopened reopened(state);
    auto* table = reopened.view<TuningTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->selectedSteps(), (std::vector<int>{2, 4}));
}

// Scrolled to the end, the list's top row stands whole under the heading,
// and a rename, the wheel and a reopening keep it on a whole row.
TEST(ReopenedProject, TheScaleListKeepsAWholeRowAtItsTop)
{
    std::string state;
    float offset = 0;
    {
        OpenEditor e;
        ASSERT_TRUE(e.opened);
        for (int i = 0; i < 12; ++i) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
        e.step();
        auto* list = findView<ScaleList>(e.editor().getFrame());
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->getRowCount(), 10);
        list->setScrollY(1.0f);
        e.step();
        offset = listOffset(*list);
        EXPECT_GT(offset, 0.0f);
        EXPECT_EQ(std::fmod(offset, 24.0f), 0.0f) << offset;
        // The last row (the add marker below it) shows whole.
        const CRect last = list->getRowViews().back()->getViewSize();
        EXPECT_LE(float(last.bottom) + 24.0f, float(list->getHeight())) << last.bottom;

        e.post(std::make_unique<ScaleNameEDLEntry>(list->getRowCount() - 1, "Renamed at the end"));
        e.step();
        e.step();
        EXPECT_EQ(listOffset(*list), offset) << "after a rename";

        list->onWheel(CPoint(list->getViewSize().left + 20, list->getViewSize().top + 20), 1.0f, 0);
        e.step();
        EXPECT_EQ(listOffset(*list), offset - 24.0f) << "a notch up";
        list->onWheel(CPoint(list->getViewSize().left + 20, list->getViewSize().top + 20), -1.0f, 0);
        e.step();
        EXPECT_EQ(listOffset(*list), offset) << "a notch down";
        state = e.state();
    }
    Reopened reopened(state);
    auto* list = reopened.view<ScaleList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listOffset(*list), offset) << "reopened";
}

// A Rank 3 scale with its default relation: COEFF A applies only with a
// PERIOD COEFF, so both generators' COEFF A read "-" and take no edit.
TEST(ReopenedProject, TheRank3GridShowsTheEntriesThatDoNotApply)
{
    std::string state;
    int rank3 = -1;
    {
        OpenEditor e;
        ASSERT_TRUE(e.opened);
        ScaleCreators& creators = e.plug->scaleCreators();
        for (int c = 0; c < creators.creatorCount(); ++c)
            if (creators.creatorName(c) == "Rank 3") rank3 = c;
        ASSERT_GE(rank3, 0);
        e.post(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, rank3));
        e.step();
        if (!e.plug->activeScale()->scaleCache)
            e.post(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
        e.step();
        state = e.state();
    }
    Reopened reopened(state);
    reopened.e.step();
    ScaleCreatorTable* grid = nullptr;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* table = dynamic_cast<ScaleCreatorTable*>(view); table && table->creator == rank3) grid = table;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(reopened.e.editor().getFrame());
    ASSERT_NE(grid, nullptr);
    int checked = 0;
    for (nTableRow* row : grid->getRowViews())
        for (size_t c = 0; row && c < row->getCellCount(); ++c) {
            auto* cell = dynamic_cast<CTTText*>(row->getCell(c));
            if (!cell) continue;
            const int p = int(cell->getTag()) - kCreatorValueTags - 1000 * rank3;
            const bool coeffA = p == 6 || p == 7;
            EXPECT_EQ(cell->isDisabled(), coeffA) << "entry " << p;
            if (coeffA) {
                EXPECT_EQ(cell->getText(), "-") << "entry " << p;
                ++checked;
            }
        }
    EXPECT_EQ(checked, 2);
}
