#pragma once
// The audio of an editing session: a thread that processes the plug-in in
// real time, block by block, on silence and the MIDI file's messages, with
// the edits the editor performed passed on as parameter changes. The
// plug-in is started on the calling thread before the thread starts and
// stopped after it ends.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/orvix-host/Chain.h"
#include "tools/orvix-host/Wav.h"

namespace host {

class EditAudio {
public:
    EditAudio(PluginInstance& plugin, ProcessConfig config, std::vector<TimedMessage> midi);
    ~EditAudio();
    EditAudio(const EditAudio&) = delete;
    EditAudio& operator=(const EditAudio&) = delete;

    // False with a message when the plug-in refuses to start.
    bool start(std::string& error);
    void stop();
    // Any thread: an edit reaches the processor with the next block.
    void queueEdit(ParamID id, ParamValue value);
    int64 blocksProcessed() const { return blocks.load(); }
    // Before start: keep every block the plug-in puts out.
    void keepOutput() { keeping = true; }
    // After stop: the kept output, one channel per output channel.
    const Audio& keptOutput() const { return kept; }
    // Before start: keep the plug-in's output events as the lines of an
    // events file (plug-in 0); after stop, those lines.
    void keepEvents() { keepingEvents = true; }
    const std::string& keptEvents() const { return eventLines; }

private:
    void run();

    PluginInstance& plugin;
    ProcessConfig config;
    std::vector<TimedMessage> midi;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int64> blocks{0};
    std::mutex editsMutex;
    std::vector<std::pair<ParamID, ParamValue>> edits;
    bool keeping = false;
    Audio kept;  // written by the audio thread only while it runs
    bool keepingEvents = false;
    std::string eventLines;  // the same
};

}  // namespace host
