// The edit worker runs creators and stores values while the editor reads
// texts, enabled states, changed marks and menus of the same scale.

#include "tests/master/model/FakeEngine.h"

#include "master/creators/ScaleCreators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace rareri;

namespace {

// Clears and adds only update a count of entries since the last clear, so the test can check that
// fillParameterMenu wrote entries without looking at their text.
class CountingMenu : public ParameterMenu {
public:
    void removeAllEntries() override { entries = 0; }
    void addEntry(const std::string&) override { ++entries; }
    int entries = 0;
};

TEST(CreatorThreads, WorkerAndEditorShareTheCreators)
{
    FakeEngine engine;
    ScaleCreators creators(engine);
    // The scale is given the creators and a callback that reads engine.measure, and the worker
    // then passes engine.active into every setParameterValue and createSteps call.
    engine.active.reset(new Scale([&engine] { return engine.measure; }, &engine, kScaleMacroParamOffset, &creators));
    std::atomic<bool> done{false};

    std::thread worker([&] {
        std::vector<GeneratorInfo> generators;
        for (int round = 0; round < 60; ++round) {
            for (int c = 0; c < creators.creatorCount(); ++c) {
                // The parameter index steps through the creator's parameters by round, so round 7
                // with three parameters picks p = 1, and the stored value cycles from 1 to 9.
                const int p = round % creators.parameterCount(c);
                creators.setParameterValue(engine.active, c, p, CreatorValue::fromInt(1 + round % 9));
                creators.createSteps(engine.active, c, generators, round % 2 == 0, true, false);
            }
        }
        done = true;
    });

    char buffer[256];
    CountingMenu menu;
    int reads = 0;
    // The reads == 0 condition forces at least one full pass over every creator even if the worker
    // finishes before this loop starts, so the menu has always been filled once.
    while (!done || reads == 0) {
        for (int c = 0; c < creators.creatorCount(); ++c) {
            for (int p = 0; p < creators.parameterCount(c); ++p) {
                creators.parameterText(c, p, buffer, p % 2 == 1, -1);
                creators.creator(c)->isParameterEnabled(p, false);
                creators.takeParameterChanged(c, p);
            }
            creators.fillParameterMenu(c, 2, &menu);
        }
        ++reads;
    }
    worker.join();
    EXPECT_GT(menu.entries, 0);
}

}  // namespace
