/*
 * Converts between VST3 events and raw MIDI bytes, and renders events as text. inSampleOrder and
 * eventLine build the lines of an events file in time order, with describeEvent giving each
 * event's fields. eventToMidi turns notes, poly pressure, legacy controller output and
 * system-exclusive data into bytes, and midiToEvent reads notes, poly pressure and
 * system-exclusive messages back.
 */
#include "tools/orvix-host/EventText.h"

#include "tools/orvix-host/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

using namespace vst3;

void inSampleOrder(const std::vector<Event>& events, std::vector<size_t>& order)
{
    order.resize(events.size());
    for (size_t i = 0; i < events.size(); ++i) order[i] = i;
    // A stable sort of indices, so events at the same offset keep their list order and the list
    // itself is left untouched.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return events[a].sampleOffset < events[b].sampleOffset; });
}

std::string eventLine(size_t plugin, int64_t sample, const Event& e)
{
    // For example, plug-in 0 at sample 1024 gives a line that starts "p0 @1024 noteon".
    return "p" + std::to_string(plugin) + " @" + std::to_string(sample) + " " + describeEvent(e) + "\n";
}

std::string describeEvent(const Event& e)
{
    char buf[256];
    switch (e.type) {
        case Event::kNoteOnEvent:
            std::snprintf(buf, sizeof buf, "noteon ch=%d pitch=%d vel=%s tuning=%s len=%d id=%d flags=%u",
                          e.noteOn.channel, e.noteOn.pitch, fixedText(e.noteOn.velocity, 6).c_str(),
                          fixedText(e.noteOn.tuning, 3).c_str(), e.noteOn.length, e.noteOn.noteId,
                          unsigned(e.flags));
            return buf;
        case Event::kNoteOffEvent:
            std::snprintf(buf, sizeof buf, "noteoff ch=%d pitch=%d vel=%s tuning=%s id=%d flags=%u",
                          e.noteOff.channel, e.noteOff.pitch, fixedText(e.noteOff.velocity, 6).c_str(),
                          fixedText(e.noteOff.tuning, 3).c_str(), e.noteOff.noteId, unsigned(e.flags));
            return buf;
        case Event::kPolyPressureEvent:
            std::snprintf(buf, sizeof buf, "polypressure ch=%d pitch=%d pressure=%s id=%d", e.polyPressure.channel,
                          e.polyPressure.pitch, fixedText(e.polyPressure.pressure, 6).c_str(), e.polyPressure.noteId);
            return buf;
        case Event::kLegacyMIDICCOutEvent:
            std::snprintf(buf, sizeof buf, "cc ch=%d num=%d value=%d value2=%d", e.midiCCOut.channel,
                          e.midiCCOut.controlNumber, e.midiCCOut.value, e.midiCCOut.value2);
            return buf;
        case Event::kDataEvent: {
            std::string text = "sysex n=" + std::to_string(e.data.size);
            // Each data byte is written as two hex digits; with no bytes pointer only the count is
            // printed.
            for (uint32_t i = 0; e.data.bytes && i < e.data.size; ++i) {
                std::snprintf(buf, sizeof buf, " %02X", e.data.bytes[i]);
                text += buf;
            }
            return text;
        }
        // Types without a case print only their number.
        default: return "event type=" + std::to_string(e.type);
    }
}

bool eventToMidi(const Event& e, std::vector<uint8_t>& bytes)
{
    auto ch = [](int c) { return uint8_t(c & 0x0F); };
    // Clamps to 0..1 and rounds to 7 bits: 0.5 gives lround(63.5) = 64, and 1.2 gives 127.
    auto seven = [](double v) { return uint8_t(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 127)); };
    switch (e.type) {
        case Event::kNoteOnEvent:
            bytes = {uint8_t(0x90 | ch(e.noteOn.channel)), uint8_t(e.noteOn.pitch & 0x7F), seven(e.noteOn.velocity)};
            return true;
        case Event::kNoteOffEvent:
            bytes = {uint8_t(0x80 | ch(e.noteOff.channel)), uint8_t(e.noteOff.pitch & 0x7F), seven(e.noteOff.velocity)};
            return true;
        case Event::kPolyPressureEvent:
            bytes = {uint8_t(0xA0 | ch(e.polyPressure.channel)), uint8_t(e.polyPressure.pitch & 0x7F),
                     seven(e.polyPressure.pressure)};
            return true;
        case Event::kLegacyMIDICCOutEvent: {
            const LegacyMIDICCOutEvent& c = e.midiCCOut;
            uint8_t v = uint8_t(c.value & 0x7F), v2 = uint8_t(c.value2 & 0x7F);
            // Control numbers 0 to 127 are controllers; 128, 129 and 130 become channel pressure,
            // pitch bend (value then value2) and program change; any other number has no MIDI
            // form.
            if (c.controlNumber < 128)
                bytes = {uint8_t(0xB0 | ch(c.channel)), c.controlNumber, v};
            else if (c.controlNumber == 128)
                bytes = {uint8_t(0xD0 | ch(c.channel)), v};
            else if (c.controlNumber == 129)
                bytes = {uint8_t(0xE0 | ch(c.channel)), v, v2};
            else if (c.controlNumber == 130)
                bytes = {uint8_t(0xC0 | ch(c.channel)), v};
            else
                return false;
            return true;
        }
        case Event::kDataEvent:
            // Only system-exclusive data that has bytes becomes MIDI, copied whole.
            if (e.data.type != DataEvent::kMidiSysEx || !e.data.bytes || e.data.size == 0) return false;
            bytes.assign(e.data.bytes, e.data.bytes + e.data.size);
            return true;
        default: return false;
    }
}

bool midiToEvent(const std::vector<uint8_t>& bytes, int32_t sampleOffset, Event& e)
{
    // The event is reset first, so a false result still leaves an empty event with its offset set.
    e = Event{};
    e.sampleOffset = sampleOffset;
    if (bytes.empty()) return false;
    uint8_t status = bytes[0] & 0xF0;
    int16_t channel = bytes[0] & 0x0F;
    if (bytes[0] == 0xF0) {
        e.type = Event::kDataEvent;
        // The event points into bytes rather than copying them, so bytes must outlive every use of
        // the event.
        e.data = {uint32_t(bytes.size()), DataEvent::kMidiSysEx, bytes.data()};
        return true;
    }
    // Shorter messages such as program change and channel pressure give no event here, and neither
    // do three-byte controller or pitch bend messages.
    if (bytes.size() < 3) return false;
    // 0x93 0x3C 0x40 gives a note-on on channel 3 with pitch 60, velocity 64/127 ≈ 0.504 and note
    // id -1; a velocity of 0 falls through to a note-off.
    if (status == 0x90 && bytes[2] > 0) {
        e.type = Event::kNoteOnEvent;
        e.noteOn = {channel, int16_t(bytes[1]), 0.0f, bytes[2] / 127.0f, 0, -1};
        return true;
    }
    if (status == 0x80 || status == 0x90) {
        e.type = Event::kNoteOffEvent;
        // Only a true note-off keeps its release velocity; a note-on with velocity 0 gets 0.
        e.noteOff = {channel, int16_t(bytes[1]), status == 0x80 ? bytes[2] / 127.0f : 0.0f, -1, 0.0f};
        return true;
    }
    if (status == 0xA0) {
        e.type = Event::kPolyPressureEvent;
        e.polyPressure = {channel, int16_t(bytes[1]), bytes[2] / 127.0f, -1};
        return true;
    }
    return false;
}

}  // namespace host
