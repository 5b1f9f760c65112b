/*
 * Tests the client engine's voice allocator, its bend helpers and its glide state in isolation,
 * against a Tuning the test edits directly. The Poly fixture always calls configure, then
 * setPendingMask, then applyPendingMask, so the channel mask is in force before any note. play()
 * calls stealVoice before noteOn, so a full channel set frees a channel before the new key is
 * placed. The glide tests set elapsed by hand and call offset() to sample the pitch at that
 * moment.
 */
#include "client/engine/VoiceManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace midiclient;

namespace {

// Passed to noteOn in every call except the MPE test, which passes 0.0 in its place.
constexpr double kMeasure = std::numeric_limits<double>::quiet_NaN();
// Lies outside the 0 to 127 range of a MIDI data byte.
constexpr int kNoRequest = 0x80;

struct Poly : ::testing::Test {
    Tuning tuning;
    VoiceManager voices{tuning};

    void setUp(int mode, int priority, std::uint16_t mask, bool mpeReceive = false)
    {
        voices.configure(mode, priority, mpeReceive, false, false, false);
        voices.setPendingMask(mask);
        voices.applyPendingMask();
    }

    // Plays a key the way the event road does: steal first, then allocate.
    StealResult play(int key, std::uint16_t* allocated = nullptr)
    {
        const StealResult stolen = voices.stealVoice(key, 0, true);
        // noteOn returns the channel mask given to the key, or 0 when the key gets no channel.
        const std::uint16_t mask = voices.noteOn(0, key, kNoRequest, kMeasure, 0.0);
        if (allocated) *allocated = mask;
        return stolen;
    }
};

}  // namespace

TEST(BendValues, FourteenBitBendsWithinTheRanges)
{
    struct Case {
        double semitones;
        int value;
    };
    // Values past the range clamp: +3 semitones gives 16383 and −5 gives 0.
    const Case cases[] = {{0.14, 8765}, {-0.2, 7372}, {0.5, 10239}, {0.0, 8192}, {3.0, 16383}, {-5.0, 0}};
    for (const Case& c : cases) EXPECT_EQ(bendValue(c.semitones, 2.0, 2.0), c.value) << c.semitones;
    // 8765 = 0x44 × 128 + 0x3D, so the low 7 bits and the high bits split into the two bend data
    // bytes.
    EXPECT_EQ(bendValue(0.14, 2.0, 2.0) & 0x7F, 0x3D);
    EXPECT_EQ(bendValue(0.14, 2.0, 2.0) >> 7, 0x44);
    EXPECT_EQ(bendValue(1.0, 2.0, 0.0), 8192);  // no range upwards
    EXPECT_EQ(bendValue(std::nan(""), 2.0, 2.0), 8192);

    // The 14-bit wheel maps linearly from −down through 0 at 8192 to +up.
    EXPECT_DOUBLE_EQ(wheelSemitones(0, 12.0, 12.0), -12.0);
    EXPECT_DOUBLE_EQ(wheelSemitones(8192, 12.0, 12.0), 0.0);
    EXPECT_DOUBLE_EQ(wheelSemitones(16383, 12.0, 12.0), 12.0);
}

TEST_F(Poly, LastPriorityStealsTheOldestVoice)
{
    // Three channels, so the fourth key must steal one of them.
    setUp(kVoiceModePoly, kPriorityLast, 0b1110);  // channels 2 to 4
    std::uint16_t first = 0, fourth = 0;
    play(60, &first);
    play(62);
    play(64);
    const StealResult stolen = play(65, &fourth);
    EXPECT_EQ(stolen.outputKey, 60);
    EXPECT_EQ(1u << stolen.channel, first);
    EXPECT_EQ(fourth, first);  // the freed channel takes the new key
    EXPECT_TRUE(voices.isKeySounding(65, stolen.channel));
    EXPECT_FALSE(voices.isKeySounding(60, 16));
}

TEST_F(Poly, AllSixteenChannelsSetInMonoHoldSixteenVoicesOncePoly)
{
    // A host sends the channel set while the client is still in Mono, where
    // all sixteen channels mean "keep the input channel" (one voice).
    setUp(kVoiceModeMono, kPriorityLast, 0xFFFF);
    // The mask set under Mono stays in force after switching to Poly, so two keys get different
    // channels.
    voices.configure(kVoiceModePoly, kPriorityLast, false, false, false, false);
    std::uint16_t first = 0, second = 0;
    play(60, &first);
    const StealResult stolen = play(64, &second);
    EXPECT_EQ(stolen.channel, 255);  // nothing stolen
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(voices.isKeySounding(60, 16));
}

TEST_F(Poly, FirstPriorityDropsTheNewKey)
{
    // Three channels are already held when the fourth key comes. allocated starts at 1 to show
    // that noteOn writes 0.
    setUp(kVoiceModePoly, kPriorityFirst, 0b1110);
    play(60);
    play(62);
    play(64);
    std::uint16_t allocated = 1;
    EXPECT_EQ(play(65, &allocated).channel, 255);
    EXPECT_EQ(allocated, 0);
    EXPECT_TRUE(voices.isKeySounding(60, 16));
}

TEST_F(Poly, HighPriorityKeepsTheHighKeys)
{
    setUp(kVoiceModePoly, kPriorityHigh, 0b1110);
    std::uint16_t channelOf60 = 0, allocated = 0;
    play(60, &channelOf60);
    play(64);
    play(67);
    // 55 is below every sounding key and is dropped. Key 70 then displaces the lowest key, 60, and
    // takes over its channel.
    EXPECT_EQ(play(55, &allocated).channel, 255);
    EXPECT_EQ(allocated, 0);
    const StealResult stolen = play(70, &allocated);
    EXPECT_EQ(stolen.outputKey, 60);
    EXPECT_EQ(allocated, channelOf60);
}

TEST_F(Poly, MonoLowPriorityLetsOnlyLowerKeysTakeOver)
{
    // Only bit 15 is set, so monoChannel() reports 15.
    setUp(kVoiceModeMono, kPriorityLow, 0x8000);
    EXPECT_EQ(voices.noteOn(0, 60, kNoRequest, kMeasure, 0.0), 0x8000);
    EXPECT_EQ(voices.monoChannel(), 15);
    // 62 is above the held 60, so under Low priority stealVoice reports outputKey −1 and the
    // note-on gets no channel.
    EXPECT_EQ(voices.stealVoice(62, 0, true).outputKey, -1);  // ignored
    EXPECT_EQ(voices.noteOn(0, 62, kNoRequest, kMeasure, 0.0), 0);
    const StealResult stolen = voices.stealVoice(58, 0, true);
    EXPECT_EQ(stolen.outputKey, 60);
    EXPECT_EQ(stolen.channel, 15);
    EXPECT_EQ(voices.noteOn(0, 58, kNoRequest, kMeasure, 0.0), 0x8000);
    EXPECT_EQ(voices.monoKey(), 58);
}

TEST_F(Poly, ReleasedVoicesFreeTheirChannels)
{
    // Two channels. Releasing 60 frees its channel, and 62 takes it.
    setUp(kVoiceModePoly, kPriorityFirst, 0b0110);
    std::uint16_t a = 0, b = 0, c = 0;
    play(60, &a);
    play(61, &b);
    EXPECT_EQ(voices.noteOff(0, 60), a);
    play(62, &c);
    EXPECT_EQ(c, a);
    EXPECT_EQ(voices.noteOff(0, 99), 0);
    // The same key from another input channel is another note.
    EXPECT_EQ(voices.noteOff(1, 61), 0);
    EXPECT_EQ(voices.noteOff(0, 61), b);
}

TEST_F(Poly, MpePerNoteBendLandsOnTheNeighbouringKeysTuning)
{
    setUp(kVoiceModeMPE, kPriorityLast, 0xFFFE, true);
    // Key 61 sits 80 cents above key 60, so a wheel of half a step toward it gives 0.5 × 0.8 = 0.4
    // semitones.
    tuning.current[61] = tuning.current[60] * std::pow(2.0, 80.0 / 1200.0);
    voices.noteOn(3, 60, kNoRequest, 0.0, 0.0);
    EXPECT_EQ(voices.setWheel(3, 0.5), 1u << 3);
    EXPECT_NEAR(voices.channelBend(3, false), 0.4, 1e-12);
    // A bend of −200 semitones reaches far below key 0.
    voices.setWheel(3, -200.0);  // far below key 0: clamped, never out of bounds
    EXPECT_TRUE(std::isfinite(voices.channelBend(3, false)));
}

TEST(Glide, TimeScalesWithTheIntervalAndCurveZeroIsLinearInHertz)
{
    Tuning tuning;
    tuning.current[69] = 440.0;
    tuning.current[81] = 880.0;
    tuning.current[93] = 1760.0;
    GlideState glide;
    glide.tuning = &tuning;
    glide.glideTime = 1.0;
    // At scaling 100, the two-octave interval from 69 to 93 turns glideTime 1.0 into an effective
    // 2.0.
    glide.scaling = 100.0;
    glide.always = true;
    glide.start(69, 0.0);
    glide.start(93, 10.0);  // two octaves
    EXPECT_DOUBLE_EQ(glide.effectiveTime(), 2.0);

    GlideState linear;
    linear.tuning = &tuning;
    linear.glideTime = 1.0;
    linear.always = true;
    // At curve 0, halfway from 440 to 880 Hz is 660 Hz, not the geometric 622.25 Hz.
    linear.setCurve(0.0);
    linear.start(69, 0.0);
    linear.start(81, 0.0);
    linear.elapsed = 0.5;
    linear.offset();
    EXPECT_NEAR(linear.currentFrequency, 660.0, 1e-9);
    // elapsed is past the glide time, so the glide ends with no offset.
    linear.elapsed = 1.5;
    EXPECT_EQ(linear.offset(), 0.0);
    EXPECT_FALSE(linear.gliding);
}

TEST(Glide, RetriggerOnTheSameKeyAtFullScalingJumps)
{
    Tuning tuning;
    GlideState glide;
    glide.tuning = &tuning;
    glide.glideTime = 1.0;
    glide.scaling = 100.0;  // an interval of 0 gives a glide time of 0
    glide.always = true;
    glide.start(60, 0.0);
    glide.start(72, 0.0);
    glide.elapsed = 0.5;
    glide.offset();
    // Restarting on the key already reached gives a zero interval and a zero glide time, and the
    // offset must still be finite.
    glide.start(72, 0.5);
    EXPECT_TRUE(std::isfinite(glide.offset()));
    EXPECT_FALSE(glide.gliding);
}

TEST(Glide, ChangingTheTimeKeepsThePitchContinuous)
{
    Tuning tuning;
    tuning.current[69] = 440.0;
    tuning.current[81] = 880.0;
    GlideState glide;
    glide.tuning = &tuning;
    glide.glideTime = 1.0;
    glide.always = true;
    glide.start(69, 0.0);
    glide.start(81, 0.0);
    glide.elapsed = 0.25;
    const double before = glide.offset();
    // Doubling the time doubles elapsed from 0.25 to 0.5. The glide stays at the same fraction,
    // one quarter, so the pitch does not jump.
    glide.setTime(2.0);
    EXPECT_NEAR(glide.offset(), before, 1e-9);
    EXPECT_NEAR(glide.elapsed, 0.5, 1e-12);
    // A zero glide time ends the glide at once.
    glide.setTime(0.0);
    EXPECT_FALSE(glide.gliding);
}
