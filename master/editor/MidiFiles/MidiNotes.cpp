// Pairing and renumbering of the notes of MIDI files.
#include "master/editor/MidiFiles/MidiNotes.h"

#include "master/model/Scale.h"
#include "master/model/ScaleDefinition.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <utility>

namespace rareri {

namespace {

bool isNoteOff(const MidiFileEvent& event)
{
    if (event.bytes.size() != 3) return false;
    const int kind = event.bytes[0] & 0xF0;
    return kind == 0x80 || (kind == 0x90 && event.bytes[2] == 0);
}

// Applies fn(track, event index, partner index) to every note-on.
template <class Fn>
void forEachNoteOn(std::vector<MidiFile>& files, Fn fn)
{
    for (MidiFile& file : files)
        for (MidiFileTrack& track : file.tracks) {
            const std::vector<int> partners = pairNotes(track);
            for (size_t i = 0; i < track.events.size(); ++i)
                if (isNoteOn(track.events[i])) fn(track, i, partners[i]);
        }
}

// The longest delta time a file can hold (four 7-bit bytes).
constexpr uint32_t kLongestDelta = 0x0FFFFFFF;

// Removes the events whose bytes were emptied. Where a removal would leave
// a gap longer than any delta time, the event stays as an empty text event,
// so that the file can still be written.
void removeEmptiedEvents(MidiFileTrack& track)
{
    std::vector<MidiFileEvent> kept;
    uint32_t last = 0;
    for (size_t i = 0; i < track.events.size(); ++i) {
        MidiFileEvent& event = track.events[i];
        if (event.bytes.empty()) {
            if (i + 1 == track.events.size() || track.events[i + 1].tick - last <= kLongestDelta) continue;
            event.bytes = {0xFF, 0x01};
        }
        last = event.tick;
        kept.push_back(std::move(event));
    }
    track.events = std::move(kept);
}

int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

bool isNoteOn(const MidiFileEvent& event)
{
    return event.bytes.size() == 3 && (event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] != 0;
}

std::vector<int> pairNotes(const MidiFileTrack& track)
{
    std::vector<int> partners(track.events.size(), -1);
    // Sounding note-ons by channel and key, oldest first.
    std::map<std::pair<int, int>, std::deque<int>> sounding;
    for (size_t i = 0; i < track.events.size(); ++i) {
        const MidiFileEvent& event = track.events[i];
        const bool on = isNoteOn(event);
        if (!on && !isNoteOff(event)) continue;
        const std::pair<int, int> note{event.bytes[0] & 0x0F, event.bytes[1]};
        if (on) {
            sounding[note].push_back(int(i));
            continue;
        }
        auto found = sounding.find(note);
        if (found == sounding.end() || found->second.empty()) continue;
        const int start = found->second.front();
        found->second.pop_front();
        partners[size_t(start)] = int(i);
        partners[i] = start;
    }
    return partners;
}

void setNoteKey(MidiFileEvent& event, int key)
{
    if (event.bytes.size() >= 2) event.bytes[1] = uint8_t(std::clamp(key, 0, 127));
}

std::array<int, 128> conversionKeyMap(const std::array<double, 128>& sourceFrequencies,
                                      const std::array<double, 128>& destinationFrequencies)
{
    std::array<double, 128> sorted = destinationFrequencies;
    std::sort(sorted.begin(), sorted.end());
    std::array<int, 128> map{};
    for (size_t key = 0; key < map.size(); ++key) {
        const double nearest = sorted[size_t(nearestSortedIndex(sorted.data(), int(sorted.size()), sourceFrequencies[key]))];
        const auto at = std::find(destinationFrequencies.begin(), destinationFrequencies.end(), nearest);
        map[key] = int(at - destinationFrequencies.begin());
    }
    return map;
}

void convertNotes(std::vector<MidiFile>& files, const std::array<int, 128>& keyMap)
{
    forEachNoteOn(files, [&keyMap](MidiFileTrack& track, size_t i, int partner) {
        const int key = keyMap[track.events[i].bytes[1] & 0x7F];
        setNoteKey(track.events[i], key);
        if (partner >= 0) setNoteKey(track.events[size_t(partner)], key);
    });
}

std::optional<SubsetSteps> subsetNotes(std::vector<MidiFile>& files, const ScaleDefinition& source)
{
    const int T = source.tonickey;
    const int M = std::max(1, source.mapsize);
    const int N = source.octsize;
    std::vector<int> count(size_t(std::max(N, 1)), 0);

    // Work on copies, so that files without a mapped note stay untouched.
    std::vector<MidiFile> edited = files;
    struct Note {
        MidiFileTrack* track;
        size_t on;
        int partner;
        int step;
        int octave;
    };
    std::vector<Note> notes;
    std::vector<std::pair<MidiFileTrack*, size_t>> removed;
    forEachNoteOn(edited, [&](MidiFileTrack& track, size_t i, int partner) {
        const int k = track.events[i].bytes[1];
        const int position = ((k - T) % M + M) % M;
        const int s = size_t(position) < source.mapping.size() ? source.mapping[size_t(position)] : -1;
        if (s < 0 || s >= N) {
            removed.emplace_back(&track, i);
            if (partner >= 0) removed.emplace_back(&track, size_t(partner));
            return;
        }
        // Octaves counted downwards too: the key below the tonic is in octave -1.
        notes.push_back({&track, i, partner, s, floorDiv(k - T, M)});
        ++count[size_t(s)];
    });
    if (notes.empty()) return std::nullopt;

    SubsetSteps subset;
    std::vector<int> newIndex(count.size(), -1);
    for (size_t s = 0; s < count.size(); ++s)
        if (count[s] > 0) {
            newIndex[s] = int(subset.steps.size());
            subset.steps.push_back(int(s));
        }
    const int size = int(subset.steps.size());
    for (const Note& note : notes) {
        const int key = std::clamp(T + newIndex[size_t(note.step)] + note.octave * size, 0, 127);
        setNoteKey(note.track->events[note.on], key);
        if (note.partner >= 0) setNoteKey(note.track->events[size_t(note.partner)], key);
    }
    // The removed notes go last, once no index refers to them any more.
    for (auto& [track, i] : removed) track->events[i].bytes.clear();
    for (MidiFile& file : edited)
        for (MidiFileTrack& track : file.tracks) removeEmptiedEvents(track);
    files = std::move(edited);
    return subset;
}

}  // namespace rareri
