// The client without the shared library: every query falls back, and received
// MIDI Tuning Standard messages retune the client's own table.

#include "client/engine/NearestKey.h"
#include "client/engine/OrvixClientBinding.h"
#include "client/engine/TuningClient.h"

#include "Platform/vst2/VstRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace midiclient;

namespace {

using Bytes = std::vector<unsigned char>;

// Deregisters the client instead of deleting it, so each ClientPtr ends its registration when it
// goes out of scope.
struct ClientDeleter {
    void operator()(TuningClient* client) const { deregisterTuningClient(client); }
};
using ClientPtr = std::unique_ptr<TuningClient, ClientDeleter>;

// Interval from b up to a in cents: a = 2b gives 1200.
double cents(double a, double b) { return 1200.0 * std::log2(a / b); }

// A bulk dump (sub-ID 01) with every key at 12-TET and one key replaced.
Bytes bulkDump(int key, std::array<unsigned char, 3> keyBytes, const char* name = "Test tuning     ")
{
    // Six header bytes come first, then 16 name bytes, so key data starts at offset 22 with three
    // bytes per key. The 61 * 3 edits below rely on this layout.
    Bytes bytes = {0xF0, 0x7E, 0x00, 0x08, 0x01, 0x00};
    for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<unsigned char>(name[i]));
    for (int k = 0; k < 128; ++k) {
        if (k == key)
            bytes.insert(bytes.end(), keyBytes.begin(), keyBytes.end());
        else
            bytes.insert(bytes.end(), {static_cast<unsigned char>(k), 0, 0});
    }
    // Written as 0, not computed from the data.
    bytes.push_back(0x00);  // checksum
    bytes.push_back(0xF7);
    return bytes;
}

bool parse(TuningClient* client, const Bytes& bytes)
{
    return clientParseMidiData(client, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

TEST(TuningClientFallback, NoLibraryAnswersTwelveTetAndDefaults)
{
    // Valid only in a build where the binding found no library, so every answer below comes from
    // the client's own defaults.
    ASSERT_EQ(orvixClientBinding().library, nullptr);
    ClientPtr client(registerTuningClient());
    EXPECT_FALSE(clientHasMaster(client.get()));
    EXPECT_EQ(clientPeriodRatio(client.get()), 2.0);
    EXPECT_EQ(clientMapSize(client.get()), 12);
    EXPECT_EQ(clientMapStartKey(client.get()), 60);
    EXPECT_EQ(clientRefKey(client.get()), 69);
    EXPECT_TRUE(clientMasterIsBypassed(client.get()));
    EXPECT_STREQ(clientScaleName(client.get()), "12-TET");
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(client.get(), 69, 0), 440.0);
    EXPECT_EQ(clientRetuningInSemitones(client.get(), 61, 0), 0.0);
    EXPECT_EQ(clientRetuningAsRatio(client.get(), 61, 0), 1.0);
    EXPECT_FALSE(clientShouldFilterNote(client.get(), 60, 0));
    // 0 while no retuning has been signalled.
    EXPECT_EQ(clientNotifyKeyForRetuning(client.get()), 0);
    const VstTimeInfo* time = clientTimeInfo(client.get(), 0);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->tempo, 120.0);
    EXPECT_EQ(time->timeSigNumerator, 4);

    // A null handle answers the plain 12-TET values.
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(nullptr, 57, 0), 220.0);
    // A null handle gives an empty name, while a real client without a master answers "12-TET".
    EXPECT_STREQ(clientScaleName(nullptr), "");
    EXPECT_EQ(clientTimeInfo(nullptr, 0), nullptr);
    EXPECT_FALSE(clientParseMidiData(nullptr, nullptr, 0));
}

TEST(TuningClientFallback, NearestKeyDecidesAtTheGeometricMidpoint)
{
    ClientPtr client(registerTuningClient());
    // The geometric mean of keys 69 and 70, 440 × 2^(1/24) ≈ 452.9 Hz. Exactly there the answer is
    // the upper key, and 0.01% lower it is 69.
    const double midpoint = 440.0 * std::pow(2.0, 0.5 / 12.0);  // between keys 69 and 70
    struct Case {
        double frequency;
        int key;
    };
    const Case cases[] = {
        {440.0, 69}, {midpoint, 70}, {midpoint * 0.9999, 69}, {1.0, 0}, {30000.0, 127}, {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clientFrequencyToNote(client.get(), c.frequency, 0), c.key) << c.frequency;
        EXPECT_EQ(clientFrequencyToNote(nullptr, c.frequency, 0), c.key) << c.frequency;
    }
    int channel = 5;
    EXPECT_EQ(clientFrequencyToNoteAndChannel(client.get(), midpoint, channel), 70);
    // The fallback also writes channel 0 back through the reference.
    EXPECT_EQ(channel, 0);
}

TEST(TuningMessages, BulkDumpSetsKeysAndName)
{
    ClientPtr client(registerTuningClient());
    // Key byte 69 with both fraction bytes 0 is exactly key 69's 12-TET pitch, 440 Hz.
    EXPECT_TRUE(parse(client.get(), bulkDump(69, {0x45, 0x00, 0x00})));
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(client.get(), 69, 0), 440.0);
    EXPECT_STREQ(clientScaleName(client.get()), "Test tuning     ");

    // Half a semitone up on key 60; 7F 7F 7F leaves key 61 as it was.
    Bytes bytes = bulkDump(60, {60, 0x40, 0x00});
    bytes[6 + 16 + 61 * 3] = 0x7F;
    bytes[6 + 16 + 61 * 3 + 1] = 0x7F;
    bytes[6 + 16 + 61 * 3 + 2] = 0x7F;
    // Preset value that must survive the 7F 7F 7F entry unchanged.
    client->localTable[61] = 123.0;
    EXPECT_TRUE(parse(client.get(), bytes));
    EXPECT_NEAR(cents(clientNoteToFrequency(client.get(), 60, 0), twelveTetFrequency(60)), 50.0, 0.01);
    EXPECT_EQ(client->localTable[61], 123.0);
    // The tolerance allows for the 14-bit fraction.
    EXPECT_NEAR(clientRetuningInSemitones(client.get(), 60, 0), 0.5, 1e-4);
}

TEST(TuningMessages, ScaleOctaveAndSingleNoteForms)
{
    ClientPtr client(registerTuningClient());
    // Real-time 1-byte scale/octave: A is 10 cents sharp.
    Bytes oneByte = {0xF0, 0x7F, 0x7F, 0x08, 0x08, 0x03, 0x7F, 0x7F};
    for (int pc = 0; pc < 12; ++pc) oneByte.push_back(pc == 9 ? 74 : 64);
    oneByte.push_back(0xF7);
    EXPECT_TRUE(parse(client.get(), oneByte));
    // Keys 9, 57, 69 and 117 are all pitch class 9, one octave apart.
    for (int key : {9, 57, 69, 117})
        EXPECT_NEAR(cents(client->localTable[key], twelveTetFrequency(key)), 10.0, 1e-9) << key;
    EXPECT_NEAR(cents(client->localTable[60], twelveTetFrequency(60)), 0.0, 1e-9);

    // Real-time 2-byte scale/octave: 7F 7F on C is a whole semitone up.
    Bytes twoByte = {0xF0, 0x7F, 0x7F, 0x08, 0x09, 0x03, 0x7F, 0x7F};
    for (int pc = 0; pc < 12; ++pc) {
        // 0x40 0x00 is no change for the other pitch classes.
        if (pc == 0)
            twoByte.insert(twoByte.end(), {0x7F, 0x7F});
        else
            twoByte.insert(twoByte.end(), {0x40, 0x00});
    }
    twoByte.push_back(0xF7);
    EXPECT_TRUE(parse(client.get(), twoByte));
    EXPECT_NEAR(cents(client->localTable[60], twelveTetFrequency(60)), 100.0, 1e-9);

    // Single note change: key 64 to 64.25 semitones, key 65 "no change".
    client->localTable[65] = 77.0;
    // Two key entries follow the header. Key 64 gets fraction 0x2000, a quarter of a semitone or
    // 25 cents.
    const Bytes single = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02, 64, 64, 0x20, 0x00, 65, 0x7F, 0x7F, 0x7F, 0xF7};
    EXPECT_TRUE(parse(client.get(), single));
    EXPECT_NEAR(cents(client->localTable[64], twelveTetFrequency(64)), 25.0, 0.01);
    EXPECT_EQ(client->localTable[65], 77.0);
}

TEST(TuningMessages, OtherSysexIsNotATuningMessage)
{
    ClientPtr client(registerTuningClient());
    // None of these four may be accepted as a tuning message.
    const Bytes cases[] = {
        {0xF0, 0x43, 0x10, 0x08, 0x01, 0xF7},  // not universal
        {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7},  // identity request
        {0xF0, 0x7E, 0x00, 0x08},              // cut before the sub-ID
        {0x90, 0x3C, 0x40},                    // not sysex at all
    };
    for (const Bytes& bytes : cases) EXPECT_FALSE(parse(client.get(), bytes));
    // Rejected messages leave the local table marked valid.
    EXPECT_TRUE(client->localTableValid);
    // A dump cut short changes what arrived and nothing else.
    Bytes cut = bulkDump(0, {0, 0, 0});
    // 40 bytes keep the 22-byte header and name plus keys 0 to 5, with no end byte. The parse
    // still succeeds and higher keys stay at 12-TET.
    cut.resize(40);
    EXPECT_TRUE(parse(client.get(), cut));
    EXPECT_DOUBLE_EQ(clientNoteToFrequency(client.get(), 100, 0), twelveTetFrequency(100));
}
