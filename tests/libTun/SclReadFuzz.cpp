// Any text read as a Scala scale: no crash, and every pitch of a successful
// read is finite and positive.
#include "libTun/TUN_SCL_Import.h"
#include "libTun/TUN_StringParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto import = std::make_unique<TUN::CSCL_Import>();
    TUN::CStringParser parser(TUN::CStringParser::FromText{},
                              std::string_view(reinterpret_cast<const char*>(data), size));
    if (!import->ReadSCL(parser)) return 0;
    if (import->noteCount < 1 || import->noteCount > TUN::CSCL_Import::kMaxNotes) std::abort();
    for (long i = 0; i <= import->noteCount; ++i)
        if (!(std::isfinite(import->numerators[i]) && import->numerators[i] > 0.0 &&
              std::isfinite(import->denominators[i]) && import->denominators[i] > 0.0))
            std::abort();
    return 0;
}
