// The master in a host through the VST3 adapter: every edit of the user's
// that no parameter shows tells the host its project changed (the component
// handler's setDirty), once per idle step; what the host itself did (a
// parameter it moved, a state it loaded) does not.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "Platform/os/ThreadTimerSource.h"
#include "tests/support/ManualIdleTimer.h"
#include "tools/orvix-host/HostObjects.h"

#include <algorithm>
#include <functional>
#include <string>
#include <atomic>
#include <future>
#include <vector>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new rareri::Plug(audioMaster); }

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);
// The idle step fires only when a test says so, on its own thread.
ManualIdleTimer idleTimer;

class HostDirty : public ::testing::Test {
protected:
    void SetUp() override
    {
        wrap = new VST3Wrap;
        ASSERT_EQ(wrap->initialize(&hostApp), kResultOk);
        wrap->setComponentHandler(&handler);
        post(plug(), std::make_unique<ScaleNameEDLEntry>(0, "first"));
        idleStep();
        handler.log.clear();
    }
    void TearDown() override
    {
        wrap->terminate();
        wrap->release();
    }
    Plug& plug() { return *static_cast<Plug*>(wrap->getEffect()); }
    void idleStep()
    {
        waitForWorker(plug());
        idleTimer.source.fire();
    }
    long notices() const { return std::count(handler.log.begin(), handler.log.end(), "setDirty 1"); }
    long performEdits() const
    {
        return std::count_if(handler.log.begin(), handler.log.end(),
                             [](const std::string& line) { return line.starts_with("performEdit"); });
    }
    // One idle step on a timer thread of our own (a host that offers no run
    // loop, as DAWs do while no plug-in window is open).
    void ownTimerStep()
    {
        waitForWorker(plug());
        ThreadTimerSource own;
        std::promise<void> stepped;
        std::atomic<bool> once{false};
        own.startTimer(1, [&] {
            if (once.exchange(true)) return;
            idleTimer.source.fire();
            stepped.set_value();
        });
        stepped.get_future().wait();
        own.stopTimer();
    }
    std::vector<char> savedState()
    {
        host::MemoryStream stream;
        wrap->getState(&stream);
        return stream.data;
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    host::HostApplication hostApp;
    host::ComponentHandler handler;
    VST3Wrap* wrap = nullptr;
};

struct DirtyCase {
    const char* what;
    std::function<void(Plug&, VST3Wrap&)> act;
    long notices;
};

TEST_F(HostDirty, EditsOfTheUserAndNotTheHostsMarkTheProject)
{
    const std::vector<char> saved = [this] {
        host::MemoryStream stream;
        wrap->getState(&stream);
        return stream.data;
    }();
    const DirtyCase cases[] = {
        {"nothing done", [](Plug&, VST3Wrap&) {}, 0},
        {"a scale renamed", [](Plug& p, VST3Wrap&) { p.postEntry(std::make_unique<ScaleNameEDLEntry>(0, "x")); }, 1},
        {"two edits in one step",
         [](Plug& p, VST3Wrap&) {
             p.postEntry(std::make_unique<ScaleNameEDLEntry>(0, "y"));
             p.postEntry(std::make_unique<ScaleNameEDLEntry>(0, "z"));
         },
         1},
        {"an undo", [](Plug& p, VST3Wrap&) { p.postEntry(std::make_unique<EDLEntry>(kEDLUndo, false)); }, 1},
        {"a scale inserted",
         [](Plug& p, VST3Wrap&) {
             auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
             insert->scale = 1;
             p.postEntry(std::move(insert));
         },
         1},
        {"a direct change of the editor", [](Plug& p, VST3Wrap&) { p.editMade(); }, 1},
        {"the host moves Scale", [](Plug&, VST3Wrap& w) { w.setParamNormalized(kParamScale, 1.0); }, 0},
        {"the host loads a state",
         [&saved](Plug&, VST3Wrap& w) {
             host::MemoryStream stream(saved);
             w.setState(&stream);
         },
         0},
    };
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(c.what);
        handler.log.clear();
        c.act(plug(), *wrap);
        idleStep();
        idleStep();
        EXPECT_EQ(notices(), c.notices);
    }
}

// Without a host timer the idle step runs on our own thread, where the host
// must not be called: the project's notice and the Scale parameter following
// a selection wait for a step on the host's thread.
TEST_F(HostDirty, OurOwnTimerThreadLeavesTheHostsCallsToTheHostsThread)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug().postEntry(std::move(insert));
    idleStep();
    idleStep();
    handler.log.clear();
    plug().editMade();
    plug().postEntry(std::make_unique<ScaleEDLEntry>(plug().activeIndex.load() == 0 ? 1 : 0, 0));
    ownTimerStep();
    EXPECT_EQ(handler.log, std::vector<std::string>{});
    idleStep();
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(performEdits(), 1);
}

// A scale chosen by MIDI while only our own timer runs is the Scale
// parameter's value at once: the state saved then selects it, and the host
// hears of it at its next step.
TEST_F(HostDirty, AScaleChosenByMidiWithoutAHostTimerIsSaved)
{
    for (int i = 0; i < 2; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = 0;
        plug().postEntry(std::move(insert));
    }
    plug().postEntry(std::make_unique<ScaleSelectMidiEDLEntry>(false, 6, 0, -1));
    idleStep();
    idleStep();
    ASSERT_EQ(plug().activeIndex.load(), 0);
    handler.log.clear();

    VstMidiEvent program{};
    program.type = kVstMidiType;
    program.byteSize = sizeof program;
    program.midiData[0] = static_cast<char>(0xC0);
    program.midiData[1] = 2;
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = reinterpret_cast<VstEvent*>(&program);
    plug().processEvents(&block);
    ownTimerStep();
    ownTimerStep();
    ASSERT_EQ(plug().activeIndex.load(), 2);
    const std::vector<char> saved = savedState();

    VST3Wrap* fresh = new VST3Wrap;
    ASSERT_EQ(fresh->initialize(&hostApp), kResultOk);
    host::MemoryStream stream(saved);
    EXPECT_EQ(fresh->setState(&stream), kResultOk);
    EXPECT_EQ(static_cast<Plug*>(fresh->getEffect())->activeIndex.load(), 2);
    fresh->terminate();
    fresh->release();

    EXPECT_EQ(performEdits(), 0);
    idleStep();
    EXPECT_EQ(performEdits(), 1);
}

}  // namespace
