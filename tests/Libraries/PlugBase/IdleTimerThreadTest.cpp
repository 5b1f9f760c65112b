#include <gtest/gtest.h>

#include <atomic>

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/PlugBase.h"
#include "Platform/os/IdleRunLoop.h"
#include "tests/support/EventCount.h"

namespace {

PlugParameter threadIdleTable[] = {{"Level", "", 0.5f, 0, 1, kCurveLinear, 0, 0}};

class TickingEditor : public AEffEditor {
public:
    void idle() override { ++ticks; }
    std::atomic<int> ticks{0};
};

class TickingEffect : public PlugBase {
public:
    TickingEffect() : PlugBase(nullptr, 1, 1, 0x5469636B, threadIdleTable, 0) {}
    TickingEditor& giveEditor()
    {
        setEditor(new TickingEditor);
        return static_cast<TickingEditor&>(*getEditor());
    }
    void idle() override { ticks.add(); }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
    EventCount ticks;
};

}  // namespace

// Without a host run loop the instances idle on the loop's own timer thread.
TEST(IdleTimerThread, OwnTimerGivesIdleUntilTheLastInstanceLeaves)
{
    TickingEffect first, second;
    addIdleInstance(&first);
    addIdleInstance(&second);
    first.ticks.waitFor(3);
    second.ticks.waitFor(3);
    removeIdleInstance(&first);
    EXPECT_TRUE(IdleRunLoop::isRunning());
    // Three more firings for the second: the first had as many chances to tick.
    const int firstTicks = first.ticks.count();
    second.ticks.waitFor(second.ticks.count() + 3);
    EXPECT_EQ(first.ticks.count(), firstTicks);
    removeIdleInstance(&second);
    EXPECT_FALSE(IdleRunLoop::isRunning());
}

// On our own timer thread (a DAW that offers no run loop while no plug-in
// window is open) an editor whose window is not open idles at every tenth
// firing; an open one, and the instances themselves, at every firing.
TEST(IdleTimerThread, AClosedEditorIdlesAtATenthOfTheRateOnOurOwnThread)
{
    TickingEffect closedOne, openOne;
    TickingEditor& closedEditor = closedOne.giveEditor();
    TickingEditor& openEditor = openOne.giveEditor();
    int window = 0;
    openEditor.open(&window);
    addIdleInstance(&closedOne);
    addIdleInstance(&openOne);
    openOne.ticks.waitFor(40);
    removeIdleInstance(&openOne);
    removeIdleInstance(&closedOne);  // the timer stops: every firing is counted
    EXPECT_EQ(openEditor.ticks.load(), openOne.ticks.count());
    const int firings = closedOne.ticks.count();
    EXPECT_GE(closedEditor.ticks.load(), firings / 10);
    EXPECT_LE(closedEditor.ticks.load(), (firings + 9) / 10);
    openEditor.close();
}
