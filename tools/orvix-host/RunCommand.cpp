#include "tools/orvix-host/RunCommand.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/orvix-host/Chain.h"

namespace host {

namespace {

bool readFile(const std::string& path, std::vector<char>& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return writeFile(path, text.data(), text.size());
}

MidiFile midiOf(const std::vector<TimedMessage>& messages, double sampleRate, double tempo)
{
    MidiFile f;
    f.format = 0;
    f.division = 480;
    f.tracks.resize(1);
    uint32_t usPerQuarter = uint32_t(std::lround(60e6 / tempo));
    f.tracks[0].events.push_back(
        {0, {0xFF, 0x51, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)}});
    for (const auto& m : messages) {
        uint32_t tick = uint32_t(std::llround(double(m.sample) / sampleRate * tempo / 60.0 * 480));
        f.tracks[0].events.push_back({tick, m.bytes});
    }
    return f;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "orvix-host: %s\n", message.c_str());
    return 1;
}

}  // namespace

int runPlugins(const RunOptions& o)
{
    if (o.plugins.empty()) return fail("no plug-in given");
    std::string error;
    std::vector<std::unique_ptr<PluginModule>> modules;
    std::vector<ChainPlugin> chain;
    for (const RunPluginOptions& po : o.plugins) {
        modules.emplace_back(PluginModule::load(po.bundle, error));
        if (!modules.back()) return fail(error);
        ChainPlugin entry;
        entry.plugin = PluginInstance::create(*modules.back(), po.classIndex, error);
        if (!entry.plugin) return fail(po.bundle + ": " + error);
        entry.stateOut = po.stateOut;
        entry.sets = po.sets;
        if (!po.stateIn.empty()) {
            std::vector<char> state;
            if (!readFile(po.stateIn, state)) return fail("cannot read " + po.stateIn);
            if (!entry.plugin->loadState(state)) return fail(po.bundle + " refused the state " + po.stateIn);
        }
        chain.push_back(std::move(entry));
    }

    ChainSettings s;
    s.config.sampleRate = o.sampleRate;
    s.config.blockSize = o.blockSize;
    s.config.offline = o.offline;
    s.config.arrangement = o.mono ? Speakers::kMono : 0;
    s.tempo = o.tempo;
    Audio input;
    int64 length = int64(o.sampleRate);  // one second of silence by default
    if (!o.wavIn.empty()) {
        if (!readWav(o.wavIn, input, error)) return fail(error);
        s.audioInput = &input;
        length = int64(input.frames());
    }
    if (!o.midiIn.empty()) {
        MidiFile file;
        if (!readMidiFile(o.midiIn, file, error)) return fail(o.midiIn + ": " + error);
        s.midiInput = messagesOf(file, o.sampleRate);
        if (!s.midiInput.empty()) length = std::max(length, s.midiInput.back().sample + o.blockSize);
    }
    s.frames = o.seconds >= 0 ? int64(o.seconds * o.sampleRate) : length;

    ChainResult result;
    if (!runChain(chain, s, result, error)) return fail(error);

    if (!o.eventsOut.empty() && !writeLines(o.eventsOut, result.eventLines)) return fail("cannot write " + o.eventsOut);
    if (!o.midiOut.empty() && !writeMidiFile(o.midiOut, midiOf(result.lastOutput, o.sampleRate, o.tempo), error))
        return fail(error);
    if (!o.wavOut.empty() && !writeWav(o.wavOut, result.audio, error)) return fail(error);
    if (!o.editsOut.empty()) {
        std::vector<std::string> edits;
        for (size_t k = 0; k < chain.size(); ++k)
            for (const auto& l : chain[k].plugin->handler.log) edits.push_back("p" + std::to_string(k) + " " + l);
        if (!writeLines(o.editsOut, edits)) return fail("cannot write " + o.editsOut);
    }
    for (auto& entry : chain) {
        if (entry.stateOut.empty()) continue;
        std::vector<char> state;
        if (!entry.plugin->saveState(state)) return fail("the plug-in gave no state");
        if (!writeFile(entry.stateOut, state.data(), state.size())) return fail("cannot write " + entry.stateOut);
    }
    chain.clear();  // instances go before their modules
    return 0;
}

}  // namespace host
