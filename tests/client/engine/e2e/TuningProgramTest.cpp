// The client's tuning program messages against a real synthesizer: a tuning
// dumped to tuning program p (and bank b) is played by FluidSynth once the
// client's tuning program select of p reaches a channel, and FluidSynth
// answers the client's dump request with that tuning.
//
// FluidSynth stores tunings sent as single-note messages (with and without a
// bank) and answers requests with bulk dumps, but does not take bulk dumps
// in: the tuning goes in as the client's full single-note dump, and its bulk
// form is compared with the answer to the request.
#include "tests/client/engine/ClientHost.h"
#include "tests/support/PitchMeasure.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kOrgan = 16;  // drawbar organ: a steady pitch
constexpr int kProgram = 9;
const int kKeys[] = {48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72};

// Every key off 12-TET by a different amount, within +-35 cents. FluidSynth
// plays pitches truncated to whole cents: half-cent offsets keep that within
// half a cent of the dumped tuning on every key.
double dumpedCents(int key) { return ((key * 29) % 71) - 34.5; }

struct Synth {
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings{new_fluid_settings(),
                                                                                 &delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth{nullptr, &delete_fluid_synth};
    bool loaded = false;

    Synth()
    {
        fluid_settings_setnum(settings.get(), "synth.sample-rate", kRate);
        fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
        fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
        synth.reset(new_fluid_synth(settings.get()));
        loaded = fluid_synth_sfload(synth.get(), ORVIX_SOUNDFONT, 1) != FLUID_FAILED;
        for (int c = 0; c < 2; ++c) fluid_synth_program_change(synth.get(), c, kOrgan);
    }
    // A whole system-exclusive message (F0 ... F7); true when FluidSynth took it.
    bool sysex(const std::vector<unsigned char>& message, std::vector<unsigned char>* answer = nullptr)
    {
        char response[1024];
        int responseLength = sizeof response;
        int handled = 0;
        const int result = fluid_synth_sysex(synth.get(), reinterpret_cast<const char*>(message.data()) + 1,
                                             static_cast<int>(message.size()) - 2, answer ? response : nullptr,
                                             answer ? &responseLength : nullptr, &handled, 0);
        if (answer) answer->assign(response, response + (handled ? responseLength : 0));
        return result == FLUID_OK && handled;
    }
    void controller(const SentEvent& e) { fluid_synth_cc(synth.get(), e.status() & 0x0F, e.bytes[1], e.bytes[2]); }
    // The pitch of a key held on a channel, in Hz, near the expected one.
    double pitchOf(int channel, int key, double expected)
    {
        fluid_synth_all_sounds_off(synth.get(), -1);
        std::vector<float> left(static_cast<size_t>(0.5 * kRate)), right(left.size());
        fluid_synth_noteon(synth.get(), channel, key, 100);
        fluid_synth_write_float(synth.get(), static_cast<int>(left.size()), left.data(), 0, 1, right.data(), 0, 1);
        fluid_synth_noteoff(synth.get(), channel, key);
        return measurePitch(left, kRate, static_cast<size_t>(0.15 * kRate), static_cast<size_t>(0.12 * kRate),
                            expected);
    }
};

struct TuningProgram : ::testing::Test, ClientFixture {
    double current[128];
    void SetUp() override
    {
        for (int k = 0; k < 128; ++k) current[k] = 440.0 * std::pow(2.0, (k - 69 + dumpedCents(k) / 100.0) / 12.0);
    }
    // The messages of the client's full dump in one form.
    std::vector<std::vector<unsigned char>> dump(int form, const DumpSettings& s)
    {
        std::vector<std::vector<unsigned char>> messages;
        unsigned char buffer[kLargestDump];
        int key = 0;
        do {
            const int length = buildTuningSysex(buffer, form, s, current, key, nullptr, false);
            if (length == 0) break;
            messages.emplace_back(buffer, buffer + length);
        } while (form == kSysexSingleNote && key < 128);
        return messages;
    }
};

}  // namespace

TEST_F(TuningProgram, FluidSynthPlaysTheSelectedTuningProgram)
{
    for (const int bank : {0, 3}) {  // Tuning Bank Number OFF, and bank 2
        SCOPED_TRACE(bank ? "with a bank" : "without a bank");
        Synth fluid;
        ASSERT_TRUE(fluid.loaded) << "sound font " << ORVIX_SOUNDFONT;
        set(kRetuningMethod, kMethodMtsSysex);
        set(kTuningBankNum, static_cast<float>(bank));
        set(kTuningProgNum, kProgram);
        set(kChanHi, 0);
        set(kChanLo, 0);
        take();

        DumpSettings s;
        s.bank = bank;
        s.program = kProgram;
        s.singleLimit = 127;
        s.name = "Dumped";
        for (const auto& message : dump(kSysexSingleNote, s)) ASSERT_TRUE(fluid.sysex(message));

        // The request names the program FluidSynth now holds: it answers
        // with the tuning, note data as the client's own bulk dump has it.
        plug.sendDumpRequest();
        const auto request = take();
        ASSERT_EQ(request.size(), 1u);
        std::vector<unsigned char> answer;
        ASSERT_TRUE(fluid.sysex(request[0].sysex, &answer));
        const auto bulk = dump(kSysexBulk, s)[0];
        // The note data after the name (FluidSynth's answer comes without F0).
        const size_t ours = bank ? 23 : 22, theirs = bank ? 22 : 21;
        ASSERT_GE(answer.size(), theirs + 384);
        for (int k = 0; k < 128; ++k) {
            const int a = bulk[ours + 3 * k] * 16384 + bulk[ours + 3 * k + 1] * 128 + bulk[ours + 3 * k + 2];
            const int b =
                answer[theirs + 3 * k] * 16384 + answer[theirs + 3 * k + 1] * 128 + answer[theirs + 3 * k + 2];
            EXPECT_LE(std::abs(a - b), 1) << "key " << k;
        }

        // Channel 1 gets the program select, channel 2 stays in 12-TET: the
        // difference is the dumped tuning, whatever the sound font's own.
        plug.sendTuningProgramSelect();
        const auto select = take();
        ASSERT_EQ(select.size(), bank ? 6u : 3u);
        for (const SentEvent& e : select) {
            ASSERT_EQ(e.status(), 0xB0);
            fluid.controller(e);
        }
        for (const int key : kKeys) {
            const double twelveTet = 440.0 * std::pow(2.0, (key - 69) / 12.0);
            const double cents =
                1200.0 * std::log2(fluid.pitchOf(0, key, current[key]) / fluid.pitchOf(1, key, twelveTet));
            EXPECT_NEAR(cents, dumpedCents(key), 1.0) << "key " << key;
        }
    }
}
