/*
 * Implements the test effect behind the VST3 adapter tests. A five-row parameter table feeds the
 * PlugBaseJSON base. processEvents records each incoming MIDI or sysex event into the preallocated
 * received list and answers it through send, while the audio callbacks scale or copy input to
 * output and count their calls. send wraps one event in a one-slot VstEvents block, so every echo,
 * and every event of sendPattern, reaches the host one at a time. programCount is read by the
 * constructor; perChannelControllers is read each time vendorSpecific is asked.
 */
#include "tests/Libraries/vst3wrap/TestEffect.h"

#include <cstring>

#include "Libraries/PlugBase/ParameterRegistry.h"

// Read on every 'KYRR'/'mchc' query in vendorSpecific, so a test may change it between queries.
bool TestEffect::perChannelControllers = false;
// Given to the base as the program count, so a change affects only effects built afterwards.
int32_t TestEffect::programCount = 2;

namespace {
// Row order is the parameter index: Gain is 1 and Mode 4, the indices processFloat and the
// editor's tags use.
PlugParameter table[] = {
    {"Bypass", "", 0, 0, 1, kCurveOnOff, 0, 0},        {"Gain", "%", 100, 0, 200, kCurveLinear, 0, 1},
    {"Key", "", 60, 0, 127, kCurveIntegerSteps, 0, 1}, {"Cutoff", "Hz", 1000, 20, 20000, kCurveLogarithmic, 0, 2},
    {"Mode", "", 0, 0, 4, kCurveIntegerSteps, 0, 3},
};
// The row count (five) passed to the base as the parameter count, so adding a row grows it.
constexpr int32_t kParams = int32_t(sizeof table / sizeof table[0]);
}  // namespace

TestEffect::TestEffect(audioMasterCallback audioMaster)
    : PlugBaseJSON(audioMaster, programCount, kParams, kUniqueId, table, 0)
{
    // A function-local static runs its initialiser once per process, so only the first effect
    // built registers the names; the comma expression turns the void call into a bool to store.
    static bool registered =
        (registerParameterNames("kTestBypass=0, kTestGain, kTestKey, kTestCutoff, kTestMode"), true);
    (void)registered;
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    canMono();
    unitNames = {"Main", "Tone", "Filter"};
    // processEvents records only while size is below capacity, so this caps the record at 4096
    // events and keeps push_back from allocating while events are processed.
    received.reserve(4096);
    // Calls the host during construction, as products do; the adapter answers 0.
    callHost(audioMasterGetTime);
}

TestEffect::~TestEffect()
{
    callHost(audioMasterAutomate, 1, 0, nullptr, 0.5f);
    callHost(audioMasterBeginEdit, 1);
}

int32_t TestEffect::canDo(char* text)
{
    // Answers 1 for exactly these four capability strings, compared case-sensitively; any other
    // text gets 0.
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent"})
        if (std::strcmp(text, yes) == 0) return 1;
    return 0;
}

intptr_t TestEffect::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    // Only index 'KYRR' is answered here: pitc, aftt, ctrl and mchn always get 1, mchc follows
    // perChannelControllers, and every other value or index goes to the base.
    if (index == fourCharCode('K', 'Y', 'R', 'R')) {
        if (value == fourCharCode('p', 'i', 't', 'c') || value == fourCharCode('a', 'f', 't', 't') ||
            value == fourCharCode('c', 't', 'r', 'l') || value == fourCharCode('m', 'c', 'h', 'n'))
            return 1;
        if (value == fourCharCode('m', 'c', 'h', 'c')) return perChannelControllers ? 1 : 0;
    }
    return PlugBase::vendorSpecific(index, value, ptr, opt);
}

void TestEffect::send(VstEvent* event)
{
    // The block and the event it points to exist only for this call.
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = event;
    sendVstEventsToHost(&block);
}

void TestEffect::sendPattern()
{
    auto midi = [this](uint8_t a, uint8_t b, uint8_t c) {
        VstMidiEvent m{};
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.midiData[0] = char(a);
        m.midiData[1] = char(b);
        m.midiData[2] = char(c);
        send(reinterpret_cast<VstEvent*>(&m));
    };
    // Note-on with velocity 0, pitch bend on the fourth channel at its centre value, then
    // controller 7 set to 100, in that order.
    midi(0x90, 60, 0);
    midi(0xE3, 0x00, 0x40);
    midi(0xB0, 7, 100);
    // Two tuned events for key 61 with tuning 25 and velocity 0.5: first with the note-on bit,
    // then with flags 0 as its note-off.
    for (int32_t flags : {VstTunedNoteEvent::kNoteOnBit, 0}) {
        VstTunedNoteEvent t{kVstTunedNoteType, sizeof(VstTunedNoteEvent), 0, flags, 0, 61, 25.0f, 0.5f, 0, -1};
        send(reinterpret_cast<VstEvent*>(&t));
    }
    // sysexDump points at this stack array, which stays valid through the send below.
    char bytes[] = {char(0xF0), 0x7D, 0x01, char(0xF7)};
    VstMidiSysexEvent s{};
    s.type = kVstSysExType;
    s.byteSize = sizeof s;
    s.dumpBytes = 4;
    s.sysexDump = bytes;
    send(reinterpret_cast<VstEvent*>(&s));
}

int32_t TestEffect::processEvents(VstEvents* events)
{
    // Counted before the loop, so the first call is block 1 and every event of one call shares its
    // number; an empty block still counts.
    ++eventBlocks;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        VstEvent* ev = eventSlots(events)[i];
        Received r{};
        r.type = ev->type;
        r.reserved = events->reserved;
        r.blockFrames = comingFrames;
        r.block = eventBlocks;
        r.offline = isOffline();
        r.deltaFrames = ev->deltaFrames;
        if (ev->type == kVstSysExType) {
            auto* s = reinterpret_cast<VstMidiSysexEvent*>(ev);
            r.sysexSize = s->dumpBytes;
            // Only the first 8 bytes go into the record; sysexSize keeps the full length.
            std::memcpy(r.sysex, s->sysexDump, size_t(s->dumpBytes < 8 ? s->dumpBytes : 8));
            // Sysex is recorded, echoed unchanged, and skips the MIDI handling below.
            if (received.size() < received.capacity()) received.push_back(r);
            send(ev);
            continue;
        }
        // Events of any other type are neither recorded nor echoed.
        if (ev->type != kVstMidiType) continue;
        auto* m = reinterpret_cast<VstMidiEvent*>(ev);
        std::memcpy(r.bytes, m->midiData, 3);
        r.detune = m->detune;
        r.noteLength = m->noteLength;
        if (received.size() < received.capacity()) received.push_back(r);

        // Masking off the channel makes controllers 119 and 118 act on every channel.
        uint8_t status = r.bytes[0] & 0xF0;
        if (status == 0xB0 && r.bytes[1] == 119) {
            // Example: value 5 with two programs selects program 1.
            setProgram(r.bytes[2] % getNumPrograms());
        } else if (status == 0xB0 && r.bytes[1] == 118) {
            sendPattern();
        } else if (status == 0x90 || status == 0x80) {
            // A note-on of velocity 0 counts as a note-off. Example: 91 3C 40 with detune 10
            // becomes a tuned note-on on channel 1, key 60, tuning 35, velocity 64/127 ≈ 0.504; an
            // off gets flags 0 and tuning 0.
            bool on = status == 0x90 && r.bytes[2] > 0;
            VstTunedNoteEvent t{kVstTunedNoteType,
                                sizeof(VstTunedNoteEvent),
                                m->deltaFrames,
                                on ? VstTunedNoteEvent::kNoteOnBit : 0,
                                int16_t(r.bytes[0] & 0x0F),
                                int16_t(r.bytes[1]),
                                on ? float(r.detune) + 25.0f : 0.0f,
                                r.bytes[2] / 127.0f,
                                0,
                                -1};
            send(reinterpret_cast<VstEvent*>(&t));
        } else {
            send(ev);
        }
    }
    return 1;
}

void TestEffect::processFloat(float** inputs, float** outputs, int32_t frames, double)
{
    audioCalls++;
    lastFrames = frames;
    const int32_t ins = getAeffect()->numInputs, outs = getAeffect()->numOutputs;
    // Every declared pointer is checked before any write; nullChannelSeen is never cleared here,
    // so after one null pointer every later call returns without writing.
    for (int32_t c = 0; c < ins; ++c)
        if (!inputs[c]) nullChannelSeen = true;
    for (int32_t c = 0; c < outs; ++c)
        if (!outputs[c]) nullChannelSeen = true;
    if (nullChannelSeen) return;
    // Plain Gain over 100: the default 100 gives 1.0, the maximum 200 doubles the signal.
    float gain = getPlain(1) / 100.0f;
    for (int32_t c = 0; c < outs; ++c) {
        // Example: one input and two outputs feed input 0 to both; with no inputs the outputs get
        // silence.
        const float* in = ins > 0 ? inputs[c < ins ? c : ins - 1] : nullptr;
        for (int32_t i = 0; i < frames; ++i) outputs[c][i] = in ? in[i] * gain : 0.0f;
        // An empty block leaves the previous last samples in place.
        if (c < 2 && frames > 0) lastOutput[c] = outputs[c][frames - 1];
    }
}

void TestEffect::processDouble(double** inputs, double** outputs, int32_t frames, double)
{
    audioCalls++;
    lastFrames = frames;
    // Copies without gain; a null output, or a null input of the same index, stops the call there
    // and leaves later channels unwritten.
    for (int32_t c = 0; c < getAeffect()->numOutputs; ++c) {
        if (!outputs[c] || !inputs[c]) {
            nullChannelSeen = true;
            return;
        }
        for (int32_t i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i];
    }
}

bool TestEffect::acceptsBusArrangement(uint64_t arrangement)
{
    // At 0 every arrangement is refused; otherwise only that exact value is taken.
    return customArrangement != 0 && arrangement == customArrangement;
}

float TestEffect::getGainReduction(int32_t channel)
{
    // Channels other than 0 and 1 report -1 without reading the array.
    return channel == 0 || channel == 1 ? gainReduction[channel] : -1.0f;
}

void TestEffect::setChannelNames(const std::vector<ChannelName>& names)
{
    channelNamesGiven = names;
    PlugBaseJSON::setChannelNames(names);
}

void TestEffect::suspend()
{
    suspends++;
    PlugBaseJSON::suspend();
}

void TestEffect::resume()
{
    resumes++;
    PlugBaseJSON::resume();
}
