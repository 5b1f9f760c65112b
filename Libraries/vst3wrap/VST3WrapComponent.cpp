// VST3Wrap: construction, buses and speaker arrangements, processing setup,
// state and channel context.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Libraries/vst3wrap/Speakers.h"
#include "Libraries/vst3wrap/VST3Wrap.h"
#include "Platform/vst3/Strings.h"

namespace {
// Packs four characters into one 32-bit code through fourCharCode; the array-reference parameter
// accepts only a literal of exactly four characters plus its terminator.
constexpr int32_t fourCC(const char (&c)[5]) { return fourCharCode(c[0], c[1], c[2], c[3]); }
// Upper bound on channels per side: it sizes the scratch buffers, and setBusArrangements refuses
// any other arrangement with more channels.
constexpr int32 kMaxChannels = 8;
}  // namespace

VST3Wrap::VST3Wrap()
{
    AudioEffect* made = createEffectInstance(&VST3Wrap::hostCallback);
    // dynamic_cast yields null for an instance that is not a PlugBase, so the original pointer
    // must be deleted, because effect then owns nothing.
    effect.reset(dynamic_cast<PlugBase*>(made));
    if (!effect) {  // no effect, or not a framework effect: nothing to run
        delete made;
        throw std::runtime_error("the product made no framework effect");
    }
    AEffect* record = effect->getAeffect();
    // Lets the effect's calls back into hostCallback find this adapter; the destructor clears it
    // again before the effect goes.
    record->user = this;
    canMono = (record->flags & effFlagsCanMono) != 0;
    numPrograms = record->numPrograms;
    numParams = record->numParams;
    const int32_t vendor = fourCC("KYRR");
    // Each query passes the vendor code with one selector, and a nonzero answer turns that MIDI
    // feature on.
    wantsPitchBend = int32(effect->vendorSpecific(vendor, fourCC("pitc"), nullptr, 0));
    wantsAftertouch = int32(effect->vendorSpecific(vendor, fourCC("aftt"), nullptr, 0));
    wantsControllers = int32(effect->vendorSpecific(vendor, fourCC("ctrl"), nullptr, 0));
    multiChannelNotes = int32(effect->vendorSpecific(vendor, fourCC("mchn"), nullptr, 0));
    multiChannelControllers = int32(effect->vendorSpecific(vendor, fourCC("mchc"), nullptr, 0));
    effect->setWrapperFlag(true);

    // One slot per parameter, then one for the program, so slot numbers follow the effect's
    // parameter indices.
    hostCalls = std::make_unique<HostCallQueue>(size_t(numParams) + 1);  // the parameters and the program
    // Holds each value already in the host's scale (convertHostValue with true), so
    // getParamNormalized reads it without calling the effect.
    parameterCache = std::make_unique<std::atomic<double>[]>(size_t(numParams));
    for (int32 i = 0; i < numParams; ++i)
        parameterCache[i].store(effect->convertHostValue(i, true, effect->getParameter(i)), std::memory_order_relaxed);
    // With multi-channel controllers each kind gets 16 channels, and controllers 16 × 128 = 2048
    // slots, matching the controller parameter range.
    size_t channels = multiChannelControllers ? 16 : 1;
    lastPitchBend = std::make_unique<SentValue[]>(channels);
    lastAftertouch = std::make_unique<SentValue[]>(channels);
    lastController = std::make_unique<SentValue[]>(channels * 128);
    lastProgramChange = std::make_unique<SentValue[]>(channels);
    inputBlock = std::make_unique<InputBlock>(*effect, kInputSlots);
    sentBytes.assign(size_t(kSysexSlots) * kInlineSysex, 0);  // as many as the sysex ring holds
    sentLarge.reserve(kSysexSlots);
    // Minimum scratch: kLeastScratchFrames frames for inputs and outputs, kMaxChannels each;
    // setupProcessing grows it to the host's block size.
    scratch32.assign(size_t(kLeastScratchFrames) * 2 * kMaxChannels, 0.0f);
    scratch64.assign(scratch32.size(), 0.0);
}

VST3Wrap::~VST3Wrap()
{
    // Runs before the effect is destroyed, so the run loop no longer holds the timer.
    withdrawContextTimer();  // a host that never called terminate
    // Calls the effect makes while it is destroyed find no adapter.
    effect->getAeffect()->user = nullptr;
    effect.reset();
    // The effect is gone by now, so sent sysex buffers and queued large payloads can be freed
    // without the effect still reading them.
    releaseSentSysex();
    QueuedSysex q;
    while (sysexQueue.pop(q)) delete[] q.large;
}

tresult VST3Wrap::queryInterface(const TUID iid, void** obj)
{
    // A null out-pointer is refused before any interface is written.
    if (!obj) return kInvalidArgument;
    if (answerInterface<IUnitInfo>(iid, IUnitInfo_iid, this, obj) ||
        answerInterface<IMidiMapping>(iid, IMidiMapping_iid, this, obj) ||
        answerInterface<IInfoListener>(iid, IInfoListener_iid, this, obj) ||
        answerInterface<IPendingWork>(iid, IPendingWork_iid, this, obj))
        return kResultOk;
    if (iidEqual(iid, IGainReductionInfo_iid.bytes)) {
        // The gain-reduction interface is offered only while channel 0 reports something other
        // than -1, so hosts with nothing to show never see it.
        if (effect->getGainReduction(0) == -1.0f) {  // -1: nothing to report
            *obj = nullptr;
            return kNoInterface;
        }
        *obj = static_cast<IGainReductionInfo*>(this);
        // The interface pointer handed out carries its own reference, as queryInterface requires.
        addRef();
        return kResultOk;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
}

tresult VST3Wrap::initialize(FUnknown* context)
{
    // Records the calling thread as the UI thread; hostCallsReported delivers immediately only on
    // that thread.
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk) return result;
    void* loop = nullptr;
    // The timer is made once, and only when the context offers a run loop; the reference
    // queryInterface added is released right after.
    if (context && !contextTimer && context->queryInterface(IRunLoop_iid.bytes, &loop) == kResultOk && loop) {
        contextTimer = new HostTimerSource(static_cast<IRunLoop*>(loop));
        static_cast<IRunLoop*>(loop)->release();
        IdleRunLoop::offerHostTimer(contextTimer);
    }
    AEffect* record = effect->getAeffect();
    addAudioInput("Stereo In", Speakers::kStereo, kMain, BusInfo::kDefaultActive);
    // An effect with more inputs than outputs (say 4 in, 2 out) gets its extra stereo pair as a
    // sidechain bus.
    if (record->numInputs > record->numOutputs)
        addAudioInput("Sidechain", Speakers::kStereo, kAux, BusInfo::kDefaultActive);
    addAudioOutput("Stereo Out", Speakers::kStereo, kMain, BusInfo::kDefaultActive);
    char receive[] = "receiveVstMidiEvent", sendEvents[] = "sendVstEvents", sendMidi[] = "sendVstMidiEvent";
    receivesMidi = effect->canDo(receive);
    // The event input has 16 channels when notes or controllers are multi-channel, otherwise 1.
    if (receivesMidi) addEventInput("MIDI In", multiChannelNotes || multiChannelControllers ? 16 : 1, kMain, 0);
    if (effect->canDo(sendEvents) && effect->canDo(sendMidi))
        addEventOutput("MIDI Out", 16, kMain, BusInfo::kDefaultActive);
    return kResultOk;
}

void VST3Wrap::withdrawContextTimer()
{
    if (!contextTimer) return;
    IdleRunLoop::withdrawHostTimer(contextTimer);
    contextTimer->release();
    contextTimer = nullptr;
}

tresult VST3Wrap::terminate()
{
    withdrawContextTimer();
    return SingleComponentEffect::terminate();
}

tresult VST3Wrap::waitUntilApplied()
{
    effect->waitUntilWorkApplied();
    return kResultOk;
}

void VST3Wrap::addAudioBuses(SpeakerArrangement a, const char* in, const char* out)
{
    addAudioInput(in, a, kMain, BusInfo::kDefaultActive);
    addAudioOutput(out, a, kMain, BusInfo::kDefaultActive);
}

tresult VST3Wrap::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts)
{
    // Takes one output and one or two inputs, and the main input must match the output; a second
    // input's arrangement is not checked.
    if (numIns < 1 || numIns > 2 || numOuts != 1 || !inputs || !outputs || inputs[0] != outputs[0]) return kResultFalse;
    SpeakerArrangement a = inputs[0];
    // Stereo always passes and mono only when the effect can run mono; any other arrangement needs
    // the effect's consent and at most kMaxChannels channels, so 5.1 (6) passes.
    bool accepted = a == Speakers::kStereo || (a == Speakers::kMono && canMono) ||
                    (effect->acceptsBusArrangement(a) && Speakers::getChannelCount(a) <= kMaxChannels);
    if (!accepted || audioInputs.empty()) return kResultFalse;
    if (audioInputs[0].arrangement != a) {
        // Removing the buses drops the sidechain as well, so it is added back below under the same
        // rule as in initialize.
        removeAudioBusses();
        if (a == Speakers::kStereo)
            addAudioBuses(a, "Stereo In", "Stereo Out");
        else if (a == Speakers::kMono)
            addAudioBuses(a, "Mono In", "Mono Out");
        else
            addAudioBuses(a, "Surround In", "Surround Out");
        AEffect* record = effect->getAeffect();
        if (record->numInputs > record->numOutputs)
            addAudioInput("Sidechain", Speakers::kStereo, kAux, BusInfo::kDefaultActive);
    }
    // Stereo or mono accepted without the effect's consent leaves its channel counts as they were.
    if (!effect->acceptsBusArrangement(a)) return kResultOk;  // the effect keeps its channel counts
    AEffect* record = effect->getAeffect();
    record->numInputs = record->numOutputs = Speakers::getChannelCount(a);
    effect->setChannelNames(channelNames(a));
    effect->resume();
    return kResultOk;
}

tresult VST3Wrap::canProcessSampleSize(int32 size)
{
    if (size == kSample32) return kResultOk;
    // 64-bit processing only when the effect declares double replacing.
    if (size == kSample64) return (effect->getAeffect()->flags & effFlagsCanDoubleReplacing) ? kResultOk : kResultFalse;
    return kResultFalse;
}

uint32 VST3Wrap::getLatencySamples() { return uint32(effect->getAeffect()->initialDelay); }
uint32 VST3Wrap::getTailSamples() { return uint32(effect->getGetTailSize()); }

tresult VST3Wrap::setupProcessing(ProcessSetup& setup)
{
    SingleComponentEffect::setupProcessing(setup);
    effect->setSampleRate(float(setup.sampleRate));
    effect->setBlockSize(setup.maxSamplesPerBlock);
    offline.store(setup.processMode == kOffline);
    // Scratch channels: inputs first, then outputs, kMaxChannels of each.
    const size_t frames = size_t(std::max(setup.maxSamplesPerBlock, kLeastScratchFrames));
    scratch32.assign(frames * 2 * kMaxChannels, 0.0f);
    const bool doubles = setup.symbolicSampleSize == kSample64;
    scratch64.assign((doubles ? frames : size_t(kLeastScratchFrames)) * 2 * kMaxChannels, 0.0);
    knownSampleRate.store(setup.sampleRate);
    // Suspending, then resuming, makes the effect take up the new rate and block size.
    effect->suspend();
    effect->resume();
    return kResultOk;
}

// Hosts may call this on the audio thread: a restart only raises a request
// that the effect carries out on the main thread, and nothing is freed here.
tresult VST3Wrap::setProcessing(TBool state)
{
    bool on = state != 0;
    // exchange returns the previous state, so a repeated call changes nothing; switching off only
    // clears the flag.
    if (processing.exchange(on) == on) return kResultOk;
    if (on) effect->requestResume();
    return kResultOk;
}

tresult VST3Wrap::setState(IBStream* stream)
{
    // The bytes the stream really delivers, up to the length it reports; a
    // stream that cannot seek or tell gives the effect an empty chunk.
    std::vector<char> bytes;
    int64 end = 0;
    if (stream && stream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk && end > 0 &&
        stream->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk) {
        char buffer[16384];
        while (int64(bytes.size()) < end) {
            // Reads in pieces of at most 16384: a 40000-byte stream takes 16384, 16384, then 7232;
            // a failed or empty read keeps what already arrived.
            int32 want = int32(std::min<int64>(sizeof buffer, end - int64(bytes.size())));
            int32 got = 0;
            if (stream->read(buffer, want, &got) != kResultOk || got <= 0) break;
            // min(got, want) keeps a stream that reports more than was asked from copying past the
            // buffer.
            bytes.insert(bytes.end(), buffer, buffer + std::min(got, want));
        }
    }
    // setChunk takes an int32 length, so larger states are refused, as are empty ones.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return kResultFalse;
    // The effect reports its loaded values; the host hears of them once, at
    // its next idle step.
    const HeldDelivery held(*this);
    // The final false marks the chunk as the whole bank rather than one program; only a positive
    // return counts as loaded.
    const bool loaded = effect->setChunk(bytes.data(), int32_t(bytes.size()), false) > 0;
    if (loaded) refreshParameterValues();
    return loaded ? kResultOk : kResultFalse;
}

tresult VST3Wrap::setComponentState(IBStream*)
{
    // The stream is ignored: the controller side only re-reads the effect's current values into
    // the cache and tells the host.
    const HeldDelivery held(*this);
    refreshParameterValues();
    return kResultOk;
}

tresult VST3Wrap::getState(IBStream* stream)
{
    if (!stream) return kInvalidArgument;
    void* data = nullptr;
    int32_t size = effect->getChunk(&data, false);
    // An effect with no chunk writes nothing and still reports success.
    if (size <= 0 || !data) return kResultOk;
    int32 written = 0;
    return stream->write(data, size, &written);
}

tresult VST3Wrap::setChannelContextInfos(IAttributeList* list)
{
    TChar name[129];
    if (!list || list->getString("channel name", name, sizeof name) != kResultOk) return kResultOk;
    char text[129];
    int n = 0;
    // Copies at most 128 characters, turning each one above 127 into '?', so the effect receives
    // plain ASCII.
    for (; n < 128 && name[n]; ++n) text[n] = name[n] > 127 ? '?' : char(name[n]);
    text[n] = 0;
    effect->setTrackName(text);
    return kResultOk;
}

double VST3Wrap::getGainReductionValueInDb()
{
    if (!effect) return 0;
    // A channel without a reduction (-1) or with none at all (0 or less has no
    // finite level) is left out of the mean.
    double sum = 0;
    int count = 0;
    for (int32_t channel : {0, 1}) {
        float g = effect->getGainReduction(channel);
        if (g > 0) {
            // A gain of 0.5 is 20·log10(0.5) ≈ -6.02 dB; with channels at 0.5 and 1.0 the mean is
            // about -3.01 dB.
            sum += 20.0 * std::log10(double(g));
            ++count;
        }
    }
    return count ? sum / count : 0.0;
}

tresult VST3Wrap::requestRestart(int32 flags)
{
    // The restart is queued; hostCallsReported forwards it at once on the UI thread when delivery
    // is not held, otherwise later.
    hostCalls->restart(flags);
    hostCallsReported();
    return kResultOk;
}

void VST3Wrap::refreshParameterCache()
{
    for (int32 i = 0; i < numParams; ++i)
        parameterCache[i].store(effect->convertHostValue(i, true, effect->getParameter(i)), std::memory_order_relaxed);
}

void VST3Wrap::refreshParameterValues()
{
    refreshParameterCache();
    // Cache first, so the values the host reads after the restart request are already current.
    requestRestart(kParamValuesChanged);
}
