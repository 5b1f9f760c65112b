#pragma once
// What the values of the tuning record mean: the state with no master
// (12-TET), and how a reader turns whatever it finds in the record into
// values a client can use. The record may be shared with other processes,
// which can write anything into it.

#include "libOrvix/TuningSegment.h"

double twelveTetFrequency(int key);

// Writes the published part of the record as no master left it: 12-TET,
// "12-TET", an octave, 12 keys from 60, reference 69, no note filtered, not
// bypassed. Keys, counters and registrations stay.
void writeTwelveTetState(TuningSegment& segment);

// Tempo 120, 4/4, everything else 0: the time information until a host
// supplies some.
void writeFallbackTimeInfo(TuningSegment& segment);

// A usable frequency for the key: finite and above 0, else 12-TET.
double usableFrequency(int key, double value);

// The period ratio stored as bits: finite and above 0, else an octave.
double usablePeriodRatio(std::uint64_t bits);
std::uint64_t periodRatioBits(double ratio);

int usableMapSize(std::uint8_t size);           // 0..128 (0 an empty mapping), else 12
int usableKey(std::uint8_t key, int fallback);  // 0..127, else the fallback

// A time-information record as read: non-finite numbers become 0.
void makeTimeInfoUsable(unsigned char (&record)[TuningSegment::kTimeInfoBytes]);
