/*
 * Runs the built-in preview instrument. Other threads post tuning tables, the sample rate,
 * settings and notes through atomics and queues, and the audio thread picks them up between runs
 * of samples. renderBlock applies pending settings and drains the edit worker's notes. It then
 * walks the block in runs of at most kRun samples, each ending at the next host event, and adopts
 * tables, applies settings and handles due host events before each run. Voices are listed in
 * note-on order so the oldest can be stolen. The output level glides toward its setting, and
 * releases refused by a full host queue are applied after the block's queued events.
 */
#include "master/engine/synth/PreviewSynth.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

// Each sample, level covers this fraction of the distance left to its target: from 0 toward 1,
// after 1000 samples it is about 1 - 0.999^1000 ≈ 0.632.
constexpr double kLevelStep = 0.001;
// Snapping makes level equal the target exactly, so the glide stops and, after fading off, level
// != 0.0 turns false and rendering stops.
constexpr double kLevelSnap = 1e-6;

// 12-tone equal temperament, key 69 at 440 Hz.
TableExchange::Table equalTemperament()
{
    TableExchange::Table table{};
    for (int k = 0; k < TableExchange::kKeys; ++k)
        table[static_cast<size_t>(k)] = 440.0 * std::pow(2.0, (k - 69) / 12.0);
    return table;
}

// The bytes are stored as char, which may be signed; the cast keeps a status such as 0x90 at 144
// before it is masked.
uint8_t byteAt(const VstMidiEvent& event, int i) { return static_cast<uint8_t>(event.midiData[i]); }

}  // namespace

PreviewSynth::PreviewSynth()
{
    // All three buffers of every exchange start equal, so current() is playable before any table
    // is written.
    const TableExchange::Table start = equalTemperament();
    globalTable = std::make_unique<TableExchange>(start);
    for (auto& table : channelTables) table = std::make_unique<TableExchange>(start);
    for (Voice& v : voices) {
        v.oscillator.setSampleRate(sampleRate);
        v.envelope.setSampleRate(sampleRate);
    }
}

// ---- Other threads ----

void PreviewSynth::setTuningTable(const double* table, int channel)
{
    // A null table is ignored.
    if (!table) return;
    if (channel >= 0 && channel < kChannels) {
        channelTables[static_cast<size_t>(channel)]->write(table);
        // Once the audio thread adopts the mask, the set bit makes frequencyFor read this
        // channel's table instead of the global one.
        pendingChannelMask.fetch_or(1u << channel);
    } else {
        globalTable->write(table);
    }
    // This release store pairs with the acquire exchange in adoptTables, so the buffer copy and
    // the mask bit come before the audio thread adopts them.
    tablesPending.store(true, std::memory_order_release);
}

void PreviewSynth::setSampleRate(double rate)
{
    // The negated test also refuses NaN.
    if (!(rate > 0)) return;
    pendingRate.store(rate);
    rateChanged.store(true, std::memory_order_release);
}

// A value that stays the same raises no flag: applying a mode restarts every
// voice's waveform, which a held note would hear as a click.
void PreviewSynth::setMode(int mode)
{
    // For example, 7 becomes 3 and -5 becomes -1 (off).
    const int clamped = std::clamp(mode, -1, 3);
    if (modeSetting.exchange(clamped) != clamped) settingsChanged.store(true, std::memory_order_release);
}

void PreviewSynth::setReleaseTime(double seconds)
{
    // A negative time becomes 0.
    const double clamped = std::max(0.0, seconds);
    if (releaseSetting.exchange(clamped) != clamped) releaseChanged.store(true, std::memory_order_release);
}

bool PreviewSynth::enqueueHostEvent(const VstMidiEvent& event)
{
    if (event.type == kVstSysExType) return false;
    // The host queue does not grow. When it is full, a release is kept for the end of the block,
    // and any other event is dropped and reported as false.
    return hostQueue.try_enqueue(event) || keepLateRelease(event);
}

bool PreviewSynth::keepLateRelease(const VstMidiEvent& event)
{
    const uint8_t status = byteAt(event, 0) & 0xF0;
    const int channel = byteAt(event, 0) & 0x0F;
    const int data1 = byteAt(event, 1) & 0x7F;
    const int data2 = byteAt(event, 2) & 0x7F;
    // A note-off, or a note-on with velocity 0, marks the key in its channel's set, and repeats of
    // the same key merge into one.
    if (status == 0x80 || (status == 0x90 && data2 == 0))
        lateNoteOffs[size_t(channel)].set(size_t(data1));
    else if (status == 0xB0 && data1 == 64 && data2 < 64)
        lateSustainLift = true;
    else if (status == 0xB0 && data1 == 123 && data2 == 0)
        lateAllNotesOff = true;
    else if (status == 0xB0 && data1 == 120 && data2 == 0)
        lateAllSoundOff = true;
    else
        return false;
    // True counts the kept release as accepted.
    return true;
}

void PreviewSynth::applyLateReleases()
{
    // These are channel 0 controllers with value 0, which handleHostEvent reads as an all-off, or
    // a sustain lift for 64, since it ignores the controller channel.
    auto controller = [this](int number) {
        VstMidiEvent release{};
        release.type = kVstMidiType;
        release.midiData[0] = static_cast<char>(0xB0);
        release.midiData[1] = static_cast<char>(number);
        handleHostEvent(release);
    };
    for (int channel = 0; channel < kChannels; ++channel) {
        std::bitset<128>& keys = lateNoteOffs[size_t(channel)];
        // The scan stops once the channel's set is empty.
        for (int key = 0; keys.any() && key < 128; ++key) {
            if (!keys.test(size_t(key))) continue;
            VstMidiEvent off{};
            off.type = kVstMidiType;
            off.midiData[0] = static_cast<char>(0x80 | channel);
            off.midiData[1] = static_cast<char>(key);
            // While the synth is off, handleHostEvent ignores these events, and the sets are
            // cleared without effect.
            handleHostEvent(off);
            keys.reset(size_t(key));
        }
    }
    // The sustain lift comes after the note-offs, so keys just marked held by sustain are released
    // by it.
    if (lateSustainLift) controller(64);
    if (lateAllNotesOff) controller(123);
    if (lateAllSoundOff) controller(120);
    lateSustainLift = lateAllNotesOff = lateAllSoundOff = false;
}

// A lost note-off would leave its voice sounding: the queue grows on the
// producing thread (the edit worker) instead of dropping; the audio thread
// only takes from it.
bool PreviewSynth::enqueueNote(const VstMidiEvent& event) { return noteQueue.enqueue(event); }

// ---- Audio thread ----

void PreviewSynth::applyPending()
{
    // The relaxed load skips the atomic exchange when nothing changed. The exchange claims the
    // flag, so a change posted after it sets the flag again and is seen on the next call.
    if (rateChanged.load(std::memory_order_relaxed) && rateChanged.exchange(false, std::memory_order_acquire)) {
        sampleRate = pendingRate.load();
        // frequencyFor caps every frequency at this value.
        nyquist = sampleRate / 2;
        for (Voice& v : voices) {
            v.oscillator.setSampleRate(sampleRate);
            v.envelope.setSampleRate(sampleRate);
        }
    }
    if (settingsChanged.load(std::memory_order_relaxed) && settingsChanged.exchange(false, std::memory_order_acquire)) {
        const int mode = modeSetting.load();
        // Mode -1 lets the sounding voices fade through their release. With on false, new notes
        // and host events are ignored, while renderBlock keeps rendering until level glides to 0.
        if (mode < 0) {
            for (int i = 0; i < soundingLength; ++i) {
                Voice& v = voices[static_cast<size_t>(sounding[static_cast<size_t>(i)])];
                if (v.active) v.envelope.release();
            }
            on = false;
        } else {
            // Every voice, sounding or not, restarts with the new shape.
            for (Voice& v : voices) {
                v.oscillator.setShape(mode);
                v.oscillator.reset();
            }
            // settingsChanged starts true, so the first applyPending switches the synth on with
            // the stored mode.
            on = true;
        }
    }
    if (releaseChanged.load(std::memory_order_relaxed) && releaseChanged.exchange(false, std::memory_order_acquire)) {
        const double seconds = releaseSetting.load();
        for (Voice& v : voices) v.envelope.changeReleaseTime(seconds);
    }
}

void PreviewSynth::adoptTables()
{
    // The same flag pattern as applyPending.
    if (!tablesPending.load(std::memory_order_relaxed) || !tablesPending.exchange(false, std::memory_order_acquire))
        return;
    globalTable->adopt();
    for (auto& table : channelTables) table->adopt();
    // The mask is read after the tables, so a bit never points at a channel table older than its
    // flag.
    channelMask = pendingChannelMask.load();
}

double PreviewSynth::frequencyFor(int key, int channel) const
{
    // For example, with mask 0b100 only channel 2 reads its own table, and every other channel
    // reads the global one.
    const bool own = channel >= 0 && channel < kChannels && (channelMask >> channel & 1u) != 0;
    const TableExchange& table = own ? *channelTables[static_cast<size_t>(channel)] : *globalTable;
    const double f = table.current()[static_cast<size_t>(key & 0x7F)];
    // Values below 1 Hz, and NaN, which fails the comparison, are played at 1 Hz.
    if (!(f >= 1.0)) return 1.0;  // also NaN
    // For example, 30000 Hz at a 44100 Hz rate plays at 22050 Hz.
    return std::min(f, nyquist);
}

void PreviewSynth::dropSounding(int voice)
{
    auto* end = sounding.begin() + soundingLength;
    // Every entry of the voice is removed, and the rest keep their order; with no entry the list
    // is unchanged.
    auto* kept = std::remove(sounding.begin(), end, voice);
    soundingLength = static_cast<int>(kept - sounding.begin());
}

int PreviewSynth::takeVoice()
{
    // Finished voices at the head of the list: reuse the last of them.
    int taken = -1;
    int head = 0;
    // Finished voices at the head are skipped, and taken is the last of them. For example, from
    // [5, 9, 2] with 5 and 9 finished, voice 9 is taken and [2] remains.
    while (head < soundingLength && !voices[static_cast<size_t>(sounding[static_cast<size_t>(head)])].active)
        taken = sounding[static_cast<size_t>(head++)];
    if (head > 0) {
        std::copy(sounding.begin() + head, sounding.begin() + soundingLength, sounding.begin());
        soundingLength -= head;
        return taken;
    }
    // The lowest-index finished voice may still hold an entry deeper in the list, and noteOn drops
    // that entry.
    for (int i = 0; i < kVoices; ++i)
        if (!voices[static_cast<size_t>(i)].active) return i;
    // Every voice sounds: steal the oldest note.
    taken = sounding[0];
    std::copy(sounding.begin() + 1, sounding.begin() + soundingLength, sounding.begin());
    --soundingLength;
    return taken;
}

void PreviewSynth::noteOn(int key, int channel, int velocity)
{
    const int index = takeVoice();
    // Each voice holds at most one entry, so the list never outgrows kVoices.
    dropSounding(index);  // one entry a voice: an older one goes
    sounding[static_cast<size_t>(soundingLength++)] = index;
    Voice& v = voices[static_cast<size_t>(index)];
    v.key = key & 0x7F;
    v.channel = channel & 0x0F;
    v.heldBySustain = false;
    // The table is read at note-on, and renderVoice reads it again at each run.
    v.oscillator.setFrequency(frequencyFor(v.key, v.channel));
    v.oscillator.reset();
    const double s = velocitySensitivity.load();
    // With s 0 every note has gain 1. With s 1, velocity 64 gives 64/127 ≈ 0.504. The clamp bounds
    // a sensitivity outside 0..1.
    v.gain = std::clamp(1.0 - s + s * (velocity & 0x7F) / 127.0, 0.0, 1.0);
    v.active = true;
    v.envelope.start();
}

void PreviewSynth::noteOff(int key)
{
    // Every active voice on the key is matched, whatever its channel.
    for (Voice& v : voices) {
        if (!v.active || v.key != key) continue;
        // While the pedal is down, a voice not yet releasing is only marked; lifting controller 64
        // releases it.
        if (sustain && v.envelope.stage() != Envelope::kRelease)
            v.heldBySustain = true;
        else
            v.envelope.release();
    }
}

void PreviewSynth::handleNote(const VstMidiEvent& event)
{
    const uint8_t status = byteAt(event, 0) & 0xF0;
    const int key = byteAt(event, 1) & 0x7F;
    const int velocity = byteAt(event, 2) & 0x7F;
    if (status == 0x80 || (status == 0x90 && velocity == 0)) {
        noteOff(key);
    } else if (status == 0x90) {
        // Adopting here makes a new note play from the newest table, even when drainNotes delivers
        // it before the run loop adopts.
        adoptTables();
        noteOn(key, byteAt(event, 0) & 0x0F, velocity);
    }
}

void PreviewSynth::drainNotes()
{
    // While off the notes are let go: kept, they would all sound when the
    // synth comes on, and the queue would fill and drop later note-offs.
    VstMidiEvent event{};
    // Every queued note is taken, and while the synth is off each one is discarded.
    while (noteQueue.try_dequeue(event))
        if (on) handleNote(event);
}

void PreviewSynth::handleHostEvent(const VstMidiEvent& event)
{
    // While off, every host event is ignored, releases included.
    if (!on || event.type != kVstMidiType) return;
    const uint8_t status = byteAt(event, 0) & 0xF0;
    if (status == 0x80 || status == 0x90) {
        handleNote(event);
        return;
    }
    if (status != 0xB0) return;
    const int controller = byteAt(event, 1) & 0x7F;
    const int value = byteAt(event, 2) & 0x7F;
    // Voices held by sustain keep sounding until the pedal lifts.
    if (controller == 123 && value == 0) {
        for (Voice& v : voices)
            if (v.active && !v.heldBySustain) v.envelope.release();
    } else if (controller == 120 && value == 0) {
        // The voices are cut without a release, held ones included; their sounding entries stay
        // until takeVoice or dropSounding removes them.
        for (Voice& v : voices)
            if (v.active) {
                v.envelope.silence();
                v.active = false;
            }
    } else if (controller == 64) {
        sustain = value >= 64;
        if (!sustain)
            for (Voice& v : voices)
                if (v.active && v.heldBySustain) {
                    v.heldBySustain = false;
                    v.envelope.release();
                }
    }
}

void PreviewSynth::takeHostEvents(int32_t j)
{
    for (const VstMidiEvent* front = hostQueue.peek(); front; front = hostQueue.peek()) {
        // An event is left queued until its delta is reached. One whose delta is at or before j, a
        // late one included, plays now, and a negative j takes every event.
        if (j >= 0 && front->deltaFrames > j) return;
        // The event is copied before pop, because pop frees its slot.
        const VstMidiEvent event = *front;
        hostQueue.pop();
        handleHostEvent(event);
    }
}

void PreviewSynth::renderVoice(Voice& v, double* out, int32_t n)
{
    // Tables change only between runs: one lookup a run.
    const double f = frequencyFor(v.key, v.channel);
    if (f != v.oscillator.getFrequency()) v.oscillator.setFrequency(f);
    // This branch does not advance the envelope; the voice leaves sustain only through calls made
    // between runs.
    if (v.envelope.stage() == Envelope::kSustain) {  // a steady level
        const double gain = v.envelope.level() * v.gain;
        for (int32_t i = 0; i < n; ++i) out[i] += v.oscillator.renderSample() * gain;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        out[i] += v.oscillator.renderSample() * v.envelope.level() * v.gain;
        // When the envelope ends, the voice adds nothing more to this run.
        if (!v.envelope.advance()) {
            v.active = false;
            v.heldBySustain = false;
            return;
        }
    }
}

template <typename Sample>
void PreviewSynth::renderBlock(Sample** outputs, int32_t numOutputs, int32_t frames)
{
    Sample* out[2] = {nullptr, nullptr};
    int used = 0;
    // The first two non-null outputs are used. With none, the block still advances every voice but
    // writes nothing.
    for (int32_t c = 0; outputs && c < numOutputs && used < 2; ++c)
        if (outputs[c]) out[used++] = outputs[c];

    // Settings are applied before the notes are drained, so a mode that switches the synth on lets
    // queued notes play.
    applyPending();
    drainNotes();
    int32_t j = 0;
    while (j < frames) {
        adoptTables();
        applyPending();
        takeHostEvents(j);
        // A run ends at the next event that falls inside it.
        int32_t end = std::min(frames, j + kRun);
        if (const VstMidiEvent* next = hostQueue.peek(); next && next->deltaFrames > j && next->deltaFrames < end)
            end = next->deltaFrames;
        const int32_t n = end - j;
        // While off, the voices keep rendering until level has glided to 0.
        const bool sounding = on || level != 0.0;
        // n is at most kRun, the size of mix.
        std::fill(mix.begin(), mix.begin() + n, 0.0);
        if (sounding)
            for (Voice& v : voices)
                if (v.active) renderVoice(v, mix.data(), n);
        const double target = on ? levelSetting.load(std::memory_order_relaxed) : 0.0;
        for (int32_t i = 0; i < n; ++i) {
            if (level != target) {
                level += (target - level) * kLevelStep;
                if (std::fabs(target - level) < kLevelSnap) level = target;
            }
            // The mix is clipped to -1..1.
            const double sample = sounding ? std::clamp(mix[static_cast<size_t>(i)] * level, -1.0, 1.0) : 0.0;
            for (int k = 0; k < used; ++k) out[k][j + i] = static_cast<Sample>(sample);
        }
        j = end;
    }
    adoptTables();
    applyPending();
    // Events whose delta is at or beyond frames are all handled now, so none carry into the next
    // block; the kept late releases follow them.
    takeHostEvents(-1);
    applyLateReleases();
}

// renderBlock is defined here, so both render overloads need these instantiations.
template void PreviewSynth::renderBlock(float**, int32_t, int32_t);
template void PreviewSynth::renderBlock(double**, int32_t, int32_t);

PreviewSynth::VoiceView PreviewSynth::voice(int index) const
{
    // The mask folds any index into range: 65 becomes 1, and -1 becomes 63.
    const Voice& v = voices[static_cast<size_t>(index & (kVoices - 1))];
    return {v.active, v.key, v.channel, v.gain, v.oscillator.getFrequency(), static_cast<int>(v.envelope.stage())};
}

}  // namespace rareri
