#pragma once
// Small MIDI files for the conversion tests: notes with their note-offs and
// a few events that must come through unchanged.

#include "tests/master/editor/FileDrag.h"
#include "Platform/midifile/MidiFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One track: a tempo, a controller, a pitch bend, then each key sounding
// for a quarter note on channel 0 (a note-on of velocity 0 ends every
// second one), and the end of the track.
inline MidiFile notesFile(const std::vector<int>& keys)
{
    MidiFile file;
    file.format = 0;
    MidiFileTrack track;
    track.events.push_back({0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});
    track.events.push_back({0, {0xB0, 7, 100}});
    track.events.push_back({0, {0xE0, 0x00, 0x40}});
    uint32_t tick = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint8_t key = uint8_t(keys[i]);
        track.events.push_back({tick, {0x90, key, 90}});
        tick += 480;
        if (i % 2)
            track.events.push_back({tick, {0x90, key, 0}});
        else
            track.events.push_back({tick, {0x80, key, 64}});
    }
    track.events.push_back({tick, {0xFF, 0x2F}});
    file.tracks.push_back(std::move(track));
    return file;
}

// The keys of the note-ons of a file, in order.
inline std::vector<int> noteOnKeys(const MidiFile& file)
{
    std::vector<int> keys;
    for (const MidiFileTrack& track : file.tracks)
        for (const MidiFileEvent& event : track.events)
            if (event.bytes.size() == 3 && (event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] != 0)
                keys.push_back(event.bytes[1]);
    return keys;
}

// The keys of the note-offs (0x8n, or 0x9n of velocity 0), in order.
inline std::vector<int> noteOffKeys(const MidiFile& file)
{
    std::vector<int> keys;
    for (const MidiFileTrack& track : file.tracks)
        for (const MidiFileEvent& event : track.events)
            if (event.bytes.size() == 3 &&
                ((event.bytes[0] & 0xF0) == 0x80 || ((event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] == 0)))
                keys.push_back(event.bytes[1]);
    return keys;
}

// Every event with the key byte of notes blanked: what must not change.
inline std::vector<MidiFileEvent> withoutKeys(const MidiFile& file)
{
    std::vector<MidiFileEvent> events;
    for (const MidiFileTrack& track : file.tracks)
        for (MidiFileEvent event : track.events) {
            const int kind = event.bytes.empty() ? 0 : event.bytes[0] & 0xF0;
            if (event.bytes.size() == 3 && (kind == 0x80 || kind == 0x90)) event.bytes[1] = 0;
            events.push_back(std::move(event));
        }
    return events;
}

inline bool operator==(const MidiFileEvent& a, const MidiFileEvent& b)
{
    return a.tick == b.tick && a.bytes == b.bytes;
}
