/*
 * Keeps one process-wide table of 128 controller slots, each holding a parameter index or -1, and
 * turns incoming controller changes into automation of bound parameters. armLearn leaves a pending
 * parameter in learning. processEvents claims it with an atomic exchange on the first control
 * change it meets and rebinds it there, then sends each message's value to its bound parameter.
 */
#include "client/engine/ClientMidiMap.h"

#include "Platform/vst2/AudioEffectX.h"
#include "Platform/vst2/VstRecords.h"

MidiMap& MidiMap::instance()
{
    static MidiMap table;
    return table;
}

MidiMap::MidiMap()
{
    for (auto& entry : map) entry.store(-1);
}

int MidiMap::controllerOf(int parameter) const
{
    if (parameter < 0) return -1;
    for (int cc = 0; cc < 128; ++cc)
        if (map[cc].load() == parameter) return cc;
    return -1;
}

void MidiMap::forgetParameter(int parameter)
{
    for (auto& entry : map)
        if (entry.load() == parameter) entry.store(-1);
}

void MidiMap::processEvents(const VstEvents* events, AudioEffect* effect)
{
    if (!events || !effect) return;
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = eventSlots(events)[i];
        if (!event) continue;
        const unsigned char* bytes = nullptr;
        if (event->type == kVstMidiType)
            bytes = reinterpret_cast<const unsigned char*>(reinterpret_cast<const VstMidiEvent*>(event)->midiData);
        else if (event->type == 7)
            bytes = reinterpret_cast<const unsigned char*>(event) + 20;
        // Only control-change status bytes pass; the channel nibble is masked off, so any channel
        // binds and drives the same slot.
        if (!bytes || (bytes[0] & 0xF0) != 0xB0) continue;
        const int controller = bytes[1] & 0x7F;
        const int value = bytes[2] & 0x7F;
        const int armed = learning.exchange(-1);
        if (armed != -1) {
            // Forgetting first keeps at most one controller per parameter, and the controller's
            // earlier parameter is simply overwritten.
            forgetParameter(armed);
            map[controller].store(armed);
        }
        const int parameter = map[controller].load();
        if (parameter != -1)
            effect->setParameterAutomated(parameter, value < 65 ? value / 128.0f : 0.5f + (value - 64) * 0.5f / 63.0f);
    }
}
