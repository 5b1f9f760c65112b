#pragma once
#include <string>
#include <vector>

namespace host {

struct EditOptions {
    std::string bundle;
    int classIndex = 0;
    std::string midiIn, stateIn, stateOut, editsOut, screenshot;
    std::string wavOut;  // the plug-in's audio output of the session, when asked
    std::string eventsOut;  // the plug-in's output events of the session, when asked
    double seconds = -1;          // -1: until the window closes or a signal comes
    double screenshotAfter = -1;  // -1: the screenshot is taken as the editor closes
    double sampleRate = 48000;
    int blockSize = 256;
    int reopen = 0;  // close and reopen the editor this many times first
    bool report = false;
    bool noRunLoop = false;  // offer the plug-in no run loop
    double contentScale = 0;  // 0: the host offers no content scale
    // Plug-ins loaded beside the edited one for the session (a master whose
    // tuning it reads); they get no audio and no editor.
    std::vector<std::string> beside;
};

// Opens the plug-in's editor in a top-level window of its own and runs the
// plug-in's audio until the window is closed, SIGINT or SIGTERM arrives, or
// the given time has passed; then writes the screenshot, the edits and the
// state. Returns the process exit code (0, or 1 with a message).
int editPlugin(const EditOptions& options);

}  // namespace host
