#pragma once
// Tuning dumps for instruments that hold a tuning of their own: the MIDI
// Tuning Standard messages (bulk, single note, scale/octave 1- and 2-byte,
// with or without a bank or real-time form) and the Waldorf bulk and
// single-key messages, built from the current tuning or 12-TET into the
// caller's buffer, so the audio thread never allocates.

#include <cstdint>

namespace midiclient {

struct DumpSettings {
    int sysexMode = 0;  // Bulk, Single Note, Bulk+Single, Scale/Oct, Scale/Oct Ext
    int deviceId = 1;   // Sysex Device ID 1: 1..128, sent as value - 1
    int bank = 0;       // Tuning Bank Number: 0 OFF, else bank + 1
    int program = 0;
    bool realTime = false;
    bool twoByte = false;        // Scale/Octave Byte Format
    bool fixedChecksum = false;  // Checksum "7Fh"
    int singleLimit = 1;
    int channelLow = 0;
    int channelHigh = 15;
    bool microwave = false;  // Waldorf Model "Microwave I"
    const char* name = "";
};

// The largest message: a bulk dump (408 bytes); single-note messages stay
// below 8 + 4 x 127 + 1.
constexpr int kLargestDump = 520;

// One MIDI Tuning Standard message of a form (Sysex Mode, Bulk+Single not
// allowed). keyIndex: single note walks from it and leaves it past the last
// key looked at; changed: the keys to send (all when null). 0: nothing to send.
int buildTuningSysex(unsigned char* buffer, int form, const DumpSettings& s, const double* current, int& keyIndex,
                     const bool* changed, bool twelveTet);
// The MIDI Tuning Standard bulk dump request of the settings' program (with
// its bank when the bank is not OFF).
int buildDumpRequest(unsigned char* buffer, const DumpSettings& s);
// The tuning program select on one channel (0..15) as controller messages of
// 3 bytes each (with a bank, the tuning bank select first); answers the
// number of bytes, at most kLargestProgramSelect.
constexpr int kLargestProgramSelect = 18;
int buildTuningProgramSelect(unsigned char* buffer, const DumpSettings& s, int channel);
// The 264-byte Waldorf bulk message.
int buildWaldorfDump(unsigned char* buffer, const DumpSettings& s, const double* current, bool twelveTet);
// The Waldorf single-key message (kWaldorfKeyMessageSize bytes): part 0 the
// key byte, part 1 the fine byte.
constexpr int kWaldorfKeyMessageSize = 11;
int buildWaldorfKeyMessage(unsigned char* buffer, const DumpSettings& s, double frequency, int key, int part);
// The Waldorf key byte of a frequency (rounded key).
int waldorfKeyByte(double frequency);

struct TuningDumps {
    double lastSent[128];     // per key, the frequency the instrument was last sent
    char lastName[257] = {};  // scale name at the last decision
    std::int64_t autoSendSlot = -1;
};

}  // namespace midiclient
