/*
 * Tests the idle list against a host timer pumped by hand. The fixture offers a ManualTimerSource
 * to IdleRunLoop, each fire() runs one tick, and the shared calls log shows which instances and
 * editors idled and in what order. Teardown takes both effects off the list before withdrawing the
 * timer. The tests show the timer running only while the list is non-empty.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/PlugBase.h"
#include "Platform/os/IdleRunLoop.h"

namespace {

// Effects and editors both append here; it is cleared before each firing and at teardown.
std::vector<std::string> calls;

PlugParameter idleTestTable[] = {{"Level", "", 0.5f, 0, 1, kCurveLinear, 0, 0}};

class CountingEditor : public AEffEditor {
public:
    explicit CountingEditor(std::string name) : name(std::move(name)) {}
    void idle() override { calls.push_back(name + " editor"); }
    std::string name;
};

class IdleEffect : public PlugBase {
public:
    explicit IdleEffect(std::string name, bool withEditor = false)
        : PlugBase(nullptr, 1, 1, 0x49646C65, idleTestTable, 0), name(std::move(name))
    {
        // The editor takes the effect's name, so a's editor logs as a editor.
        if (withEditor) setEditor(new CountingEditor(this->name));
    }
    void idle() override
    {
        calls.push_back(name);
        // Leaving from inside its own idle exercises removal during a firing.
        if (removeSelf) removeIdleInstance(this);
    }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
    std::string name;
    bool removeSelf = false;
};

// The host's run loop, pumped by hand.
class IdleTimerTest : public ::testing::Test {
protected:
    IdleTimerTest() { IdleRunLoop::offerHostTimer(&host); }
    ~IdleTimerTest() override
    {
        // Called for both effects in every test, including ones never added or already removed.
        for (IdleEffect* e : {&a, &b}) removeIdleInstance(e);
        IdleRunLoop::withdrawHostTimer(&host);
        calls.clear();
    }
    std::vector<std::string> fire()
    {
        calls.clear();
        host.fire();
        return calls;
    }
    ManualTimerSource host;
    IdleEffect a{"a", true}, b{"b"};
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(IdleTimerTest, RunsExactlyWhileInstancesAreListed)
{
    EXPECT_FALSE(host.isRunning());
    addIdleInstance(&a);
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(host.interval(), 10);
    // One firing idles each listed instance, then that instance's editor.
    EXPECT_EQ(fire(), (Calls{"a", "a editor"}));
    EXPECT_EQ(fire(), (Calls{"a", "a editor"}));
    removeIdleInstance(&a);
    EXPECT_FALSE(host.isRunning());
    EXPECT_FALSE(IdleRunLoop::isRunning());
}

TEST_F(IdleTimerTest, InstancesIdleInTheOrderAdded)
{
    addIdleInstance(&b);
    addIdleInstance(&a);
    EXPECT_EQ(fire(), (Calls{"b", "a", "a editor"}));
    removeIdleInstance(&b);
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(fire(), (Calls{"a", "a editor"}));
}

TEST_F(IdleTimerTest, AddedTwiceIdlesTwiceAndOneRemoveTakesBoth)
{
    addIdleInstance(&b);
    addIdleInstance(&b);
    EXPECT_EQ(idleInstanceCount(), 2u);
    // The duplicate entry idles b twice per firing; the single remove below takes both entries and
    // stops the timer.
    EXPECT_EQ(fire(), (Calls{"b", "b"}));
    removeIdleInstance(&b);
    EXPECT_EQ(idleInstanceCount(), 0u);
    EXPECT_FALSE(host.isRunning());
}

TEST_F(IdleTimerTest, AnInstanceMayLeaveDuringAFiring)
{
    addIdleInstance(&b);
    addIdleInstance(&a);
    b.removeSelf = true;
    // b leaves in its own idle; the list is read anew, so a takes b's place
    // and gets its idle with the next firing.
    EXPECT_EQ(fire(), (Calls{"b"}));
    EXPECT_EQ(fire(), (Calls{"a", "a editor"}));
}
