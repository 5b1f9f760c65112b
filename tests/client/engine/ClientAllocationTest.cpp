// Once running, the client's audio-thread work allocates nothing: a dense
// pitch-bend stream, dumps, panic and settings changes included.
#include "tests/client/engine/DenseStream.h"
#include "tests/client/engine/TestMaster.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

TEST(ClientAllocation, ProcessAllocatesNothing)
{
    TestMaster master;
    ASSERT_TRUE(master.loaded());
    // Detunes step through -27, -18, …, 27 by key modulo 7; key 10, for example, gives 3·9 − 27 =
    // 0.
    for (int k = 0; k < 128; ++k) master.detune(k, (k % 7) * 9.0 - 27.0);
    master.publish();
    Plug plug(&CountingHost::callback);
    DenseStream stream(plug);
    auto set = [&](int index, float plain) { plug.setParameter(index, plug.toNormalised(index, plain)); };

    struct Setting {
        int method;
        int mode;
        int sysexMode;
    };
    // One row per retuning method, with Mono and MPE voice modes also tried under MIDI pitch bend.
    const Setting settings[] = {{kMethodMidiPB, kVoiceModePoly, 0}, {kMethodMidiPB, kVoiceModeMono, 0},
                                {kMethodMidiPB, kVoiceModeMPE, 0},  {kMethodVstDetune, kVoiceModePoly, 0},
                                {kMethodFb01, kVoiceModePoly, 0},   {kMethodMtsSysex, kVoiceModePoly, kSysexSingleNote},
                                {kMethodWaldorf, kVoiceModePoly, 0}};
    for (const Setting& s : settings) {
        set(kRetuningMethod, static_cast<float>(s.method));
        set(kVoiceMode, static_cast<float>(s.mode));
        set(kSysexMode, static_cast<float>(s.sysexMode));
        set(kGlideTriggerMode, kGlideAlways);
        set(kGlideTime, 0.05f);
        for (int i = 0; i < 200; ++i)  // warm up: event lists reach their working size
            stream.block();
        // The counter is zeroed before counting starts, so only the measured 2000 blocks are
        // counted.
        allocations.store(0);
        counting = true;
        for (int i = 0; i < 2000; ++i) {
            if (i == 500) master.publish();  // a retune: refresh, dump or continuous bends
            // Here 900 % 3 is 0, so the panic is always requested with argument 0.
            if (i == 900) plug.requestPanic(i % 3);
            stream.block();
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "method " << s.method << " mode " << s.mode;
    }
    // The host received events, so the measured blocks did produce output.
    EXPECT_GT(CountingHost::events, 0);
}
