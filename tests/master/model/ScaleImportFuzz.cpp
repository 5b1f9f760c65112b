// Any bytes imported as a tuning file into a ScaleDefinition: the first byte
// picks .tun or .scl; for .scl a 0x01 byte separates the .kbm companion
// (without one there is no companion).
// An import either fails without touching the definition or gives usable
// frequencies, and the result can be exported again.
#include "master/model/ScaleDefinition.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace rareri;

namespace {

std::string folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/orvix-import-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool scala = data[0] & 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string base = folder() + "/input";
    std::string path;
    if (scala) {
        const size_t split = text.find('\x01');
        // Without a separator there is no map file: the defaults apply.
        if (split == std::string::npos)
            std::remove((base + ".kbm").c_str());
        else
            writeFile(base + ".kbm", text.substr(split + 1));
        writeFile(path = base + ".scl", text.substr(0, split));
    } else {
        writeFile(path = base + ".tun", text);
    }
    ScaleDefinition def;
    def.name = "untouched";
    const bool ok = def.importFile(path);
    if (!ok) {
        if (def.name != "untouched") std::abort();
        return 0;
    }
    for (double f : def.freqs)
        if (!(std::isfinite(f) && f > 0.0)) std::abort();
    std::ostringstream out;
    def.writeTun(out);
    def.writeScl(out);
    def.writeKbm(out);
    return 0;
}
