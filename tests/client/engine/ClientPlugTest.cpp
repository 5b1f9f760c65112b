// The client effect without a tuning library: texts, couplings, channel
// masks, state migration, host answers and the dump message layouts.
#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/Folders.h"
#include "tests/Platform/os/TemporaryHome.h"
#include "tests/client/engine/ClientHost.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>

using namespace midiclient;

namespace {

// The fixture joins the gtest test with ClientFixture; its helpers read and load the fixture's
// plug, giving and taking plain (unnormalised) parameter values.
struct ClientPlug : ::testing::Test, ClientFixture {
    // Normalises the plain value first, as a host would hand it, then asks the plug for its
    // display text; the flag asks for the hexadecimal form where a parameter has one, as the
    // device ID cases below show.
    std::string text(int index, float plain, bool flag = false)
    {
        char buffer[kPlugTextSize] = {};
        plug.getParameterText(index, buffer, flag, -1, plug.toNormalised(index, plain));
        return buffer;
    }
    // Rounds to the nearest whole step, so a stepped value that reads back a hair off through the
    // value curve still compares equal to its step number.
    int plain(int index) { return static_cast<int>(std::lround(plug.getPlain(index))); }
    // One bit per output channel, bit 0 for channel 1, so channel 16 alone is 0x8000.
    std::uint16_t pendingMask() { return plug.voiceManager().pendingMask(); }
    // setChunk takes writable data, hence the copy; false loads it as a bank, and a zero return
    // means the state was refused.
    bool loadState(const std::string& json)
    {
        std::string copy = json;
        return plug.setChunk(copy.data(), static_cast<int32_t>(copy.size()), false) != 0;
    }
};

}  // namespace

TEST_F(ClientPlug, ChannelAndDeviceTexts)
{
    // Channels are stored from 0 and shown from 1; the step past channel 16, plain 16, reads KEEP
    // CHAN.
    EXPECT_EQ(text(kChanLo, 16), "KEEP CHAN");
    EXPECT_EQ(text(kChanLo, 15), "16");
    EXPECT_EQ(text(kChanHi, 0), "1");
    // Device IDs show one less than the stored step, with 0 as OFF: 128 is device 127, the ALL
    // step, and 11 is 10, or 0Ah.
    EXPECT_EQ(text(kSysexDeviceID1, 128), "127 (ALL)");
    EXPECT_EQ(text(kSysexDeviceID1, 128, true), "7Fh (ALL)");
    EXPECT_EQ(text(kSysexDeviceID2, 0), "OFF");
    EXPECT_EQ(text(kSysexDeviceID2, 11, true), "0Ah");
    // The bank reads OFF at 0 and one below its step otherwise; in the scale-octave mode a 0 reads
    // as 0 instead of OFF.
    EXPECT_EQ(text(kTuningBankNum, 0), "OFF");
    EXPECT_EQ(text(kTuningBankNum, 6, true), "5");  // the bank is never hex
    set(kSysexMode, kSysexScaleOct);
    EXPECT_EQ(text(kTuningBankNum, 0), "0");
}

TEST_F(ClientPlug, OptionTexts)
{
    EXPECT_EQ(text(kRetuningMethod, 3), "Yamaha FB-01");
    EXPECT_EQ(text(kVoiceMode, 2), "MPE");
    EXPECT_EQ(text(kRetuneType, 1), "Note + PB");
    // Millisecond texts count whole milliseconds: the default glide of
    // 0.99 ms reads 0, while a stored 100 that reads back a hair below it
    // through the value curve stays 100.
    const struct {
        int index;
        float plain;
        const char* expected;
    } milliseconds[] = {
        {kGlideTime, 0.00099f, "0 ms"},    {kGlideTime, 0.25f, "250 ms"},     {kGlideTime, 0.1f, "100 ms"},
        {kGlideTime, 0.0996f, "99 ms"},    {kPBThrottle, 10, "10 ms"},        {kPBThrottle, 999.6f, "999 ms"},
        {kSysexThrottle, 100, "100 ms"},   {kSysexThrottle, 4999, "4999 ms"}, {kPBThrottle, 1, "1 ms"},
    };
    // The index and plain value in the message tell which row failed.
    for (const auto& c : milliseconds) EXPECT_EQ(text(c.index, c.plain), c.expected) << c.index << " " << c.plain;
    // Every whole number of milliseconds reads back as itself.
    for (const auto& [index, scale, last] : {std::tuple{kGlideTime, 0.001, 8000}, std::tuple{kPBThrottle, 1.0, 1000},
                                             std::tuple{kSysexThrottle, 1.0, 5000}})
        for (int ms = 1; ms <= last; ++ms)
            ASSERT_EQ(text(index, static_cast<float>(ms * scale)), std::to_string(ms) + " ms") << index;
    EXPECT_EQ(text(kMPEZone, 1), "Zone 2");
    EXPECT_EQ(text(kWaldorfModel, 1), "Microwave I");
    EXPECT_EQ(text(kSysexChecksum, 1), "7Fh");
    // Stepped values without a unit: the number and one blank.
    EXPECT_EQ(text(kInstPBUpRange, 48), "48 ");
}

TEST_F(ClientPlug, Couplings)
{
    set(kTuningProgNum, 5);
    set(kRetuningMethod, kMethodWaldorf);
    // Switching to Waldorf clamps the tuning program to 3, and a later 7 is clamped the same way.
    EXPECT_EQ(plain(kTuningProgNum), 3);
    set(kTuningProgNum, 7);
    EXPECT_EQ(plain(kTuningProgNum), 3);

    set(kRetuningMethod, kMethodMidiPB);
    set(kChanHi, 5);
    set(kChanLo, 10);
    // Setting Low 10 above High 5 moves High, which then reads 15.
    EXPECT_EQ(plain(kChanHi), 15);

    // Outside mono pitch bend, KEEP CHAN is not a choice.
    set(kVoiceMode, kVoiceModePoly);
    set(kChanLo, 16);
    // Poly takes KEEP CHAN (16) back to channel 16 (15), and a High set below Low then pulls Low
    // down to it.
    EXPECT_EQ(plain(kChanLo), 15);
    set(kChanHi, 4);
    EXPECT_EQ(plain(kChanLo), 4);
}

TEST_F(ClientPlug, OutputChannelMasks)
{
    set(kVoiceMode, kVoiceModePoly);
    set(kChanLo, 3);
    set(kChanHi, 7);
    // Poly on channels 3 to 7 sets bits 3 to 7: 8 + 16 + 32 + 64 + 128 = 0xF8.
    EXPECT_EQ(pendingMask(), 0x00F8);

    set(kVoiceMode, kVoiceModeMono);
    set(kChanLo, 15);
    EXPECT_EQ(pendingMask(), 0x8000);
    set(kChanLo, 16);
    // KEEP CHAN in mono opens every channel.
    EXPECT_EQ(pendingMask(), 0xFFFF);

    set(kVoiceMode, kVoiceModeMPE);
    set(kMPEVoices, 15);
    // The first zone with 15 voices uses channels 2 to 16, leaving channel 1 as its master
    // channel; the second zone mirrors that onto channels 1 to 15, and 3 voices take the three
    // channels just below its master, bits 12 to 14.
    EXPECT_EQ(pendingMask(), 0xFFFE);
    set(kMPEZone, 1);
    EXPECT_EQ(pendingMask(), 0x7FFF);
    set(kMPEVoices, 3);
    EXPECT_EQ(pendingMask(), 0x7000);
}

TEST_F(ClientPlug, PolyPlaysFromChannelLowWhenHighWasLeftBelowIt)
{
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModeMono);
    set(kChanLo, 11);
    set(kChanHi, 6);  // mono pitch bend leaves Low where it is
    ASSERT_EQ(plain(kChanLo), 11);
    set(kVoiceMode, kVoiceModePoly);
    // Entering poly raises High to Low, 11, so Low's channel alone sounds.
    EXPECT_EQ(plain(kChanHi), 11);
    EXPECT_EQ(pendingMask(), 1u << 11);

    // A state that holds the pair in poly plays on Low as well.
    const auto value = [this](int index, float p) { return fixedText(plug.toNormalised(index, p), 10); };
    ASSERT_TRUE(loadState(R"({"presets":[{"parameters":{"kRetuningMethod":)" + value(kRetuningMethod, kMethodMidiPB) +
                          R"(,"kVoiceMode":)" + value(kVoiceMode, kVoiceModePoly) + R"(,"kChanLo":)" +
                          value(kChanLo, 11) + R"(,"kChanHi":)" + value(kChanHi, 6) + "}}]}"));
    // Unlike setting the parameters one by one, loading keeps the stored pair with High below Low,
    // yet the mask still holds Low alone.
    ASSERT_EQ(plain(kChanLo), 11);
    ASSERT_EQ(plain(kChanHi), 6);
    EXPECT_EQ(pendingMask(), 1u << 11);
}

TEST_F(ClientPlug, StateMigratesByTheLoadedVersion)
{
    // Fresh: the top step means KEEP CHAN and Waldorf.
    ASSERT_TRUE(loadState(R"({"presets":[{"parameters":{"kChanLo":1.0,"kRetuningMethod":1.0}}]})"));
    // Without versionNumber the state is read in the current layout, where normalised 1.0 is the
    // top step of each list.
    EXPECT_EQ(plain(kChanLo), 16);
    EXPECT_EQ(plain(kRetuningMethod), kMethodWaldorf);

    // In version 104 the top channel step is channel 16 (plain 15), not KEEP CHAN.
    ASSERT_TRUE(loadState(R"({"versionNumber":104,"presets":[{"parameters":{"kChanLo":1.0}}]})"));
    EXPECT_EQ(plug.loadedVersion(), 104);
    EXPECT_EQ(plain(kChanLo), 15);

    // In version 107 the top retuning step is VST detune, while the channel list already ends at
    // KEEP CHAN.
    ASSERT_TRUE(loadState(R"({"versionNumber":107,"presets":[{"parameters":{"kRetuningMethod":1.0,"kChanLo":1.0}}]})"));
    EXPECT_EQ(plain(kRetuningMethod), kMethodVstDetune);
    EXPECT_EQ(plain(kChanLo), 16);

    // No version: the previous state's version still applies.
    ASSERT_TRUE(loadState(R"({"presets":[{"parameters":{"kRetuningMethod":1.0}}]})"));
    EXPECT_EQ(plug.loadedVersion(), 107);
    EXPECT_EQ(plain(kRetuningMethod), kMethodVstDetune);
}

TEST_F(ClientPlug, StateRoundTripCarriesTheVersion)
{
    set(kRetuningMethod, kMethodFb01);
    void* data = nullptr;
    // getChunk hands back a pointer to the saved state through data and returns its byte count.
    const int32_t size = plug.getChunk(&data, false);
    ASSERT_GT(size, 0);
    ClientFixture other;
    ASSERT_NE(other.plug.setChunk(data, size, false), 0);
    EXPECT_EQ(std::lround(other.plug.getPlain(kRetuningMethod)), kMethodFb01);
    // The saved state carries the current version, so the copy reads back kClientVersion and needs
    // no migration.
    EXPECT_EQ(other.plug.loadedVersion(), kClientVersion);
}

// A host with a decimal-comma locale saves a state that loads back whole.
TEST_F(ClientPlug, ACommaLocaleStateLoadsBackWhole)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    set(kGlideTime, 0.25f);
    set(kPBUpRange, 1.5f);
    // The fractional values 0.25 and 1.5 make the decimal separator matter in the saved text.
    void* data = nullptr;
    const int32_t size = plug.getChunk(&data, false);
    ASSERT_GT(size, 0);
    ClientFixture other;
    // Success is checked here as setChunk returning the full size, stricter than the nonzero
    // checks elsewhere.
    ASSERT_EQ(other.plug.setChunk(data, size, false), size);
    EXPECT_FLOAT_EQ(other.plug.getParameter(kGlideTime), plug.getParameter(kGlideTime));
    EXPECT_FLOAT_EQ(other.plug.getParameter(kPBUpRange), plug.getParameter(kPBUpRange));
}

TEST_F(ClientPlug, BadStateChangesNothing)
{
    set(kVoiceMode, kVoiceModePoly);
    std::string garbage = "{\"presets\": 5";
    // The JSON ends before its closing brace; setChunk answers 0 and the poly setting made before
    // stays.
    EXPECT_EQ(plug.setChunk(garbage.data(), static_cast<int32_t>(garbage.size()), false), 0);
    EXPECT_EQ(plain(kVoiceMode), kVoiceModePoly);
}

// A state with any of the master's own keys is the master's: the client
// refuses it whole, as a bank or as a preset.
TEST_F(ClientPlug, RefusesTheMastersState)
{
    set(kVoiceMode, kVoiceModePoly);
    const int versionBefore = plug.loadedVersion();
    // Each master key is appended at the top level next to an otherwise readable presets list, so
    // that key alone causes the refusal.
    for (const char* masterKeys : {R"("scales":[])", R"("activeScale":0)", R"("morphScale":0)", R"("refScaleIndex":-1)",
                                   R"("globalMacros":{"versionNumber":109})"}) {
        // false offers the state as a bank, true as a preset.
        for (const bool isPreset : {false, true}) {
            std::string state =
                std::string(R"({"versionNumber":104,"presets":[{"parameters":"default","name":"M"}],)") + masterKeys +
                "}";
            EXPECT_EQ(plug.setChunk(state.data(), static_cast<int32_t>(state.size()), isPreset), 0) << state;
            EXPECT_EQ(plain(kVoiceMode), kVoiceModePoly) << state;
            // A refused state also leaves loadedVersion alone, though it names version 104.
            EXPECT_EQ(plug.loadedVersion(), versionBefore) << state;
        }
    }
}

TEST_F(ClientPlug, CanDoMpeOnlyWithPitchBendRetuningMpeModeAndReceive)
{
    struct Case {
        int method;
        bool usePB;
        int autoSend;
    };
    const Case methods[] = {{kMethodMidiPB, false, kAutoSendOn},    {kMethodMtsSysex, true, kAutoSendOff},
                            {kMethodMtsSysex, true, kAutoSendOn},   {kMethodMtsSysex, false, kAutoSendOff},
                            {kMethodVstDetune, true, kAutoSendOff}, {kMethodFb01, false, kAutoSendOff},
                            {kMethodWaldorf, true, kAutoSendOff}};
    // canDo takes a non-const char pointer, so the strings live in writable arrays.
    char mpe[] = "MPE";
    for (const Case& m : methods) {
        // Pitch bend reaches the instrument with MIDI PB, or with MTS sysex when its pitch-bend
        // option is on and automatic sending is not On; only then can MPE be claimed.
        const bool bending =
            m.method == kMethodMidiPB || (m.method == kMethodMtsSysex && m.usePB && m.autoSend != kAutoSendOn);
        for (int mode = 0; mode < 3; ++mode) {
            for (int receive = 0; receive < 2; ++receive) {
                set(kRetuningMethod, static_cast<float>(m.method));
                set(kSysexPB, m.usePB ? 1.0f : 0.0f);
                set(kAutoSendSysex, static_cast<float>(m.autoSend));
                set(kVoiceMode, static_cast<float>(mode));
                set(kMPEReceive, static_cast<float>(receive));
                // For example MTS sysex with pitch bend on, auto-send off, MPE mode and receive 1
                // answers 1; the same with auto-send On answers 0.
                EXPECT_EQ(plug.canDo(mpe), bending && mode == kVoiceModeMPE && receive ? 1 : 0)
                    << "method " << m.method << " mode " << mode << " receive " << receive;
            }
        }
    }
    char events[] = "receiveVstEvents", other[] = "offline";
    EXPECT_EQ(plug.canDo(events), 1);
    EXPECT_EQ(plug.canDo(other), 0);
}

TEST_F(ClientPlug, VendorSpecificAnswers)
{
    // Packs four characters big-endian into a 32-bit code, as 'ORVC' is 0x4F525643 in the product
    // code check.
    auto code = [](const char* c) {
        return static_cast<int32_t>((uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
                                    (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3])));
    };
    // Under the KYRR code the effect answers 1 to each of the five listed queries and 0 to prog.
    for (const char* what : {"pitc", "aftt", "ctrl", "mchn", "mchc"})
        EXPECT_EQ(plug.vendorSpecific(code("KYRR"), code(what), nullptr, 0), 1) << what;
    EXPECT_EQ(plug.vendorSpecific(code("KYRR"), code("prog"), nullptr, 0), 0);
    char name[16] = {};
    // MPEC with controller 74 writes the name Timbre into the buffer and answers 1; controller 11
    // has no name and answers 0.
    EXPECT_EQ(plug.vendorSpecific(code("MPEC"), 74, name, 0), 1);
    EXPECT_STREQ(name, "Timbre");
    EXPECT_EQ(plug.vendorSpecific(code("MPEC"), 11, name, 0), 0);
}

TEST_F(ClientPlug, IdentityAndProgram)
{
    char text[64] = {};
    plug.getEffectName(text);
    EXPECT_STREQ(text, "Orvix MIDI Client");
    plug.getVendorString(text);
    EXPECT_STREQ(text, "Halvane");
    EXPECT_EQ(plug.getVendorVersion(), 109);
    EXPECT_EQ(plug.getProductCode(), 0x4F525643);  // 'ORVC'
    EXPECT_STREQ(plug.program(0).name, "None");
    EXPECT_EQ(plug.getAeffect()->numInputs, 0);
}

TEST_F(ClientPlug, WithoutALibraryNotesPassUnchangedAndAreRemembered)
{
    // A first block, its output thrown away, starts the test from a quiet stream.
    block();
    take();
    midi(0x92, 60, 100);
    auto out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].status(), 0x92);
    // The passed note is remembered on its own channel: 0x92 is channel 3, bit 2, so 0x0004.
    EXPECT_EQ(plug.soundingChannels(60), 0x0004);
    // "Send all notes off" still releases what went through.
    plug.requestPanic(1);
    block();
    out = take();
    ASSERT_FALSE(out.empty());
    // The remembered note's note-off comes first, on its channel, ahead of the controller 123
    // messages.
    EXPECT_EQ(out[0].status(), 0x82);
    EXPECT_EQ(out[0].bytes[1], 60);
    EXPECT_EQ(plug.soundingChannels(60), 0);
    int allNotesOff = 0;
    for (const SentEvent& e : out) allNotesOff += (e.status() & 0xF0) == 0xB0 && e.bytes[1] == 123;
    // Controller 123 (all notes off) goes out once on each of the 16 channels.
    EXPECT_EQ(allNotesOff, 16);
}

// ---- Dump layouts ------------------------------------------------------------------------

namespace {

struct DumpLayout : ::testing::Test {
    double current[128];
    DumpSettings s;
    unsigned char buffer[kLargestDump];
    void SetUp() override
    {
        // A 12-TET table with key 69 at 440 Hz; each test changes only the keys it checks.
        for (int k = 0; k < 128; ++k) current[k] = 440.0 * std::pow(2.0, (k - 69) / 12.0);
    }
};

}  // namespace

TEST_F(DumpLayout, BulkWithoutBank)
{
    current[61] *= std::pow(2.0, 0.5 / 12.0);  // 50 cents sharp
    s.name = "Test";
    int key = 0;
    // key is passed by reference as the builder's position; 0 starts from the first key.
    const int length = buildTuningSysex(buffer, kSysexBulk, s, current, key, nullptr, false);
    // 408 = 6 header bytes (F0 7E device 08 01 program) + 16 name bytes + 128 keys x 3 + checksum
    // + F7.
    ASSERT_EQ(length, 408);
    const unsigned char head[] = {0xF0, 0x7E, 0x00, 0x08, 0x01, 0x00, 'T', 'e', 's', 't'};
    EXPECT_EQ(0, std::memcmp(buffer, head, sizeof head));
    // Key data starts after the header and the 16-byte name.
    const unsigned char* data = buffer + 22;
    EXPECT_EQ(data[60 * 3], 60);
    EXPECT_EQ(data[60 * 3 + 1], 0);
    EXPECT_EQ(data[61 * 3], 61);
    // 50 cents is half a semitone: the 14-bit fraction 8192 splits into 0x40 and 0x00.
    EXPECT_EQ(data[61 * 3 + 1], 0x40);
    EXPECT_EQ(data[61 * 3 + 2], 0);
    unsigned char sum = 0;
    // The checksum is the XOR of every byte from the one after F0 up to the last data byte, kept
    // to 7 bits.
    for (int i = 1; i < 406; ++i) sum ^= buffer[i];
    EXPECT_EQ(buffer[406], sum & 0x7F);
    EXPECT_EQ(buffer[407], 0xF7);
}

TEST_F(DumpLayout, SingleNoteMessagesWalkTheChangedKeys)
{
    bool changed[128] = {};
    changed[3] = changed[40] = changed[100] = true;
    // singleLimit 1 gives one key per message; each call builds the next changed key after where
    // key stands and returns 0 once none is left.
    s.singleLimit = 1;
    s.program = 2;
    int key = 0;
    int messages = 0;
    // The loop runs until the builder returns 0 or less.
    for (int length; (length = buildTuningSysex(buffer, kSysexSingleNote, s, current, key, changed, false)) > 0;) {
        ASSERT_EQ(length, 12);
        // 12 bytes: F0 7F device 08 02, program 2, a count of 1, the key, three tuning bytes and
        // F7.
        const unsigned char head[] = {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x02, 0x01};
        EXPECT_EQ(0, std::memcmp(buffer, head, sizeof head));
        EXPECT_EQ(buffer[7], messages == 0 ? 3 : messages == 1 ? 40 : 100);
        EXPECT_EQ(buffer[11], 0xF7);
        ++messages;
    }
    EXPECT_EQ(messages, 3);
}

TEST_F(DumpLayout, ScaleOctaveForms)
{
    for (double& f : current) f *= std::pow(2.0, 0.1 / 12.0);  // 10 cents sharp
    int key = 0;
    const int length = buildTuningSysex(buffer, kSysexScaleOct, s, current, key, nullptr, false);
    // 7 header bytes, the 16-byte name, 12 one-byte offsets, checksum and F7.
    ASSERT_EQ(length, 7 + 16 + 12 + 2);
    // The one-byte form counts cents from 64, so 10 cents sharp is 74 for every pitch class.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(buffer[23 + i], 74) << i;

    s.channelLow = 0;
    s.channelHigh = 15;
    const int ext = buildTuningSysex(buffer, kSysexScaleOctExt, s, current, key, nullptr, false);
    // The extended form has 5 header bytes, 3 channel-mask bytes, 12 offsets and F7, with no name
    // and no checksum.
    ASSERT_EQ(ext, 5 + 3 + 12 + 1);
    // Channels 1 to 16 fill all 2 + 7 + 7 bits of the three mask bytes.
    EXPECT_EQ(buffer[5], 0x03);
    EXPECT_EQ(buffer[6], 0x7F);
    EXPECT_EQ(buffer[7], 0x7F);
}

TEST_F(DumpLayout, NamesKeepSevenBits)
{
    // "Café Ré\xB0": two UTF-8 letters and a stray high byte.
    s.name = "Caf\xC3\xA9 R\xC3\xA9\xB0";
    for (const int form : {kSysexBulk, kSysexScaleOct}) {
        int key = 0;
        const int length = buildTuningSysex(buffer, form, s, current, key, nullptr, false);
        const int nameAt = form == kSysexBulk ? 6 : 7;
        // Each UTF-8 letter becomes one '?' and the stray byte another, so eight characters fill
        // the compared span: C a f ? space R ? ?.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + nameAt), 8), std::string("Caf? R??", 8)) << form;
        // Every byte between F0 and F7, checksum included, stays below 0x80.
        for (int i = 1; i < length - 1; ++i) ASSERT_LT(buffer[i], 0x80) << form << " byte " << i;
    }
}

// What the client writes, its own parser reads back at the form's resolution.
TEST_F(DumpLayout, WrittenTuningReadsBackAtFullResolution)
{
    current[60] *= std::pow(2.0, 0.5 / 12.0);                // 50 cents: exactly half of the 14-bit range
    current[67] = 1.5 * 440.0 * std::pow(2.0, -9.0 / 12.0);  // 3/2 over 12-TET C: 1.955 cents sharp
    // The pure fifth's offset from 700 cents; the scale-octave form sends one offset per pitch
    // class, so keys 7, 67 and 127 all read back this value.
    const double fifthCents = 1200.0 * std::log2(1.5) - 700.0;
    TuningClient* client = registerTuningClient();
    int key = 0;
    int length = buildTuningSysex(buffer, kSysexBulk, s, current, key, nullptr, false);
    ASSERT_TRUE(clientParseMidiData(client, buffer, length));
    // The bulk form carries key 60's half semitone exactly, so the ratio holds to 1e-12.
    EXPECT_NEAR(client->localTable[60] / current[60], 1.0, 1e-12);

    // twoByte chooses the two-byte scale-octave form, whose finer steps keep the fifth within 0.01
    // cent.
    s.twoByte = true;
    key = 0;
    length = buildTuningSysex(buffer, kSysexScaleOct, s, current, key, nullptr, false);
    ASSERT_TRUE(clientParseMidiData(client, buffer, length));
    for (const int k : {7, 67, 127})
        EXPECT_NEAR(1200.0 * std::log2(client->localTable[k] / (440.0 * std::pow(2.0, (k - 69) / 12.0))), fifthCents,
                    0.01)
            << k;
    // The registered client is deregistered only after every check on its table.
    deregisterTuningClient(client);
}

TEST_F(DumpLayout, WaldorfTwelveTet)
{
    s.program = 2;
    const int length = buildWaldorfDump(buffer, s, current, true);
    // 264 = 6 header bytes + 128 keys x 2 + checksum + F7.
    ASSERT_EQ(length, 264);
    // The checksum sums the program byte, 2, and every key's two bytes, then keeps 7 bits.
    int sum = 2;
    for (int k = 0; k < 128; ++k) {
        EXPECT_EQ(buffer[6 + 2 * k], k);
        // 64 is the centre of the fine byte, so a 12-TET key carries no offset.
        EXPECT_EQ(buffer[7 + 2 * k], 64);
        sum += k + 64;
    }
    EXPECT_EQ(buffer[262], sum & 0x7F);
    EXPECT_EQ(buffer[263], 0xF7);
}

TEST_F(ClientPlug, LearnedBypassControllerSwitchesBypassAndGoesNoFurther)
{
    MidiMap& map = MidiMap::instance();
    // armLearn waits for the next controller; controller 20 with 127 becomes the learned
    // controller and switches Bypass on at once.
    map.armLearn(kBypass);
    EXPECT_TRUE(map.isLearning());
    midi(0xB0, 20, 127);
    EXPECT_FALSE(map.isLearning());
    EXPECT_EQ(map.controllerOf(kBypass), 20);
    EXPECT_EQ(plain(kBypass), 1);
    take();
    // The learned controller works from another input channel too, and is kept out of the output
    // stream.
    midi(0xB3, 20, 0);
    EXPECT_EQ(plain(kBypass), 0);
    EXPECT_TRUE(take().empty());
    midi(0xB0, 21, 5);
    // A controller that no parameter learned passes through.
    EXPECT_EQ(take().size(), 1u);
    map.forgetParameter(kBypass);
    EXPECT_EQ(map.controllerOf(kBypass), -1);
}

TEST(SystemMidiPort, OpeningANamedPortThatIsNotThereFailsCleanly)
{
    // The machine may have no MIDI system at all; then there is no port object.
    std::unique_ptr<MidiPort> port = systemMidiPortFactory()(MidiPort::Direction::output, "RtMidi Output Client");
    // No port object means no MIDI system; the test is then skipped rather than failed.
    if (!port) GTEST_SKIP() << "no MIDI system";
    const int count = port->portCount();
    // count + 3 is past every existing index, so open fails and the port stays closed with no
    // name.
    EXPECT_FALSE(port->open(count + 3, "Orvix test"));
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(port->portName(count + 3).empty());
}

// ---- Requests the client builds on demand ------------------------------------------------------

TEST_F(ClientPlug, DumpRequestAndTuningProgramSelect)
{
    using Bytes = std::vector<unsigned char>;
    struct Settings {
        int bank, program, deviceId, method, low, high;
    };
    struct Case {
        Settings set;
        Bytes request;
        Bytes select;  // every controller message in order, 3 bytes each
    };
    // Case one: bank 0 (OFF) sends request form 00 and selects program 5 with RPN 3 on channels 3
    // and 4; case two: bank 3 asks with form 03 and bank byte 2, device 128 as 7F, and selects
    // bank 2 with RPN 4 before program 7 with RPN 3 on channel 1.
    const Case cases[] = {
        {{0, 5, 1, kMethodMidiPB, 2, 3},
         {0xF0, 0x7E, 0x00, 0x08, 0x00, 0x05, 0xF7},
         {0xB2, 100, 3, 0xB2, 101, 0, 0xB2, 6, 5, 0xB3, 100, 3, 0xB3, 101, 0, 0xB3, 6, 5}},
        {{3, 7, 128, kMethodMtsSysex, 0, 0},
         {0xF0, 0x7E, 0x7F, 0x08, 0x03, 0x02, 0x07, 0xF7},
         {0xB0, 100, 4, 0xB0, 101, 0, 0xB0, 6, 2, 0xB0, 100, 3, 0xB0, 101, 0, 0xB0, 6, 7}},
        // "KEEP CHAN" (Channel Low 16, Mono MIDI PB only) names no channel:
        // 0xB0 | 16 would be a program change.
        {{0, 1, 1, kMethodMidiPB, 16, 15},
         {0xF0, 0x7E, 0x00, 0x08, 0x00, 0x01, 0xF7},
         {0xBF, 100, 3, 0xBF, 101, 0, 0xBF, 6, 1}},
    };
    for (const Case& test : cases) {
        const Settings& c = test.set;
        set(kRetuningMethod, static_cast<float>(c.method));
        set(kVoiceMode, kVoiceModeMono);
        set(kTuningBankNum, static_cast<float>(c.bank));
        set(kTuningProgNum, static_cast<float>(c.program));
        set(kSysexDeviceID1, static_cast<float>(c.deviceId));
        set(kChanHi, static_cast<float>(c.high));
        set(kChanLo, static_cast<float>(c.low));
        // High is set before Low so that Low ends as given; this checks that no coupling moved it.
        ASSERT_EQ(plain(kChanLo), c.low);
        take();

        // The request goes out as exactly one system-exclusive event.
        plug.sendDumpRequest();
        auto sent = take();
        ASSERT_EQ(sent.size(), 1u) << "bank " << c.bank;
        EXPECT_EQ(sent[0].type, kVstSysExType);
        EXPECT_EQ(sent[0].sysex, test.request) << "bank " << c.bank;

        plug.sendTuningProgramSelect();
        Bytes select;
        // Flattens every controller message, three bytes each, so the whole order is compared at
        // once.
        for (const SentEvent& e : take()) {
            EXPECT_EQ(e.type, kVstMidiType);
            select.insert(select.end(), e.bytes, e.bytes + 3);
        }
        EXPECT_EQ(select, test.select) << "bank " << c.bank << ", channels " << c.low << "-" << c.high;
    }
}

// The product's folders are made for the user and the user's group (a umask
// of 0 shows the mode the effect asks for).
TEST(ClientFolders, AreMadeWritableForTheGroup)
{
    TemporaryHome home;
    ManualIdleTimer idleTimer;
    // umask(0) while the plug is made lets the folder mode show exactly what the effect asked for;
    // the saved mask is put back right after.
    const mode_t savedMask = ::umask(0);
    const auto plug = std::make_unique<Plug>(&ClientHost::callback);
    ::umask(savedMask);
    for (const std::string& folder :
         {home.userSupport() + "/Halvane/Orvix MIDI Client", userProductPresetsFolder("Orvix MIDI Client")}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // 0775 is read, write and search for user and group, and read and search for others.
        EXPECT_EQ(info.st_mode & 0777, 0775u) << folder;
    }
}
