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
void forEachNoteOn(MidiFile& file, Fn fn)
{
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
    std::vector<MidiFileEvent>& events = track.events;
    size_t kept = 0;
    uint32_t last = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        MidiFileEvent& event = events[i];
        if (event.bytes.empty()) {
            if (i + 1 == events.size() || events[i + 1].tick - last <= kLongestDelta) continue;
            event.bytes = {0xFF, 0x01};
        }
        last = event.tick;
        if (kept != i) events[kept] = std::move(event);
        ++kept;
    }
    events.resize(kept);
}

// The step of the source a key plays (-1 unmapped) and its octave, counted
// in map sizes from the tonic key, downwards too: the key below the tonic is
// in octave -1.
struct StepOfKey {
    int step;
    int octave;
};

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

void convertNotes(MidiFile& file, const std::array<int, 128>& keyMap)
{
    forEachNoteOn(file, [&keyMap](MidiFileTrack& track, size_t i, int partner) {
        const int key = keyMap[track.events[i].bytes[1] & 0x7F];
        setNoteKey(track.events[i], key);
        if (partner >= 0) setNoteKey(track.events[size_t(partner)], key);
    });
}

namespace {

StepOfKey stepOfKey(int k, const ScaleDefinition& source)
{
    const int T = source.tonickey;
    const int M = std::max(1, source.mapsize);
    const int position = ((k - T) % M + M) % M;
    const int s = size_t(position) < source.mapping.size() ? source.mapping[size_t(position)] : -1;
    return {s >= 0 && s < source.octsize ? s : -1, floorDiv(k - T, M)};
}

}  // namespace

void countSubsetSteps(const MidiFile& file, const ScaleDefinition& source, std::vector<long>& counts)
{
    for (const MidiFileTrack& track : file.tracks)
        for (const MidiFileEvent& event : track.events)
            if (isNoteOn(event))
                if (const int s = stepOfKey(event.bytes[1], source).step; s >= 0 && size_t(s) < counts.size())
                    ++counts[size_t(s)];
}

std::optional<SubsetSteps> subsetOf(const std::vector<long>& counts)
{
    SubsetSteps subset;
    for (size_t s = 0; s < counts.size(); ++s)
        if (counts[s] > 0) subset.steps.push_back(int(s));
    if (subset.steps.empty()) return std::nullopt;
    return subset;
}

void renumberForSubset(MidiFile& file, const ScaleDefinition& source, const SubsetSteps& subset)
{
    const int T = source.tonickey;
    const int size = int(subset.steps.size());
    std::vector<int> newIndex(size_t(std::max(source.octsize, 1)), -1);
    for (int i = 0; i < size; ++i)
        if (size_t(subset.steps[size_t(i)]) < newIndex.size()) newIndex[size_t(subset.steps[size_t(i)])] = i;
    forEachNoteOn(file, [&](MidiFileTrack& track, size_t i, int partner) {
        const StepOfKey at = stepOfKey(track.events[i].bytes[1], source);
        const int index = at.step >= 0 ? newIndex[size_t(at.step)] : -1;
        if (index < 0) {
            // The note goes with its note-off; the pairing is made already,
            // so emptied events are taken out only at the end.
            track.events[i].bytes.clear();
            if (partner >= 0) track.events[size_t(partner)].bytes.clear();
            return;
        }
        const int key = std::clamp(T + index + at.octave * size, 0, 127);
        setNoteKey(track.events[i], key);
        if (partner >= 0) setNoteKey(track.events[size_t(partner)], key);
    });
    for (MidiFileTrack& track : file.tracks) removeEmptiedEvents(track);
}

}  // namespace rareri
