/*
 * Tests reading, writing and timing MIDI files by building them byte by byte: the helpers form a
 * header chunk and track chunks, and the tests read them with readMidiFile, write them back with
 * writeMidiFile, check event ticks and bytes, turn ticks into seconds through the tempo map, and
 * check that malformed input is refused.
 */
#include <gtest/gtest.h>

#include "Platform/midifile/MidiFile.h"

namespace {
// Builds an "MThd" chunk: a four-byte big-endian length of 6, then format, track count and
// division as big-endian 16-bit values.
std::vector<uint8_t> header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            uint8_t(format >> 8),
            uint8_t(format),
            uint8_t(tracks >> 8),
            uint8_t(tracks),
            uint8_t(division >> 8),
            uint8_t(division)};
}
// Wraps a body in an "MTrk" chunk whose four-byte big-endian length has its top two bytes set to
// zero.
std::vector<uint8_t> track(std::vector<uint8_t> body)
{
    std::vector<uint8_t> out;
    out.reserve(8 + body.size());
    for (uint8_t b : {uint8_t('M'), uint8_t('T'), uint8_t('r'), uint8_t('k'), uint8_t(0), uint8_t(0),
                      uint8_t(body.size() >> 8), uint8_t(body.size())})
        out.push_back(b);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(MidiFile, ReadsRunningStatusSysexAndMeta)
{
    // Delta times are variable-length: 0x60 is 96 ticks, and 0x81 0x00 is 128, so the program
    // change lands at 96 + 128 = 224; the sysex length byte 0x03 is read but not kept in the event
    // bytes.
    auto data = cat(header(0, 1, 96), track({0x00, 0x90, 60,   100,               // note on
                                             0x60, 60,   0,                       // running status, 96 ticks later
                                             0x00, 0xF0, 0x03, 0x7D, 0x01, 0xF7,  // sysex
                                             0x81, 0x00, 0xC2, 5,                 // 128 ticks later, program change
                                             0x00, 0xFF, 0x2F, 0x00}));
    MidiFile f;
    std::string error;
    ASSERT_TRUE(readMidiFile(data.data(), data.size(), f, error)) << error;
    ASSERT_EQ(f.tracks.size(), 1u);
    const auto& ev = f.tracks[0].events;
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[1].tick, 96u);
    EXPECT_EQ(ev[1].bytes, (std::vector<uint8_t>{0x90, 60, 0}));
    EXPECT_TRUE(ev[2].isSysex());
    EXPECT_EQ(ev[2].bytes, (std::vector<uint8_t>{0xF0, 0x7D, 0x01, 0xF7}));
    EXPECT_EQ(ev[3].tick, 224u);
    EXPECT_EQ(ev[3].bytes, (std::vector<uint8_t>{0xC2, 5}));
    // Tick 96 is one quarter at division 96, and a quarter at the default 120 bpm lasts 0.5 s.
    EXPECT_DOUBLE_EQ(f.secondsAt(96), 0.5);  // default 120 bpm
}

TEST(MidiFile, WriteThenReadGivesTheSameEvents)
{
    MidiFile f;
    f.division = 480;
    f.tracks.resize(2);
    // Each tempo meta event carries three bytes of microseconds per quarter; the test's comments
    // give them as 120 bpm and then 60.
    f.tracks[0].events = {{0, {0xFF, 0x51, 0x07, 0xA1, 0x20}}};  // 120 bpm... then 60:
    f.tracks[0].events.push_back({480, {0xFF, 0x51, 0x0F, 0x42, 0x40}});
    f.tracks[1].events = {{0, {0x91, 64, 90}}, {960, {0x81, 64, 0}}, {1000, {0xF0, 1, 2, 0xF7}}};
    std::vector<uint8_t> bytes = writeMidiFile(f);
    MidiFile back;
    std::string error;
    ASSERT_TRUE(readMidiFile(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.tracks.size(), 2u);
    // Reading the written file adds an end-of-track event, so three events come back as four.
    ASSERT_EQ(back.tracks[1].events.size(), 4u);  // plus end of track
    EXPECT_EQ(back.tracks[1].events[1].tick, 960u);
    EXPECT_EQ(back.tracks[1].events[2].bytes, (std::vector<uint8_t>{0xF0, 1, 2, 0xF7}));
    // Ticks 0 to 480 take one quarter at 120 bpm (0.5 s) and ticks 480 to 960 one quarter at 60
    // bpm (1.0 s).
    EXPECT_DOUBLE_EQ(back.secondsAt(960), 0.5 + 1.0);  // a quarter at 120, then one at 60
}

TEST(MidiFile, TempoMapGivesTheSecondsOfEveryTick)
{
    MidiFile f;
    f.division = 480;
    f.tracks.resize(2);
    f.tracks[0].events = {{480, {0xFF, 0x51, 0x0F, 0x42, 0x40}},   // 60 bpm from the second quarter
                          {960, {0xFF, 0x51, 0x07, 0xA1, 0x20}}};  // overridden below: the later event wins
    // Tempo events from every track make one map; at tick 960 this track's 240 bpm is the tempo
    // that holds.
    f.tracks[1].events = {{960, {0xFF, 0x51, 0x03, 0xD0, 0x90}}};  // 240 bpm from the third
    const MidiTempoMap map(f);
    // Worked values: 720 is 0.5 s plus half a quarter at 60 bpm (1.0), and 1440 is 1.5 s plus a
    // quarter at 240 bpm (1.75).
    const std::pair<uint32_t, double> table[] = {{0, 0.0},   {240, 0.25}, {480, 0.5},
                                                 {720, 1.0}, {960, 1.5},  {1440, 1.75}};
    for (auto [tick, seconds] : table) {
        EXPECT_DOUBLE_EQ(map.secondsAt(tick), seconds) << tick;
        EXPECT_DOUBLE_EQ(f.secondsAt(tick), seconds) << tick;
    }
}

TEST(MidiFile, MalformedDataIsRefusedAndLeavesTheTargetAlone)
{
    // The lengths 0x8F 0xFF 0xFF keep their continuation bits set until the track ends, so the
    // length never finishes.
    const std::vector<std::vector<uint8_t>> bad = {
        {'M', 'T', 'h', 'x'},
        header(0, 1, 96),                                              // track missing
        cat(header(0, 1, 0), track({0x00, 0xFF, 0x2F, 0x00})),         // division 0
        cat(header(0, 1, 96), track({0x00, 60, 100})),                 // data without status
        cat(header(0, 1, 96), track({0x00, 0x90, 60})),                // truncated message
        cat(header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x7F})),        // meta longer than track
        cat(header(0, 1, 96), track({0x00, 0xF0, 0x8F, 0xFF, 0xFF})),  // endless length
        cat(header(0, 1, 96), track({0x00, 0x90, 60, 0x90})),          // status inside message
        cat(header(0, 1, 96), track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0, 0x00, 0xFF, 0x2F, 0x00})),  // tempo 0
    };
    for (const auto& data : bad) {
        MidiFile f;
        // A division of 7 marks the target, so a refused read must leave it unchanged.
        f.division = 7;
        std::string error;
        EXPECT_FALSE(readMidiFile(data.data(), data.size(), f, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(f.division, 7);
    }
}
