// The real master and the real client in one process, joined only by the
// shared tuning library: the master publishes a scale and the client retunes
// the notes it is given to it.
#include "tests/client/engine/ClientHost.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Bend (range 2 semitones) that moves a key's 12-TET pitch to frequency.
int expectedBend(int key, double frequency)
{
    const double cents = 1200.0 * std::log2(frequency / (440.0 * std::pow(2.0, (key - 69) / 12.0)));
    return static_cast<int>(std::lround(8192.0 + cents / 200.0 * 8192.0));
}

TEST(MasterAndClient, ClientRetunesToTheScaleTheMasterPublishes)
{
    auto master = std::make_unique<rareri::Plug>(nullptr);
    ASSERT_TRUE(master->masterRegistered.load()) << "ORVIX_LIBRARY must name the built library";
    {
        rareri::ScaleHandle& scale = master->activeScale();
        std::lock_guard<rareri::Scale> lock(*scale);
        scale->definition.steps[6].ratio = {3.0, 2.0};  // key 67: a just fifth above the tonic
        scale->definition.steps[3].ratio = {5.0, 4.0};  // key 64: a just major third
        scale->update();
    }
    master->postEntry(rareri::makePlainEntry(rareri::kEDLForcedPublishRequest));
    master->waitUntilIdle();
    double published[128];
    master->copyPublishedTuning(published);
    ASSERT_NEAR(published[67] / published[60], 1.5, 1e-9);

    ClientFixture client;
    client.set(midiclient::kRetuningMethod, midiclient::kMethodMidiPB);
    client.set(midiclient::kVoiceMode, midiclient::kVoiceModePoly);
    client.set(midiclient::kInstPBUpRange, 2);
    client.set(midiclient::kInstPBDownRange, 2);
    client.block();
    client.midi(0xFE, 0, 0);  // an event block takes the new settings over
    client.block();
    client.take();

    for (int key : {60, 64, 67}) {
        client.midi(0x90, key, 100);
        const auto out = client.take();
        ASSERT_EQ(out.size(), 2u) << key;
        EXPECT_EQ(out[0].status() & 0xF0, 0xE0) << key;
        EXPECT_NEAR(out[0].bend(), expectedBend(key, published[key]), 1) << key;
        EXPECT_EQ(out[1].status() & 0xF0, 0x90) << key;
        EXPECT_EQ(out[1].bytes[1], key);
    }
}

}  // namespace
