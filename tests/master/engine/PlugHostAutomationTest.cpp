// The master in a host through the VST3 adapter: what the host's automation
// hands it inside its process call.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/vst3wrap/VST3Wrap.h"
#include "tools/orvix-host/HostObjects.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new rareri::Plug(audioMaster); }

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class HostAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        wrap = new VST3Wrap;
        ASSERT_EQ(wrap->initialize(&hostApp), kResultOk);
        // No idle run of the parameter actions races the ones a test makes.
        removeIdleInstance(&plug());
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = 1;
        post(plug(), std::move(insert));  // and selects it
        plug().idle();
        waitForWorker(plug());
    }
    void TearDown() override
    {
        wrap->terminate();
        wrap->release();
    }
    Plug& plug() { return *static_cast<Plug*>(wrap->getEffect()); }

    host::HostApplication hostApp;
    VST3Wrap* wrap = nullptr;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
};

}  // namespace

// A lane the host plays hands its value at every block, even with the
// transport stopped: a value the parameter holds already gives the engine
// nothing to do (no record posted, so no publication), a moved one acts.
TEST_F(HostAutomation, ALaneRepeatingTheValueAParameterHoldsChangesNothing)
{
    ASSERT_EQ(plug().activeIndex.load(), 1);
    struct Case {
        const char* what;
        int32_t index;
        float movedPlain;
    };
    for (const auto& [what, index, movedPlain] : {Case{"Global Macro 1", kGlobalMacroParamOffset, 0.25f},
                                                    Case{"Scale", kParamScale, 0.0f}}) {
        SCOPED_TRACE(what);
        // Three blocks of the host's process call (a flush: parameters
        // only) handing the parameter's value, then the main thread's idle;
        // answers the records posted, which the held worker keeps.
        auto blocks = [&](float value) {
            const double hostValue = plug().convertHostValue(index, true, value);
            EDLHold hold(plug());
            hold.waitForExclusive();
            host::ParameterChanges changes;
            int32 slot = 0;
            changes.addParameterData(ParamID(index), slot)->addPoint(0, hostValue, slot);
            for (int block = 0; block < 3; ++block) {
                ProcessData data{};
                data.inputParameterChanges = &changes;
                wrap->process(data);
            }
            plug().idle();
            int posted = 0;
            for (EDLEntryPtr entry; plug().entryQueue.try_dequeue(entry);) ++posted;
            return posted;
        };
        EXPECT_EQ(blocks(plug().getParameter(index)), 0) << "the value held";
        const float moved = plug().toNormalised(index, movedPlain);
        EXPECT_GT(blocks(moved), 0) << "a moved value";
        EXPECT_EQ(blocks(moved), 0) << "the moved value again";
    }
}
