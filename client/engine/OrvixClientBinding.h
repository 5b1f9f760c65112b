#pragma once
// The client's binding to the shared tuning library: the library's functions,
// and the tables it reads in place. Filled once, before any
// instance exists, and read without locks afterwards.

#include <cstdint>

#include "libOrvix/OrvixBinding.h"

namespace midiclient {

struct OrvixClientBinding : OrvixFunctions {
    // Read once after loading; the library keeps them at fixed addresses.
    const double* sharedTable = nullptr;
    const double* multiChannelTables[16] = {};

    void* library = nullptr;
};

// The process-wide binding, loaded on first use (the library path rules are
// those of openOrvixLibrary).
const OrvixClientBinding& orvixClientBinding();

// 1 / (12-TET frequency of key k).
double reciprocalTwelveTet(int key);

// 440 * 2^((key - 69) / 12), for keys 0..127.
double twelveTetFrequency(int key);

}  // namespace midiclient
