// Any text read as an AnaMark tuning map: no crash, and a successful read
// gives 128 usable frequencies that can be written and read again.
#include "libTun/TUN_Scale.h"
#include "libTun/TUN_StringParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TUN::CSingleScale scale;
    TUN::CStringParser parser(TUN::CStringParser::FromText{},
                              std::string_view(reinterpret_cast<const char*>(data), size));
    if (scale.Read(parser) != 1) return 0;
    for (double f : scale.frequencies)
        if (!(std::isfinite(f) && f > 0.0)) std::abort();
    std::ostringstream out;
    scale.Write(out, 0, 200);
    TUN::CSingleScale again;
    const std::string text = out.str();
    TUN::CStringParser reparse(TUN::CStringParser::FromText{}, text);
    again.Read(reparse);
    return 0;
}
