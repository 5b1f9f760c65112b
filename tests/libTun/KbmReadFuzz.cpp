// Any text read as a keyboard map by the reader of the import; the
// first byte picks the note count of the scale before it.
#include "libTun/TUN_SCL_Import.h"
#include "libTun/TUN_StringParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    auto import = std::make_unique<TUN::CSCL_Import>();
    import->noteCount = 1 + data[0] * 8;
    TUN::CStringParser parser(TUN::CStringParser::FromText{},
                              std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const bool ok = import->ReadKBM(parser);
    if (std::isnan(import->referenceFrequency)) std::abort();
    if (!ok) return 0;
    if (import->mapSize < 1 || import->mapSize > 128 || import->middleNote < 0 || import->middleNote > 127)
        std::abort();
    // Every entry is a pitch or unmapped (a reference key may be unmapped:
    // the map's user moves it to a mapped key).
    for (long i = 0; i < import->mapSize; ++i)
        if (import->mapping[i] < -1 || import->mapping[i] > TUN::CSCL_Import::kMaxNotes) std::abort();
    if (!(import->referenceFrequency > 0.0)) std::abort();
    return 0;
}
