#pragma once

namespace midiclient {

// The client's frequency tables: the master's current tuning and the tuning
// the instrument itself holds, from which every note's offset is measured.

struct Tuning {
    Tuning();

    double current[128];               // Hz, the master's tuning as last read
    double instrument[128];            // Hz, sorted ascending
    double instrumentReciprocal[128];  // per key, for the MTS Sysex method
    double twelveTetReciprocal[128];   // per key, for the other methods
    int keyMap[128];                   // key of each sorted instrument entry

    // With the MTS Sysex method the instrument holds a dumped tuning;
    // otherwise it plays 12-TET.
    bool instrumentHoldsDump = false;

    // The instrument now holds the current tuning (a dump made the new base).
    void takeCurrentAsInstrument();
    // The instrument is back at 12-TET.
    void resetInstrument();

    double reciprocal(int key) const;
    double instrumentFrequency(int key) const { return 1.0 / reciprocal(key); }
    // Semitones from the instrument's pitch of a key to the master's.
    double tuningOffset(int key) const;
    // The key whose instrument pitch is nearest to a frequency.
    int nearestKey(double frequency) const;
};

}  // namespace midiclient
