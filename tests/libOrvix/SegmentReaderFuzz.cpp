// Readers of the tuning record against whatever another process may have
// written into it: every reading stays usable and nothing crashes.

#include "libOrvix/SharedTuning.h"
#include "tests/libOrvix/SegmentReaderChecks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    alignas(TuningSegment) static unsigned char record[sizeof(TuningSegment)];
    std::memset(record, 0, sizeof record);
    std::memcpy(record, data, size < sizeof record ? size : sizeof record);
    SharedTuning view(*reinterpret_cast<TuningSegment*>(record), false, 1);
    if (!unusableReadings(view).empty()) std::abort();
    return 0;
}
