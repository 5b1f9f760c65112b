#pragma once
// The notes of Standard MIDI Files as the editor rewrites them: every note-on
// paired with the note-off that ends it, so that a new key number reaches
// both, and the notes of a piece renumbered for another scale or for the
// subset of steps the piece uses.

#include "Platform/midifile/MidiFile.h"

#include <array>
#include <optional>
#include <vector>

namespace rareri {

class ScaleDefinition;

// A note-on: a 3-byte message 0x9n with a non-zero velocity.
bool isNoteOn(const MidiFileEvent& event);

// For each event of the track, the index of its partner (the note-on's
// note-off and the other way round), -1 for none. A note-off ends the oldest
// sounding note-on of its channel and key.
std::vector<int> pairNotes(const MidiFileTrack& track);

// Sets the key of a note event (the second byte of a channel message).
void setNoteKey(MidiFileEvent& event, int key);

// For every source key, the lowest destination key whose frequency is the
// destination frequency nearest to the source key's. Both definitions must
// have their frequencies computed.
std::array<int, 128> conversionKeyMap(const std::array<double, 128>& sourceFrequencies,
                                      const std::array<double, 128>& destinationFrequencies);

// Gives every note-on and its note-off the mapped key; nothing else changes.
void convertNotes(MidiFile& file, const std::array<int, 128>& keyMap);

// The steps of the source that a piece plays, ascending (step 0 the tonic).
struct SubsetSteps {
    std::vector<int> steps;
};

// Counts the notes a file plays on each step of the source (counts has one
// entry per step; notes on unmapped keys count nowhere).
void countSubsetSteps(const MidiFile& file, const ScaleDefinition& source, std::vector<long>& counts);

// The steps with notes, from the counts of all the files of a piece; none
// when no note lies on a mapped key.
std::optional<SubsetSteps> subsetOf(const std::vector<long>& counts);

// Renumbers the notes of a file for the subset of the source's steps that the
// piece plays: a note on step s, octave o (counted in map sizes from the
// tonic key T) lands on key T + (position of s among the used steps) + o x
// (number of used steps), clamped to 0..127. Notes on unmapped keys are
// removed with their note-offs.
void renumberForSubset(MidiFile& file, const ScaleDefinition& source, const SubsetSteps& subset);

}  // namespace rareri
