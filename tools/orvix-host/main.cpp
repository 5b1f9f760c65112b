// orvix-host: a command-line VST3 host. It loads Linux VST3 bundles through
// the binary interface only (dlopen and GetPluginFactory), lists what they
// offer and runs them, alone or as a chain, over MIDI files, WAV files or
// silence.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/orvix-host/ListCommand.h"
#include "tools/orvix-host/RunCommand.h"

namespace {

const char* usage = "usage:\n"
                    "  orvix-host list [--class N] [--midimap] BUNDLE\n"
                    "  orvix-host run [--rate HZ] [--block N] [--tempo BPM] [--seconds S] [--offline] [--mono]\n"
                    "                 [--midi IN.mid] [--wav IN.wav] [--events-out F] [--midi-out F.mid]\n"
                    "                 [--wav-out F.wav] [--edits-out F]\n"
                    "                 --plugin BUNDLE [--class N] [--state-in F] [--state-out F] [--set ID=VALUE]...\n"
                    "                 [--plugin BUNDLE ...]\n"
                    "  ID is a number (decimal or 0x hex) or a four-character code with an optional +N (ctrl+7).\n";

bool parseId(const std::string& text, vst3::uint32& id)
{
    std::string code = text.substr(0, text.find('+'));
    char* end = nullptr;
    if (code.size() == 4 && !std::isdigit(static_cast<unsigned char>(code[0]))) {
        id = (vst3::uint32(uint8_t(code[0])) << 24) | (vst3::uint32(uint8_t(code[1])) << 16) |
             (vst3::uint32(uint8_t(code[2])) << 8) | vst3::uint32(uint8_t(code[3]));
        if (code.size() < text.size()) {
            unsigned long add = std::strtoul(text.c_str() + 5, &end, 0);
            if (*end) return false;
            id += vst3::uint32(add);
        }
        return true;
    }
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end) return false;
    id = vst3::uint32(v);
    return true;
}

int bad(const char* why)
{
    std::fprintf(stderr, "orvix-host: %s\n%s", why, usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return bad("no command");
    std::string command = argv[1];
    auto value = [&](int& i) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };

    if (command == "list") {
        host::ListOptions o;
        for (int i = 2; i < argc; ++i) {
            std::string a = argv[i];
            if (a == "--class") {
                const char* v = value(i);
                if (!v) return bad("--class needs a number");
                o.classIndex = std::atoi(v);
            } else if (a == "--midimap") {
                o.midiMap = true;
            } else if (o.bundle.empty() && a.rfind("--", 0) != 0) {
                o.bundle = a;
            } else {
                return bad(("unknown argument " + a).c_str());
            }
        }
        if (o.bundle.empty()) return bad("no bundle");
        return host::listPlugin(o, stdout);
    }

    if (command == "run") {
        host::RunOptions o;
        for (int i = 2; i < argc; ++i) {
            std::string a = argv[i];
            if (a == "--offline") {
                o.offline = true;
                continue;
            }
            if (a == "--mono") {
                o.mono = true;
                continue;
            }
            const char* v = value(i);
            if (!v) return bad(("missing value after " + a).c_str());
            host::RunPluginOptions* last = o.plugins.empty() ? nullptr : &o.plugins.back();
            if (a == "--plugin")
                o.plugins.push_back({v});
            else if (a == "--rate")
                o.sampleRate = std::atof(v);
            else if (a == "--block")
                o.blockSize = std::atoi(v);
            else if (a == "--tempo")
                o.tempo = std::atof(v);
            else if (a == "--seconds")
                o.seconds = std::atof(v);
            else if (a == "--midi")
                o.midiIn = v;
            else if (a == "--wav")
                o.wavIn = v;
            else if (a == "--events-out")
                o.eventsOut = v;
            else if (a == "--midi-out")
                o.midiOut = v;
            else if (a == "--wav-out")
                o.wavOut = v;
            else if (a == "--edits-out")
                o.editsOut = v;
            else if (!last)
                return bad((a + " must follow --plugin").c_str());
            else if (a == "--class")
                last->classIndex = std::atoi(v);
            else if (a == "--state-in")
                last->stateIn = v;
            else if (a == "--state-out")
                last->stateOut = v;
            else if (a == "--set") {
                std::string s = v;
                size_t eq = s.find('=');
                vst3::uint32 id;
                if (eq == std::string::npos || !parseId(s.substr(0, eq), id)) return bad("--set needs ID=VALUE");
                last->sets.emplace_back(id, std::atof(s.c_str() + eq + 1));
            } else {
                return bad(("unknown argument " + a).c_str());
            }
        }
        // Not-a-number and infinite values would reach the frame counts' integer casts.
        if (!(o.sampleRate > 0) || !std::isfinite(o.sampleRate) || o.blockSize <= 0 || !(o.tempo > 0) ||
            !std::isfinite(o.tempo))
            return bad("rate, block and tempo must be positive");
        if (std::isnan(o.seconds) || o.seconds * o.sampleRate > 1e15) return bad("--seconds is out of range");
        return host::runPlugins(o);
    }
    return bad(("unknown command " + command).c_str());
}
