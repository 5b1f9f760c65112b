// orvix-host: a command-line VST3 host. It loads Linux VST3 bundles through
// the binary interface only (dlopen and GetPluginFactory), lists what they
// offer, runs them, alone or as a chain, over MIDI files, WAV files or
// silence, and opens a plug-in's editor in a window of its own.

#include <cctype>
#include <clocale>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/orvix-host/EditCommand.h"
#include "tools/orvix-host/ListCommand.h"
#include "tools/orvix-host/NumberText.h"
#include "tools/orvix-host/RunCommand.h"

namespace {

const char* usage =
    "usage:\n"
    "  orvix-host list [--class N] [--midimap] [--all] BUNDLE\n"
    "  orvix-host run [run options] --plugin BUNDLE [plug-in options] [--plugin|--beside BUNDLE ...]\n"
    "  orvix-host edit [edit options] BUNDLE\n"
    "  orvix-host help\n"
    "\n"
    "list prints a bundle's factory, classes, buses, parameters (with their steps and texts), units and\n"
    "programs.\n"
    "  --class N        only audio module class N (counted from 0)\n"
    "  --midimap        also the MIDI controller mapping\n"
    "  --all            also the parameters that stand in for MIDI controllers (pitch bend, aftertouch,\n"
    "                   CC), which are otherwise counted on one line\n"
    "\n"
    "run loads the plug-ins in the order given and processes them in blocks. The MIDI file and WAV file\n"
    "go to the first plug-in of the chain, each plug-in's MIDI and audio to the next; the outputs are\n"
    "the chain's last plug-in's. Plug-ins loaded into one run share the tuning library, as in a real\n"
    "host. Outputs are written under temporary names and renamed when the whole run succeeded.\n"
    "  --plugin BUNDLE  a plug-in in the chain\n"
    "  --beside BUNDLE  a plug-in loaded beside the chain (a master whose tuning the chain reads): it\n"
    "                   runs every block on silence and no MIDI; its events still go to --events-out\n"
    "  --midi F.mid     MIDI input (Standard MIDI File)\n"
    "  --wav F.wav      audio input (PCM 16, 24 or 32 bit, or float)\n"
    "  --seconds S      length of the run (default: the inputs' length, at least one second)\n"
    "  --rate HZ        sample rate, 8000 to 768000 (default 48000)\n"
    "  --block N        samples per block (default 256)\n"
    "  --tempo BPM      tempo the plug-ins are told (default 120)\n"
    "  --offline        process in offline mode\n"
    "  --mono           ask the plug-ins for mono buses\n"
    "  --until-stopped  run in real time, on silence once the inputs end, until SIGINT or SIGTERM (a\n"
    "                   master serving clients in other processes); the outputs are then written\n"
    "  --midi-out F.mid the chain's MIDI output\n"
    "  --wav-out F.wav  the chain's audio output (32-bit float)\n"
    "  --events-out F   every plug-in's output events as text lines: p<plug-in> @<sample> <event>\n"
    "  --edits-out F    the edits every plug-in reported to the host\n"
    "A run shows its progress on a terminal when it is longer than ten seconds.\n"
    "Plug-in options follow the --plugin or --beside they belong to:\n"
    "  --class N        audio module class N of the bundle (default 0)\n"
    "  --state-in F     load this state before the run (a state the plug-in refuses stops the run)\n"
    "  --state-out F    save the state after the run\n"
    "  --set ID=VALUE   set a parameter before the run. ID is a number (decimal or 0x hex) or a\n"
    "                   four-character code with an optional +N (ctrl+7). VALUE is a normalised value\n"
    "                   (0 to 1), plain:NUMBER in the parameter's own units, or the text of one of\n"
    "                   its choices (--set 2=Poly). orvix-host list shows ids, steps and texts.\n"
    "\n"
    "edit opens the plug-in's editor in a window of its own and runs the plug-in's audio (silence, or a\n"
    "MIDI file) until the window is closed, Ctrl+C or SIGTERM arrives, or --seconds have passed.\n"
    "  --class N        audio module class N of the bundle (default 0)\n"
    "  --midi F.mid     MIDI input, played once from the start\n"
    "  --seconds S      close after this long\n"
    "  --state-in F     load this state before the editor opens\n"
    "  --state-out F    save the state after the editor closed\n"
    "  --edits-out F    the edits the editor reported to the host\n"
    "  --wav-out F.wav  the plug-in's audio output of the whole session (32-bit float)\n"
    "  --events-out F   the plug-in's output events of the whole session, as run writes them\n"
    "  --screenshot F.png  the window as a PNG image, taken as the editor closes\n"
    "  --screenshot-after S  take it after S seconds instead\n"
    "  --rate HZ, --block N  sample rate and block size (default 48000, 256)\n"
    "  --reopen N       close and reopen the editor N times first, printing what each close left\n"
    "  --report         print the window once the editor is open, then the opening time, the processor\n"
    "                   use while open and what closing left\n"
    "  --no-run-loop    offer the plug-in no run loop, as some hosts do\n"
    "  --content-scale X  ask the editor to scale its content by X (0.5 to 8), as a HiDPI host does\n"
    "  --beside BUNDLE  a plug-in loaded beside the edited one for the session (a master whose tuning\n"
    "                   it reads), with no audio and no editor\n";

// Two forms are accepted. A four-character code not starting with a digit is packed with its first
// character in the top byte, optionally followed by +N added to it. Otherwise the id is a number.
bool parseId(const std::string& text, vst3::uint32& id)
{
    std::string code = text.substr(0, text.find('+'));
    char* end = nullptr;
    // A four-character text that starts with a digit, such as "1234", is read as a number instead.
    if (code.size() == 4 && !std::isdigit(static_cast<unsigned char>(code[0]))) {
        id = (vst3::uint32(uint8_t(code[0])) << 24) | (vst3::uint32(uint8_t(code[1])) << 16) |
             (vst3::uint32(uint8_t(code[2])) << 8) | vst3::uint32(uint8_t(code[3]));
        if (code.size() < text.size()) {
            // The '+' sits at index 4, so text[5] is the first character after it. A trailing '+'
            // leaves the terminator there and is refused.
            if (!std::isdigit(static_cast<unsigned char>(text[5]))) return false;
            unsigned long add = std::strtoul(text.c_str() + 5, &end, 0);
            if (*end) return false;
            // The sum wraps modulo 2^32.
            id += vst3::uint32(add);
        }
        return true;
    }
    // A leading digit is required, so the signs and spaces that strtoull would accept are refused.
    // Base 0 also takes 0x hex.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // *end refuses trailing text, such as "12+3". errno catches overflow of unsigned long long,
    // and the bound refuses values over 32 bits.
    if (*end || errno || v > 0xFFFFFFFFull) return false;
    id = vst3::uint32(v);
    return true;
}

// The whole text as a finite number.
bool parseNumber(const char* text, double& value) { return host::readWholeNumber(text, value) && std::isfinite(value); }

// A whole number from 0 to 1e9, which int can hold. Inputs such as 2.5, -1 or a non-number fail.
bool parseCount(const char* text, int& value)
{
    double number = 0;
    if (!parseNumber(text, number) || number != std::floor(number) || number < 0 || number > 1e9) return false;
    value = int(number);
    return true;
}

// Sample rate and block size, as run and edit take them.
// Rates below telephone quality leave the plug-ins' millisecond timings
// less than a sample.
constexpr double kLowestRate = 8000, kHighestRate = 768000;
bool parseRate(const char* text, double& rate)
{
    return parseNumber(text, rate) && rate >= kLowestRate && rate <= kHighestRate;
}
// 1 << 20 is 1048576, the upper bound that the error messages quote.
bool parseBlockSize(const char* text, int& block) { return parseCount(text, block) && block >= 1 && block <= 1 << 20; }

// A one-line message and the usage exit code.
int bad(const std::string& why)
{
    // Usage errors exit with 2, while runPlugins uses 1 for a failed run.
    std::fprintf(stderr, "orvix-host: %s (orvix-host help shows every option)\n", why.c_str());
    return 2;
}

int listCommand(int argc, char** argv)
{
    host::ListOptions o;
    // argv[1] is the command, so the options start at index 2.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--class") {
            if (i + 1 >= argc || !parseCount(argv[i + 1], o.classIndex))
                return bad("--class needs a class number (0, 1, ...)");
            ++i;
        } else if (a == "--midimap") {
            o.midiMap = true;
        } else if (a == "--all") {
            o.allParameters = true;
        } else if (o.bundle.empty() && a.rfind("--", 0) != 0) {
            o.bundle = a;
        } else {
            return bad("unknown argument " + a);
        }
    }
    if (o.bundle.empty()) return bad("list needs a bundle");
    return host::listPlugin(o, stdout);
}

int runCommand(int argc, char** argv)
{
    host::RunOptions o;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Flags take no value, so they are handled before the code below consumes the next
        // argument.
        if (a == "--offline") {
            o.offline = true;
            continue;
        }
        if (a == "--mono") {
            o.mono = true;
            continue;
        }
        if (a == "--until-stopped") {
            o.untilStopped = true;
            continue;
        }
        // Bare arguments are refused, because bundles come only as the value of --plugin or
        // --beside.
        if (a.rfind("--", 0) != 0) return bad("unknown argument " + a);
        if (i + 1 >= argc) return bad("missing value after " + a);
        const char* v = argv[++i];
        // Taken before this option is handled, so plug-in options attach to the most recent
        // --plugin or --beside. The --plugin branch itself does not use it.
        host::RunPluginOptions* last = o.plugins.empty() ? nullptr : &o.plugins.back();
        double number = 0;
        if (a == "--plugin" || a == "--beside") {
            // The bundle is the value, and beside is true for --beside. The class index, states
            // and sets keep their defaults.
            o.plugins.push_back({v, a == "--beside"});
        } else if (a == "--rate") {
            if (!parseRate(v, o.sampleRate)) return bad("--rate needs a sample rate in hertz, not " + std::string(v));
        } else if (a == "--block") {
            if (!parseBlockSize(v, o.blockSize))
                return bad("--block needs a block size of 1 to 1048576 samples, not " + std::string(v));
        } else if (a == "--tempo") {
            if (!parseNumber(v, o.tempo) || o.tempo <= 0 || o.tempo > 1e4)
                return bad("--tempo needs beats per minute, not " + std::string(v));
        } else if (a == "--seconds") {
            if (!parseNumber(v, number) || number < 0)
                return bad("--seconds needs a length of 0 seconds or more, not " + std::string(v));
            o.seconds = number;
        } else if (a == "--midi") {
            o.midiIn = v;
        } else if (a == "--wav") {
            o.wavIn = v;
        } else if (a == "--events-out") {
            o.eventsOut = v;
        } else if (a == "--midi-out") {
            o.midiOut = v;
        } else if (a == "--wav-out") {
            o.wavOut = v;
        } else if (a == "--edits-out") {
            o.editsOut = v;
        } else if (a != "--class" && a != "--state-in" && a != "--state-out" && a != "--set") {
            return bad("unknown argument " + a);
        } else if (!last) {
            return bad(a + " must follow --plugin or --beside");
        } else if (a == "--class") {
            if (!parseCount(v, last->classIndex)) return bad("--class needs a class number (0, 1, ...)");
        } else if (a == "--state-in") {
            last->stateIn = v;
        } else if (a == "--state-out") {
            last->stateOut = v;
        } else {
            std::string s = v;
            size_t eq = s.find('=');
            vst3::uint32 id;
            // The split is at the first '=', so the value may itself contain one. "2=Poly" gives
            // id 2 and the text "Poly". "2=" and a text without '=' are refused.
            if (eq == std::string::npos || !parseId(s.substr(0, eq), id) || eq + 1 == s.size())
                return bad("--set needs ID=VALUE, not " + s);
            last->sets.emplace_back(id, s.substr(eq + 1));
        }
    }
    // This keeps the frame count int64(seconds × rate) far inside int64. At 768000 Hz it allows
    // about 1.3e9 seconds. The default of -1 gives a negative product and passes.
    if (o.seconds * o.sampleRate > 1e15) return bad("--seconds is out of range");
    // An until-stopped run sets its own unbounded length, so an explicit length cannot apply.
    if (o.untilStopped && o.seconds >= 0) return bad("--until-stopped and --seconds exclude each other");
    return host::runPlugins(o);
}

int editCommand(int argc, char** argv)
{
    host::EditOptions o;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--report" || a == "--no-run-loop") {
            (a == "--report" ? o.report : o.noRunLoop) = true;
            continue;
        }
        // edit takes its bundle as its one positional argument. A second positional argument is
        // refused.
        if (a.rfind("--", 0) != 0) {
            if (!o.bundle.empty()) return bad("unknown argument " + a);
            o.bundle = a;
            continue;
        }
        if (i + 1 >= argc) return bad("missing value after " + a);
        const char* v = argv[++i];
        double number = 0;
        if (a == "--class") {
            if (!parseCount(v, o.classIndex)) return bad("--class needs a class number (0, 1, ...)");
        } else if (a == "--midi") {
            o.midiIn = v;
        } else if (a == "--state-in") {
            o.stateIn = v;
        } else if (a == "--state-out") {
            o.stateOut = v;
        } else if (a == "--edits-out") {
            o.editsOut = v;
        } else if (a == "--screenshot") {
            o.screenshot = v;
        } else if (a == "--wav-out") {
            o.wavOut = v;
        } else if (a == "--events-out") {
            o.eventsOut = v;
        } else if (a == "--beside") {
            o.beside.push_back(v);
        } else if (a == "--seconds" || a == "--screenshot-after") {
            if (!parseNumber(v, number) || number < 0 || number > 1e7)
                return bad(a + " needs a time of 0 seconds or more, not " + std::string(v));
            (a == "--seconds" ? o.seconds : o.screenshotAfter) = number;
        } else if (a == "--content-scale") {
            if (!parseNumber(v, number) || !(number >= 0.5 && number <= 8))
                return bad("--content-scale needs a scale of 0.5 to 8, not " + std::string(v));
            o.contentScale = number;
        } else if (a == "--rate") {
            if (!parseRate(v, o.sampleRate)) return bad("--rate needs a sample rate in hertz, not " + std::string(v));
        } else if (a == "--block") {
            if (!parseBlockSize(v, o.blockSize))
                return bad("--block needs a block size of 1 to 1048576 samples, not " + std::string(v));
        } else if (a == "--reopen") {
            if (!parseCount(v, o.reopen) || o.reopen > 1000) return bad("--reopen needs a count of 0 to 1000");
        } else {
            return bad("unknown argument " + a);
        }
    }
    if (o.bundle.empty()) return bad("edit needs a bundle");
    // A --screenshot-after without a file to write to is refused.
    if (o.screenshotAfter >= 0 && o.screenshot.empty()) return bad("--screenshot-after needs --screenshot");
    return host::editPlugin(o);
}

}  // namespace

int main(int argc, char** argv)
{
    // The user's locale, as desktop hosts take it: the plug-ins must keep
    // their files and states whole under a decimal comma too.
    std::setlocale(LC_ALL, "");
    // Without a command, the usage exit code 2 is given.
    if (argc < 2) return bad("no command");
    std::string command = argv[1];
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(usage, stdout);
        return 0;
    }
    // Each command parses argv from index 2 on, and its result becomes the process exit code.
    if (command == "list") return listCommand(argc, argv);
    if (command == "run") return runCommand(argc, argv);
    if (command == "edit") return editCommand(argc, argv);
    return bad("unknown command " + command);
}
