/*
 * Loads the shared tuning library once per process, binds its functions, reads its table pointers,
 * and serves a 12-TET frequency table built on first use. The binding is a function-local static
 * that boundAtLoad forces while the image loads. The library is closed at exit by a static closer
 * made after the binding.
 */
#include "client/engine/OrvixClientBinding.h"

#include "libOrvix/OrvixLoader.h"

#include <dlfcn.h>

#include <array>
#include <cmath>

namespace midiclient {

namespace {

OrvixClientBinding bind()
{
    OrvixClientBinding binding;
    binding.library = openOrvixLibrary();
    void* lib = binding.library;
    if (!lib) return binding;
    // Only the OrvixFunctions base is overwritten, so library, set above, and the tables, read
    // below, stay.
    static_cast<OrvixFunctions&>(binding) = bindOrvixFunctions(lib);
    if (binding.getTuningTable) binding.sharedTable = binding.getTuningTable();
    if (binding.getMultiChannelTuningTable)
        for (int channel = 0; channel < 16; ++channel)
            binding.multiChannelTables[channel] = binding.getMultiChannelTuningTable(channel);
    return binding;
}

// Closes the library when the process exits.
struct LibraryCloser {
    void* library;
    ~LibraryCloser()
    {
        if (library) dlclose(library);
    }
};

const std::array<double, 128>& twelveTetTable()
{
    static const std::array<double, 128> table = [] {
        std::array<double, 128> t{};
        for (int key = 0; key < 128; ++key) t[key] = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        return t;
    }();
    return table;
}

// Bound while the image loads, before any instance exists.
[[maybe_unused]] const OrvixClientBinding& boundAtLoad = orvixClientBinding();

}  // namespace

const OrvixClientBinding& orvixClientBinding()
{
    static const OrvixClientBinding binding = bind();
    // Made after the binding, so it is destroyed first at exit and closes the library it names.
    static const LibraryCloser closer{binding.library};
    return binding;
}

// key & 127 keeps any index inside the table: key 128 reads key 0.
double twelveTetFrequency(int key) { return twelveTetTable()[key & 127]; }

double reciprocalTwelveTet(int key) { return 1.0 / twelveTetTable()[key & 127]; }

}  // namespace midiclient
