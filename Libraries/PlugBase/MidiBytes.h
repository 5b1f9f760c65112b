#pragma once
// Names for the MIDI bytes both products and the adapter read and write:
// channel-message status nibbles, system bytes, controller numbers and the
// registered parameter numbers.

#include <cstdint>

namespace midi {

// Status of a channel message: the high nibble; the low nibble is the channel.
inline constexpr int kStatusMask = 0xF0;
inline constexpr int kChannelMask = 0x0F;
inline constexpr int kDataMask = 0x7F;

inline constexpr int kNoteOff = 0x80;
inline constexpr int kNoteOn = 0x90;
inline constexpr int kPolyPressure = 0xA0;
inline constexpr int kControlChange = 0xB0;
inline constexpr int kProgramChange = 0xC0;
inline constexpr int kChannelPressure = 0xD0;
inline constexpr int kPitchBend = 0xE0;

// System messages.
inline constexpr int kSysexStart = 0xF0;
inline constexpr int kSysexEnd = 0xF7;
inline constexpr int kActiveSensing = 0xFE;

// Controller numbers.
inline constexpr int kDataEntry = 6;
inline constexpr int kDataEntryFine = 38;
inline constexpr int kSustain = 64;
inline constexpr int kNrpnFine = 98;
inline constexpr int kNrpnCoarse = 99;
inline constexpr int kRpnFine = 100;
inline constexpr int kRpnCoarse = 101;
inline constexpr int kAllSoundOff = 120;
inline constexpr int kResetAllControllers = 121;
inline constexpr int kAllNotesOff = 123;

// Registered parameter numbers (coarse byte 0).
inline constexpr int kRpnPitchBendRange = 0;
inline constexpr int kRpnFineTuning = 1;
inline constexpr int kRpnCoarseTuning = 2;
inline constexpr int kRpnMpeConfiguration = 6;  // coarse 0, fine 6
inline constexpr int kRpnNull = 127;

// Pitch bend centre, and the 14-bit value from its two data bytes.
inline constexpr int kBendCentre = 8192;
inline constexpr int bendValue(int lsb, int msb) { return (lsb & kDataMask) | ((msb & kDataMask) << 7); }

inline constexpr int channelOf(int byte) { return byte & kChannelMask; }

}  // namespace midi
