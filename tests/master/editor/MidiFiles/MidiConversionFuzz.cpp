// Any bytes read as a MIDI file and taken through the editor's conversion
// and subset renumbering: the first bytes choose the keyboard map and the
// key map, the rest is the file. A file the reader refuses is left there;
// one it takes comes out as a file it reads again, with its events in place
// and no key outside the keyboard.
#include "master/editor/MidiFiles/MidiNotes.h"
#include "master/model/ScaleDefinition.h"

#include <cstdint>
#include <cstdlib>

using namespace rareri;

namespace {

void requireValidNotes(const MidiFile& file)
{
    std::vector<uint8_t> bytes = writeMidiFile(file);
    MidiFile again;
    std::string error;
    if (!readMidiFile(bytes.data(), bytes.size(), again, error)) std::abort();
    for (const MidiFileTrack& track : again.tracks)
        for (const MidiFileEvent& event : track.events)
            if (isNoteOn(event) && event.bytes[1] > 127) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    ScaleDefinition source;
    source.octsize = 1 + data[0] % 24;
    source.mapsize = 1 + data[1] % 24;
    source.tonickey = data[2] & 0x7F;
    source.mapping.assign(128, -1);
    for (int i = 0; i < source.mapsize; ++i)
        source.mapping[size_t(i)] = (data[3] >> (i % 8)) & 1 ? -1 : int((i * 7 + data[0]) % (source.octsize + 2)) - 1;
    source.computeFrequencies();

    MidiFile file;
    std::string error;
    if (!readMidiFile(data + 4, size - 4, file, error)) return 0;

    std::vector<MidiFile> converted{file};
    ScaleDefinition destination;
    destination.computeFrequencies();
    convertNotes(converted[0], conversionKeyMap(source.freqs, destination.freqs));
    for (size_t t = 0; t < file.tracks.size(); ++t)
        if (converted[0].tracks[t].events.size() != file.tracks[t].events.size()) std::abort();
    requireValidNotes(converted[0]);

    std::vector<MidiFile> subset{file};
    std::vector<long> counts(size_t(std::max(source.octsize, 1)), 0);
    countSubsetSteps(file, source, counts);
    if (auto steps = subsetOf(counts)) {
        if (steps->steps.empty() || int(steps->steps.size()) > source.octsize) std::abort();
        renumberForSubset(subset[0], source, *steps);
        requireValidNotes(subset[0]);
    }
    return 0;
}
