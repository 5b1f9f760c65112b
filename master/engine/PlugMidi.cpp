// The master on the host's audio thread: host MIDI into learn gestures, the
// host-parameter map, the macro record and the preview synth; MIDI of the
// editor's keyboard and the grid controller out to the host; the host's time
// to the library; the synth rendered and faded on bypass. Also the note
// rings drained on the edit worker.
#include "master/engine/BypassFade.h"
#include "master/engine/KeyMapping.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"

#include "Libraries/PlugBase/MidiMap.h"

#include <algorithm>
#include <cstring>

namespace rareri {

namespace {

// Bytes a message of this status carries (1 for unknown system messages).
int messageLength(uint8_t status)
{
    // Statuses 0xC0 to 0xDF (program change and channel pressure) mask to 0xC0 and carry one data
    // byte. Every other channel status carries two; for example 0x93 & 0xE0 = 0x80 gives 3. A byte
    // under 0x80 also lands here, but readMessage rejects it right after.
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
    // Song position pointer carries two data bytes.
    if (status == 0xF2) return 3;
    // 0xF1 and 0xF3 carry one data byte. Sysex start, real-time and undefined statuses count as
    // the status byte alone.
    return status == 0xF1 || status == 0xF3 ? 2 : 1;
}

// A host MIDI event's bytes, read unsigned; false when it is not a MIDI
// message (no status byte, or a data byte of 0x80 or more).
bool readMessage(const VstMidiEvent& event, uint8_t bytes[3])
{
    // Each char is read through uint8_t, so bytes of 0x80 and up compare as 128 to 255 rather than
    // as negative values.
    for (int i = 0; i < 3; ++i) bytes[i] = static_cast<uint8_t>(event.midiData[i]);
    const int length = messageLength(bytes[0]);
    if (bytes[0] < 0x80) return false;
    // Only the data bytes the status says it carries are checked. A third byte of a two-byte
    // message may hold anything and is zeroed below.
    for (int i = 1; i < length; ++i)
        if (bytes[i] >= 0x80) return false;
    // Unused bytes are zeroed because later code copies or stores all three (feedSynth's memcpy,
    // the backlog add).
    if (length < 3) bytes[2] = 0;
    if (length < 2) bytes[1] = 0;
    return true;
}

// Builds a real-time host event from up to three bytes. Any bytes past length stay zero from the
// value-initialisation, and anything past three is cut off.
VstMidiEvent shortEvent(const uint8_t* bytes, size_t length)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.flags = 1;  // real time
    for (size_t i = 0; i < length && i < 3; ++i) e.midiData[i] = static_cast<char>(bytes[i]);
    return e;
}

}  // namespace

// ---- Host MIDI (audio thread) ----

void Plug::postHostMidi()
{
    // An entry the worker refused last time goes first. If it is refused again, the call returns,
    // so later messages never overtake it.
    if (keptBackMidiEntry && !postFromAudioThread(keptBackMidiEntry)) return;
    while (!hostMidiBacklog.empty()) {
        EDLEntryPtr entry;
        // None left while the worker stalls: the messages wait for it.
        if (!spareMidiEntries.try_dequeue(entry)) return;
        auto& midi = static_cast<MidiEDLEntry&>(*entry);
        // Within the room every spare has reserved.
        const size_t count = std::min(hostMidiBacklog.byteCount(), kMidiEntryBytes);
        midi.messages.assign(hostMidiBacklog.data(), hostMidiBacklog.data() + count);
        midi.internalSource = false;
        hostMidiBacklog.removeFront(count);
        // A refused entry is kept rather than returned to the spares, so its bytes are not lost
        // and go first on the next call.
        if (!postFromAudioThread(entry)) {
            keptBackMidiEntry = std::move(entry);
            return;
        }
    }
}

// Gives null when no spare is left, counting the drop here. Every caller must check for null.
EDLEntryPtr Plug::takeLearnEntry(moodycamel::ConcurrentQueue<EDLEntryPtr>& spares)
{
    EDLEntryPtr entry;
    if (!spares.try_dequeue(entry)) droppedAudioRecords.fetch_add(1);
    return entry;
}

// A null entry is ignored, since its drop was already counted when it was taken. A refused post
// counts one more drop.
void Plug::postAudioRecord(EDLEntryPtr& entry)
{
    if (!entry || postFromAudioThread(entry)) return;
    droppedAudioRecords.fetch_add(1);
}

void Plug::topUpLearnSpares()
{
    // The placeholder field values of new spares are overwritten by the learn code before any
    // spare is posted.
    while (spareScaleSelectEntries.size_approx() < kSpareLearnEntries)
        spareScaleSelectEntries.enqueue(std::make_unique<ScaleSelectMidiEDLEntry>(false, 0, 0, 0));
    while (spareTriggerEntries.size_approx() < kSpareLearnEntries)
        spareTriggerEntries.enqueue(std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRandomRegen, 0, 0, true));
}

void Plug::postScaleSelectLearn(bool morph, int32_t control, int32_t word, int32_t stepWord)
{
    EDLEntryPtr entry = takeLearnEntry(spareScaleSelectEntries);
    if (!entry) return;
    auto& select = static_cast<ScaleSelectMidiEDLEntry&>(*entry);
    select.morph = morph;
    select.midiControl = control;
    select.midi = word;
    select.stepMidi = stepWord;
    postAudioRecord(entry);
}

// Returning true claims the block for this learn, so processEvents tells the host parameter map
// not to learn from it. Returning false means no editor, no learn for this plug, or a learn of
// another parameter.
bool Plug::learnFromHostEvents(const VstEvents* events)
{
    MidiMap& map = MidiMap::instance();
    const MidiMap::Learn learn = map.learnOf(this);
    const int learning = learn.parameter();
    if (!editorLink || learning == -1) return false;
    const bool selection = learning == kParamScale || learning == kParamMorphScale;
    const bool trigger = learning == kLearnRandomRegenTag || learning == kLearnDriftResetTag;
    if (!selection && !trigger) return false;
    // A learn of the Scale or Morph Scale parameter asked for by the field's
    // own learn menu (no selection item) binds the parameter, as any other.
    const int state = selection ? editorLink->scaleSelectLearn.load() : 0;
    // State 1 learns the control kind. States 2 and 3 each learn one half of the step word.
    if (selection && state != 1 && state != 2 && state != 3) return false;
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = eventSlots(events)[i];
        uint8_t m[3];
        if (!event || event->type != kVstMidiType || !readMessage(*reinterpret_cast<const VstMidiEvent*>(event), m))
            continue;
        const uint8_t status = m[0] & 0xF0;
        if (trigger) {
            // The channel nibble is masked off, so a control change or note-on on any channel is
            // accepted. Note-offs and other statuses leave the learn armed.
            if (status != 0xB0 && status != 0x90) continue;
            // When endLearn fails, the learn was cancelled or replaced; the block is still
            // claimed.
            if (!map.endLearn(learn)) return true;  // cancelled or replaced meanwhile
            const int selected = editorLink->selectedMacro.load();
            if (selected < 0) return true;  // no macro shown whose trigger it would be
            EDLEntryPtr entry = takeLearnEntry(spareTriggerEntries);
            if (!entry) return true;
            auto& macro = static_cast<MacroEDLEntry&>(*entry);
            macro.action =
                learning == kLearnRandomRegenTag ? MacroEDLEntry::kRandomRegen : MacroEDLEntry::kResetDriftMidi;
            macro.scale = editorLink->selectedMacroScale();
            macro.macro = selected % kNumMacros;
            // Records 3 for a control change and 2 for a note. value2 holds the controller or key
            // number.
            macro.value = status == 0xB0 ? 3 : 2;
            macro.value2 = m[1];
            postAudioRecord(entry);
            return true;
        }
        const bool morph = learning == kParamMorphScale;
        // A store under way on another thread is not waited for: the learn
        // stays armed for the next message.
        ScaleSelectWords current;
        // A failed tryLoad still returns true, so the host map cannot learn from a message meant
        // for this learn.
        if (!scaleSelectMidi[morph ? 1 : 0].tryLoad(current)) return true;
        if (state == 1) {
            int control = 0;
            // Control codes: 6 program change, 3 control change, 5 note. Code 5 is the one
            // rebuildControlNoteFilter reads as a note range.
            if (status == 0xC0) control = 6;
            if (status == 0xB0) control = 3;
            if (status == 0x90) control = 5;
            if (control == 0) continue;
            if (!map.endLearn(learn)) return true;
            editorLink->scaleSelectLearn.store(0);
            // A program change stores word 0. A control change or note stores its first data byte.
            postScaleSelectLearn(morph, control, control == 6 ? 0 : m[1], 0);
            return true;
        }
        const auto word = static_cast<uint32_t>(current.stepWord);
        // The step word holds two 16-bit pairs, each data1 << 8 | data2. State 2 writes the high
        // half and state 3 the low half. Example: state 2, word 0x00001400, control change data
        // 20, 127 gives pair 0x147F and next 0x147F1400.
        const uint32_t pair = static_cast<uint32_t>(m[1]) << 8 | m[2];
        const uint32_t other = state == 2 ? word & 0xFFFF : word >> 16;
        // A message equal to the other half is skipped, so the two halves always differ.
        if (pair == other) continue;
        const uint32_t next = state == 2 ? (pair << 16) | (word & 0xFFFF) : (word & 0xFFFF0000u) | pair;
        if (!map.endLearn(learn)) return true;
        editorLink->scaleSelectLearn.store(0);
        // The stored control and word are carried over, so only the step word changes.
        postScaleSelectLearn(morph, current.control, current.word, static_cast<int32_t>(next));
        return true;
    }
    // Nothing in the block suited the learn: it stays armed, and the host
    // parameter map must not take it.
    return true;
}

bool Plug::isControlNote(int channel, int key) const
{
    // Four 32-key words per channel. For example, channel 2 key 70 reads word 4*2+70/32 = 10, bit
    // 70%32 = 6.
    const auto word = static_cast<size_t>(4 * (channel & 15) + (key & 127) / 32);
    return (controlNoteBits[word].load(std::memory_order_relaxed) >> (key % 32) & 1u) != 0;
}

bool Plug::isUnmappedKey(int key) const
{
    // The same word layout but one set of four words for all channels, filled by
    // refreshUnmappedKeys.
    return (unmappedKeys[static_cast<size_t>((key & 127) / 32)].load(std::memory_order_relaxed) >> (key % 32) & 1u) !=
           0;
}

void Plug::feedSynth(const VstMidiEvent& event, const uint8_t* bytes)
{
    const uint8_t status = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    const int key = bytes[1];
    if (status == 0x80 || status == 0x90) {
        // Control notes are dropped both on and off.
        if (filterControlNotes.load() && isControlNote(channel, key)) return;
        // A note-on of velocity 0 counts as a note-off.
        const bool sounding = status == 0x90 && bytes[2] > 0;
        // Only sounding note-ons of unmapped keys are dropped. A note-off still reaches the synth
        // for a key that became unmapped while it was held.
        if (sounding && filterUnmappedNotes.load() && isUnmappedKey(key)) return;
        VstMidiEvent copy = event;
        std::memcpy(copy.midiData, bytes, 3);
        // A key already held on any channel gets a note-off on this channel first, so the synth
        // restarts the note.
        if (sounding && heldKeys[static_cast<size_t>(key)].load() != 0) {
            VstMidiEvent off = copy;
            off.midiData[0] = static_cast<char>(0x80 | channel);
            off.midiData[2] = 0;
            synth.enqueueHostEvent(off);
        }
        synth.enqueueHostEvent(copy);
    } else if (status == 0xB0 && (key == 64 || key == 120 || key == 123)) {
        synth.enqueueHostEvent(event);
    }
}

int32_t Plug::processEvents(VstEvents* events)
{
    // A null list or a negative count is accepted without any work.
    if (!events || events->numEvents < 0) return 1;
    // Learn runs first, because its answer decides whether the host parameter map may learn from
    // the same block.
    const bool learnTaken = learnFromHostEvents(events);
    MidiMap::instance().processEvents(events, this, !learnTaken);
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = eventSlots(events)[i];
        if (!event || event->type != kVstMidiType) continue;
        const auto& message = *reinterpret_cast<const VstMidiEvent*>(event);
        uint8_t bytes[3];
        if (!readMessage(message, bytes)) continue;
        feedSynth(message, bytes);
        // Whatever add returns is counted as dropped audio records.
        droppedAudioRecords.fetch_add(static_cast<uint64_t>(hostMidiBacklog.add(bytes)));
    }
    postHostMidi();
    return 1;
}

// ---- Audio blocks ----

void Plug::followSynthParameters()
{
    for (int i = 0; i < 4; ++i) {
        const int32_t index = kParamSynthMode + i;
        const float value = getParameter(index);
        // The cache compares normalised values, so each setter runs only when its parameter
        // changes.
        if (value == synthParameterCache[static_cast<size_t>(i)]) continue;
        synthParameterCache[static_cast<size_t>(i)] = value;
        const double plain = getPlain(index);
        switch (index) {
            // The plain mode value is one-based: plain 1 sets synth mode 0.
            case kParamSynthMode: synth.setMode(static_cast<int>(std::lround(plain)) - 1); break;
            case kParamSynthMode + 1: synth.setReleaseTime(plain / 1000.0); break;
            case kParamSynthMode + 2: synth.setLevel(plain); break;
            default: synth.setVelocitySensitivity(plain / 100.0); break;
        }
    }
}

template <typename Sample>
void Plug::processBlock(Sample** inputs, Sample** outputs, int32_t frames, double accumulate)
{
    // Host messages a stalled worker left waiting go as soon as it is back,
    // whether or not the host sends more.
    postHostMidi();
    outgoing.clear();
    {
        ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(hostMidiRing);
        while (reader.pop(ringScratch)) {
            // Only two- and three-byte messages from the ring go to the host.
            if (ringScratch.size() != 2 && ringScratch.size() != 3) continue;
            VstMidiEvent event = shortEvent(ringScratch.data(), ringScratch.size());
            outgoing.add(reinterpret_cast<const VstEvent*>(&event));
        }
    }
    // The host is called only when at least one event is waiting.
    if (outgoing.getNumEvents() > 0) sendVstEventsToHost(outgoing.getEvents());
    renderBlock(inputs, outputs, frames, accumulate);
}

template <typename Sample>
void Plug::renderBlock(Sample** inputs, Sample** outputs, int32_t frames, double accumulate)
{
    if (masterRegistered.load()) {
        // Host time reaches the library only while the master is registered.
        if (const VstTimeInfo* info = getTimeInfo(kVstNanosValid | kVstPpqPosValid | kVstCyclePosValid))
            callSupplyTimeInfo(info, sizeof(VstTimeInfo));
    }
    // The flag is set even for blocks that render nothing.
    audioStarted.store(true);
    // Nonzero accumulate, no frames, or no buffers at all leave the outputs untouched.
    if ((!inputs && !outputs) || frames <= 0 || accumulate != 0.0) return;
    const int32_t channels = cEffect.numOutputs;
    if ((cEffect.flags & effFlagsIsSynth) != 0 && outputs) {
        followSynthParameters();
        synth.render(outputs, channels, frames);
        // The fade state is taken, applied over the rendered block, then handed back with the
        // frames still left.
        int left = takeBypassFade(bypassFade, bypassed, fadeTowardBypass);
        applyBypassFade(outputs, channels, frames, fadeTowardBypass, left);
        returnBypassFade(bypassFade, left);
    } else if (inputs && outputs) {
        // Channels are capped by both counts. Null or in-place buffer pairs are skipped.
        for (int32_t c = 0; c < channels && c < cEffect.numInputs; ++c)
            if (inputs[c] && outputs[c] && inputs[c] != outputs[c])
                std::memcpy(outputs[c], inputs[c], sizeof(Sample) * static_cast<size_t>(frames));
    }
}

void Plug::processFloat(float** inputs, float** outputs, int32_t frames, double accumulate)
{
    // The float and double paths send pending host MIDI first. processAudio and processAudioDouble
    // only render.
    processBlock(inputs, outputs, frames, accumulate);
}

void Plug::processDouble(double** inputs, double** outputs, int32_t frames, double accumulate)
{
    processBlock(inputs, outputs, frames, accumulate);
}

void Plug::processAudio(float** inputs, float** outputs, int32_t frames, double accumulate)
{
    renderBlock(inputs, outputs, frames, accumulate);
}

void Plug::processAudioDouble(double** inputs, double** outputs, int32_t frames, double accumulate)
{
    renderBlock(inputs, outputs, frames, accumulate);
}

// ---- Edit worker ----

void Plug::applyMidiEntry(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& midi = static_cast<MidiEDLEntry&>(*entry);
    // Messages are read three bytes at a time. A trailing partial group is ignored.
    for (size_t i = 0; i + 3 <= midi.messages.size(); i += 3)
        handleMacroMidi(&midi.messages[i], midi.internalSource, inverse);
    // Back to the audio thread's spares, so that a steady stream allocates nothing.
    if (spareMidiEntries.size_approx() < kSpareMidiEntries) {
        // Reserving here keeps the audio thread's assign from allocating for chunks up to
        // kMidiEntryBytes.
        midi.messages.reserve(kMidiEntryBytes);
        spareMidiEntries.enqueue(std::move(entry));
    }
}

void Plug::drainNoteRing(ResizingRingBuffer<InternalMidiEvent>& ring)
{
    // The grid ring is told apart by address; its notes reach the synth only with Controller To
    // Synth on.
    const bool fromGrid = &ring == &gridNoteRing;
    MidiEDLEntry entry(true);
    {
        ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(ring);
        InternalMidiEvent message;
        while (reader.pop(message)) {
            if (message.size() != 2 && message.size() != 3) continue;
            // Two-byte messages are padded to three bytes, keeping the same stride as
            // applyMidiEntry.
            uint8_t bytes[3] = {message[0], message[1], message.size() == 3 ? message[2] : uint8_t{0}};
            entry.messages.insert(entry.messages.end(), bytes, bytes + 3);
            if (bytes[0] < 0xA0 && (!fromGrid || controllerToSynth.load())) synth.enqueueNote(shortEvent(bytes, 3));
        }
    }
    // The inverse edits handleMacroMidi collects go into this list, which is dropped on return.
    EDLEntryList scratch;
    for (size_t i = 0; i + 3 <= entry.messages.size(); i += 3)
        handleMacroMidi(&entry.messages[i], entry.internalSource, scratch);
}

void Plug::refreshUnmappedKeys(const ScaleDefinition& d)
{
    std::array<uint32_t, 4> bits{};
    for (int key = 0; key < kNumKeys; ++key)
        if (mapPosition(d, key) >= 0 && stepOfKey(d, key) == -1)
            bits[static_cast<size_t>(key / 32)] |= 1u << (key % 32);
    // Words are stored one by one, so a reader may briefly see old and new words mixed.
    for (size_t i = 0; i < bits.size(); ++i) unmappedKeys[i].store(bits[i]);
}

}  // namespace rareri
