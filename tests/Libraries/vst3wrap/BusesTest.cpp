/*
 * Checks what the wrapper reports about buses: the names and flags of the audio and event buses
 * after initialize, and which speaker arrangements setBusArrangements accepts. It also checks that
 * a mono arrangement still feeds an effect with two outputs without null channels, in single and
 * double precision. Separate tests cover the channel and speaker names from the Speakers helpers
 * and an effect that takes 5.0 surround. busName reads one bus through getBusInfo and gives "-"
 * when the call fails.
 */
#include "Libraries/vst3wrap/Speakers.h"
#include "tests/Libraries/vst3wrap/WrapFixture.h"

namespace {
// Returns the bus name as UTF-8, or "-" when getBusInfo does not return kResultOk. On success it
// copies the whole BusInfo to out when one is given.
std::string busName(VST3Wrap* w, MediaType type, BusDirection dir, int32 index, BusInfo* out = nullptr)
{
    BusInfo info{};
    if (w->getBusInfo(type, dir, index, info) != kResultOk) return "-";
    if (out) *out = info;
    return utf8(info.name);
}
}  // namespace

TEST_F(WrapTest, BusesAfterInitialize)
{
    EXPECT_EQ(wrap->getBusCount(kAudio, kInput), 1);  // no sidechain: inputs do not exceed outputs
    EXPECT_EQ(busName(wrap, kAudio, kInput, 0), "Stereo In");
    EXPECT_EQ(busName(wrap, kAudio, kOutput, 0), "Stereo Out");
    BusInfo midiIn{}, midiOut{};
    EXPECT_EQ(busName(wrap, kEvent, kInput, 0, &midiIn), "MIDI In");
    EXPECT_EQ(midiIn.channelCount, 16);  // 'mchn'
    EXPECT_EQ(midiIn.flags & BusInfo::kDefaultActive, 0u);
    EXPECT_EQ(busName(wrap, kEvent, kOutput, 0, &midiOut), "MIDI Out");
    EXPECT_EQ(midiOut.flags & BusInfo::kDefaultActive, BusInfo::kDefaultActive);
    // A second initialize is refused and adds nothing.
    EXPECT_NE(wrap->initialize(&hostApp), kResultOk);
    EXPECT_EQ(wrap->getBusCount(kEvent, kInput), 1);
}

TEST_F(WrapTest, BusArrangementTable)
{
    using namespace Speakers;
    // The cases run in order, so inName is the input name left by the last accepted arrangement. A
    // refused arrangement keeps the previous name, which is why every case after the mono one
    // expects "Mono In" until stereo is accepted again.
    struct Case {
        std::vector<SpeakerArrangement> in, out;
        tresult result;
        const char* inName;
    } cases[] = {
        {{kStereo}, {kStereo}, kResultOk, "Stereo In"}, {{kMono}, {kMono}, kResultOk, "Mono In"},
        {{k50}, {k50}, kResultFalse, "Mono In"},        {{kStereo}, {kStereo, kStereo}, kResultFalse, "Mono In"},
        {{kStereo}, {kMono}, kResultFalse, "Mono In"},  {{}, {kStereo}, kResultFalse, "Mono In"},
        {{kStereo}, {kStereo}, kResultOk, "Stereo In"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(wrap->setBusArrangements(c.in.data(), int32(c.in.size()), c.out.data(), int32(c.out.size())),
                  c.result);
        EXPECT_EQ(busName(wrap, kAudio, kInput, 0), c.inName);
    }
    // The result is not checked; the output name shows that mono was taken.
    SpeakerArrangement mono = kMono;
    wrap->setBusArrangements(&mono, 1, &mono, 1);
    EXPECT_EQ(busName(wrap, kAudio, kOutput, 0), "Mono Out");
    EXPECT_EQ(wrap->getBusCount(kEvent, kInput), 1);  // event buses stay
    EXPECT_EQ(effect().getAeffect()->numOutputs, 2);  // the effect keeps its channels
}

TEST_F(WrapTest, MonoBlockReachesAnEffectWithTwoOutputsWithoutNullChannels)
{
    SpeakerArrangement mono = Speakers::kMono;
    ASSERT_EQ(wrap->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    // The arrangement is set before setup while the effect keeps two outputs. nullChannelSeen
    // checks that the effect's second channel still got a buffer.
    setup(64);
    run(64, nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(effect().audioCalls, 1);
    EXPECT_FALSE(effect().nullChannelSeen);
    EXPECT_FLOAT_EQ(outBuf[0][63], 0.5f);  // input 0.5 at gain 100 %
}

TEST(Speakers, ChannelNamesOf50AndSpeakerNames)
{
    // 5.0's channels come in the order Left, Right, Ls, Rs, Center, each paired with the speaker
    // index in speakers[], so the centre's index 2 comes last.
    std::vector<ChannelName> names = channelNames(Speakers::k50);
    const char* expected[][2] = {
        {"Left", "Mid"}, {"Right", "Side"}, {"Ls", "Mid s"}, {"Rs", "Side s"}, {"Center", "Center"}};
    const int speakers[] = {0, 1, 3, 4, 2};
    ASSERT_EQ(names.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i].speaker, speakers[i]);
        EXPECT_EQ(names[i].name, expected[i][0]);
        EXPECT_EQ(names[i].alternativeName, expected[i][1]);
    }
    // The expected texts are "Mono" for mono's speaker 0 and "0" for bit 20 when the last argument
    // is true. Bit 55 and an index past stereo's two speakers both give an empty string.
    EXPECT_EQ(speakerName(Speakers::kMono, 0, false), "Mono");
    EXPECT_EQ(speakerName(1ull << 20, 0, true), "0");
    EXPECT_EQ(speakerName(1ull << 55, 0, false), "");
    EXPECT_EQ(speakerName(Speakers::kStereo, 2, false), "");
}

TEST_F(WrapTest, AnEffectTakingSurroundGetsItsChannelCountsAndNames)
{
    // customArrangement makes the test effect accept 5.0. The wrapper then sets five inputs and
    // outputs, hands over the five channel names and resumes the effect one more time.
    effect().customArrangement = Speakers::k50;
    SpeakerArrangement a = Speakers::k50;
    int resumes = effect().resumes;
    ASSERT_EQ(wrap->setBusArrangements(&a, 1, &a, 1), kResultOk);
    EXPECT_EQ(busName(wrap, kAudio, kInput, 0), "Surround In");
    EXPECT_EQ(busName(wrap, kAudio, kOutput, 0), "Surround Out");
    EXPECT_EQ(effect().getAeffect()->numInputs, 5);
    EXPECT_EQ(effect().getAeffect()->numOutputs, 5);
    ASSERT_EQ(effect().channelNamesGiven.size(), 5u);
    EXPECT_EQ(effect().channelNamesGiven[2].name, "Ls");
    EXPECT_EQ(effect().resumes, resumes + 1);
    SpeakerArrangement wide = (1ull << 10) - 1;  // ten speakers: more than the adapter passes
    effect().customArrangement = wide;
    // Ten speakers are refused even though the effect's customArrangement would accept them.
    EXPECT_EQ(wrap->setBusArrangements(&wide, 1, &wide, 1), kResultFalse);
}

TEST_F(WrapTest, DoublePrecisionMonoBlockGetsScratchChannels)
{
    SpeakerArrangement mono = Speakers::kMono;
    ASSERT_EQ(wrap->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    // setup's second argument selects 64-bit samples. The single double channel per bus is wired
    // by hand below instead of through run.
    setup(32, kSample64);
    std::vector<double> in(32, 0.25), out(32, 0.0);
    double* inPtr64[1] = {in.data()};
    double* outPtr64[1] = {out.data()};
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 1;
    inBus.channelBuffers64 = inPtr64;
    outBus.channelBuffers64 = outPtr64;
    ProcessData data{};
    data.symbolicSampleSize = kSample64;
    data.numSamples = 32;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    EXPECT_EQ(wrap->process(data), kResultOk);
    EXPECT_EQ(effect().audioCalls, 1);
    EXPECT_FALSE(effect().nullChannelSeen);
    // The 0.25 input comes back unchanged, so the double buffers reached the effect.
    EXPECT_EQ(out[31], 0.25);
    data.symbolicSampleSize = 5;  // unknown sample size: no audio
    wrap->process(data);
    // audioCalls stays at 1: the block with the unknown sample size never reached the effect.
    EXPECT_EQ(effect().audioCalls, 1);
}
