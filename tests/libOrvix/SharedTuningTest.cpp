/*
 * Exercises the process-wide tuning state through the Orvix_ C functions: values set through the
 * setters come back through the getters, and the table keeps one address across updates. All tests
 * share one process, so each reads counters and client counts first and checks the change rather
 * than an absolute value. Only the default-state check needs an untouched process, and it gets one
 * from a death test. Reinitialize restores the defaults but keeps the table address, both notify
 * counters and the MIDI client registrations.
 */
#include "libOrvix/Orvix.h"
#include "Platform/vst2/VstRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Equal temperament with key 69 at 440 Hz; key 60 gives 440 · 2^(-9/12) ≈ 261.625565, the value
// checked separately below.
double twelveTet(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

}  // namespace

namespace {

// What a fresh process answers; empty when all is as it should be.
std::string freshStateProblems()
{
    std::string problems;
    // Each failed check adds its label as one line, so the child can print every failure at once
    // and still report the result through its exit code alone.
    const auto check = [&](bool ok, const char* what) {
        if (!ok) problems += std::string(what) + "\n";
    };
    const double* table = Orvix_GetTuningTable();
    for (int key = 0; key < 128; ++key) check(std::fabs(table[key] - twelveTet(key)) < 1e-9, "12-TET table");
    check(std::fabs(table[60] - 261.625565) < 1e-6, "middle C");
    check(std::string(Orvix_GetScaleName()) == "12-TET", "scale name");
    check(Orvix_GetPeriodRatio() == 2.0, "period");
    check(Orvix_GetMapSize() == 12, "map size");
    check(Orvix_GetMapStartKey() == 60, "map start");
    check(Orvix_GetRefKey() == 69, "reference key");
    check(!Orvix_HasMaster(nullptr), "no master");
    check(!Orvix_MasterIsBypassed(), "not bypassed");
    check(!Orvix_ShouldFilterNote(60, 0), "no filter");
    check(Orvix_GetNotifyKeyForRetuning() == 0, "retuning key");
    check(Orvix_GetNotifyKeyForDump() == 0, "dump key");
    check(Orvix_GetMultiChannelTuningTable(0) == nullptr, "no multi-channel table");
    check(!Orvix_UseMultiChannelTuning(0), "no multi-channel tuning");
    check(!Orvix_HasIPC(), "no IPC");
    check(Orvix_GetNumOrvixClients() == 0, "no clients");
    // The default record is 120 beats per minute in 4/4 with no flags set.
    const VstTimeInfo* time = Orvix_GetTimeInfo(0);
    check(time->tempo == 120.0 && time->timeSigNumerator == 4 && time->timeSigDenominator == 4 && time->flags == 0,
          "time info");
    return problems;
}

}  // namespace

// The process-wide state as a fresh process has it, whatever ran before:
// the check runs in a new process of this test program.
TEST(SharedTuning, StartsAsTheClientFallback)
{
    // The threadsafe style re-runs the test program for this one test instead of forking, so the
    // child starts from untouched globals rather than a copy of what earlier tests set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any stderr output, so only the exit code decides; the printed
    // labels appear in the failure message when it is not 0.
    EXPECT_EXIT(
        {
            const std::string problems = freshStateProblems();
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SharedTuning, PublishedValuesReadBackInPlace)
{
    // Taken before the update so the test can show the new values land in the same array.
    const double* table = Orvix_GetTuningTable();
    double tuning[128];
    for (int key = 0; key < 128; ++key) tuning[key] = 100.0 + key;
    // Read first because other tests may already have raised the counter.
    const int retuning = Orvix_GetNotifyKeyForRetuning();
    Orvix_SetNoteTunings(tuning);
    EXPECT_EQ(Orvix_GetTuningTable(), table);
    EXPECT_EQ(table[5], 105.0);
    EXPECT_EQ(Orvix_GetNotifyKeyForRetuning(), retuning + 1);

    // The getter must report 128 for this byte, not -128.
    Orvix_SetMapSize(static_cast<signed char>(128));  // arrives as -128
    Orvix_SetMapStartKey(0);
    Orvix_SetRefKey(127);
    Orvix_SetPeriodRatio(3.0 / 2.0);
    EXPECT_EQ(Orvix_GetMapSize(), 128);
    EXPECT_EQ(Orvix_GetMapStartKey(), 0);
    EXPECT_EQ(Orvix_GetRefKey(), 127);
    EXPECT_EQ(Orvix_GetPeriodRatio(), 1.5);

    const int dump = Orvix_GetNotifyKeyForDump();
    Orvix_SendDump();
    EXPECT_EQ(Orvix_GetNotifyKeyForDump(), dump + 1);
}

TEST(SharedTuning, ScaleNameIsCutAndCopiedPerCall)
{
    Orvix_SetScaleName(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(Orvix_GetScaleName()), std::string(255, 'x'));
    // Because the returned pointer is refreshed on the next call, a caller that needs an older
    // name has to copy it first.
    const char* first = Orvix_GetScaleName();
    Orvix_SetScaleName("Just");
    EXPECT_STREQ(Orvix_GetScaleName(), "Just");
    EXPECT_STREQ(first, "Just");  // the same thread-local copy, refreshed
}

TEST(SharedTuning, NoteFilterBitsPerChannelAndKey)
{
    // Sixteen channels of four 32-bit words cover 128 keys each: key k on channel c is word 4c +
    // k/32, bit k%32, so channel 3 key 60 is word 13, bit 28.
    uint32_t words[64] = {};
    words[4 * 3 + 60 / 32] |= 1u << (60 % 32);                         // channel 3, key 60
    for (int c = 0; c < 16; ++c) words[4 * c + 1] |= 1u << (33 % 32);  // key 33 on every channel
    const int retuning = Orvix_GetNotifyKeyForRetuning();
    Orvix_SetNoteFilter(words);
    // Setting the filter raises the retuning counter just as new tunings do.
    EXPECT_EQ(Orvix_GetNotifyKeyForRetuning(), retuning + 1);

    struct Case {
        int key, channel;
        bool filtered;
    };
    // Channels 255 and -1 answer like a channel holding only the every-channel bit: key 33 is
    // filtered, key 60 (set on channel 3 alone) is not.
    const Case cases[] = {
        {60, 3, true},    {60, 2, false},  {60 + 128, 3, true},  // key & 127
        {60, 255, false}, {33, 255, true}, {33, -1, true},      {33, 7, true}, {34, 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Orvix_ShouldFilterNote(c.key, c.channel), c.filtered) << c.key << " " << c.channel;
        EXPECT_EQ(Orvix_ShouldFilterNoteMultiChannel(c.key, c.channel), c.filtered);
    }
}

TEST(SharedTuning, MasterRegistrationAndReinitialize)
{
    int clientA = 0, clientB = 0;
    const int before = Orvix_GetNumMidiClients();
    Orvix_RegisterMidiClient(&clientA);
    Orvix_RegisterMidiClient(&clientA);  // a handle counts once
    Orvix_RegisterMidiClient(&clientB);
    EXPECT_EQ(Orvix_GetNumMidiClients(), before + 2);

    // With a null handle registered as master, HasMaster answers true even when asked with another
    // handle.
    Orvix_RegisterMaster(nullptr);
    EXPECT_TRUE(Orvix_HasMaster(&clientA));
    Orvix_SetMasterBypassed(true);
    EXPECT_TRUE(Orvix_MasterIsBypassed());
    Orvix_SetScaleName("Mine");
    const double* table = Orvix_GetTuningTable();
    const int retuning = Orvix_GetNotifyKeyForRetuning();
    const int dump = Orvix_GetNotifyKeyForDump();

    // Master, bypass, name, table contents, filter and map size go back to defaults; the table
    // address, both counters and the MIDI client count stay.
    Orvix_Reinitialize();
    EXPECT_FALSE(Orvix_HasMaster(nullptr));
    EXPECT_FALSE(Orvix_MasterIsBypassed());
    EXPECT_STREQ(Orvix_GetScaleName(), "12-TET");
    EXPECT_EQ(Orvix_GetTuningTable(), table);
    EXPECT_DOUBLE_EQ(table[69], 440.0);
    EXPECT_FALSE(Orvix_ShouldFilterNote(33, 255));
    EXPECT_EQ(Orvix_GetMapSize(), 12);
    EXPECT_EQ(Orvix_GetNotifyKeyForRetuning(), retuning);
    EXPECT_EQ(Orvix_GetNotifyKeyForDump(), dump);
    EXPECT_EQ(Orvix_GetNumMidiClients(), before + 2);

    Orvix_RegisterMaster(nullptr);
    Orvix_DeregisterMaster();
    EXPECT_FALSE(Orvix_HasMaster(nullptr));
    // Deregistering the same handle twice removes it once, bringing the count back to its value
    // before the test.
    Orvix_DeregisterMidiClient(&clientA);
    Orvix_DeregisterMidiClient(&clientA);
    Orvix_DeregisterMidiClient(&clientB);
    EXPECT_EQ(Orvix_GetNumMidiClients(), before);
}

TEST(SharedTuning, TimeInfoCopiesWhatIsSupplied)
{
    VstTimeInfo record{};
    record.tempo = 97.5;
    record.timeSigNumerator = 7;
    record.timeSigDenominator = 8;
    Orvix_SupplyTimeInfo(&record, sizeof record);
    EXPECT_EQ(Orvix_GetTimeInfo(0)->tempo, 97.5);
    EXPECT_EQ(Orvix_GetTimeInfo(0)->timeSigNumerator, 7);

    // A null record leaves the stored values as they were.
    Orvix_SupplyTimeInfo(nullptr, 88);  // ignored
    record.tempo = 60.0;
    record.timeSigNumerator = 3;
    // Only the given number of leading bytes are copied, so fields past that length keep their
    // earlier values.
    Orvix_SupplyTimeInfo(&record, offsetof(VstTimeInfo, barStartPos));  // tempo is inside, the signature not
    EXPECT_EQ(Orvix_GetTimeInfo(0)->tempo, 60.0);
    EXPECT_EQ(Orvix_GetTimeInfo(0)->timeSigNumerator, 7);
}
