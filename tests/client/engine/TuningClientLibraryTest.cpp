// The client with the shared library loaded: it follows the master while one
// is registered and falls back to its own table when the master goes away.

#include "client/engine/OrvixClientBinding.h"
#include "client/engine/TuningClient.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

using namespace midiclient;

namespace {

struct ClientDeleter {
    void operator()(TuningClient* client) const { deregisterTuningClient(client); }
};
using ClientPtr = std::unique_ptr<TuningClient, ClientDeleter>;

// The master's side of the library, looked up in the same loaded copy.
template <class Function>
Function master(const char* name)
{
    auto function = reinterpret_cast<Function>(dlsym(orvixClientBinding().library, name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

}  // namespace

TEST(TuningClientLibrary, FollowsTheMasterAndFallsBackWhenItLeaves)
{
    ASSERT_NE(orvixClientBinding().library, nullptr);
    auto registerMaster = master<void (*)(void*)>("Orvix_RegisterMaster");
    auto deregisterMaster = master<void (*)()>("Orvix_DeregisterMaster");
    auto setTunings = master<void (*)(const double*)>("Orvix_SetNoteTunings");
    auto setName = master<void (*)(const char*)>("Orvix_SetScaleName");
    auto setFilter = master<void (*)(const uint32_t*)>("Orvix_SetNoteFilter");
    auto clientCount = master<int (*)()>("Orvix_GetNumMidiClients");

    ClientPtr client(registerTuningClient());
    EXPECT_EQ(clientCount(), 1);
    EXPECT_FALSE(clientHasMaster(client.get()));
    EXPECT_FALSE(clientMasterIsBypassed(client.get()));  // the library's answer, not the fallback

    double tuning[128];
    for (int key = 0; key < 128; ++key) tuning[key] = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    tuning[60] *= std::pow(2.0, 14.0 / 1200.0);  // 14 cents sharp
    tuning[61] = 0.0;                            // unusable entries
    tuning[62] = std::numeric_limits<double>::quiet_NaN();
    setTunings(tuning);
    setName("Fourteen");
    registerMaster(nullptr);
    const int key = clientNotifyKeyForRetuning(client.get());

    EXPECT_TRUE(clientHasMaster(client.get()));
    EXPECT_STREQ(clientScaleName(client.get()), "Fourteen");
    EXPECT_NEAR(clientRetuningInSemitones(client.get(), 60, 0), 0.14, 1e-9);
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(client.get(), 61, 0), 440.0 * std::pow(2.0, -8.0 / 12.0));
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(client.get(), 62, 0), 440.0 * std::pow(2.0, -7.0 / 12.0));
    EXPECT_EQ(clientRetuningInSemitones(client.get(), 62, 0), 0.0);

    uint32_t filter[64] = {};
    filter[4 * 2 + 1] = 1u << (60 - 32);  // key 60 on channel 2
    setFilter(filter);
    EXPECT_EQ(clientNotifyKeyForRetuning(client.get()), key + 1);
    EXPECT_TRUE(clientShouldFilterNote(client.get(), 60, 2));
    EXPECT_FALSE(clientShouldFilterNote(client.get(), 60, 3));
    EXPECT_NE(clientFrequencyToNote(client.get(), tuning[60], 2), 60);  // filtered keys are skipped
    EXPECT_EQ(clientFrequencyToNote(client.get(), tuning[60], 3), 60);

    // The master leaves mid-note: the client's own 12-TET table answers again.
    deregisterMaster();
    EXPECT_FALSE(clientHasMaster(client.get()));
    EXPECT_FALSE(clientShouldFilterNote(client.get(), 60, 2));
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(client.get(), 60, 0), 440.0 * std::pow(2.0, -9.0 / 12.0));
    EXPECT_STREQ(clientScaleName(client.get()), "12-TET");

    client.reset();
    EXPECT_EQ(clientCount(), 0);
}
