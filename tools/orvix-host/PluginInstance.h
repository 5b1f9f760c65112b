#pragma once
// One plug-in instance driven through the binary interface: component,
// audio processor and edit controller (the same object or two), with the
// host's side of buses, processing and state.

#include <memory>
#include <string>
#include <vector>

#include "tools/orvix-host/HostObjects.h"
#include "tools/orvix-host/PluginModule.h"

namespace host {

struct ProcessConfig {
    double sampleRate = 48000;
    int32 blockSize = 256;
    bool offline = false;
    // Audio arrangement asked for the main buses; 0 keeps the plug-in's own.
    SpeakerArrangement arrangement = 0;
};

class PluginInstance {
public:
    // Creates the class `classIndex` of the module's audio module classes
    // (counted among "Audio Module Class" entries only).
    // A run loop given here is offered to the plug-in through the host
    // context; it must outlive the instance.
    static std::unique_ptr<PluginInstance> create(PluginModule& module, int classIndex, std::string& error,
                                                  IRunLoop* runLoop = nullptr);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;  // may be the component itself
    ComponentHandler handler;
    PClassInfo classInfo{};

    // Activates the buses, sets up processing and starts it; false with a
    // message when the plug-in refuses.
    bool start(const ProcessConfig& config, std::string& error);
    void stop();

    // Main audio buses as the plug-in reports them (0 when absent).
    int32 inputChannels() const { return inChannels; }
    int32 outputChannels() const { return outChannels; }

    // One processing call over `frames` samples; input and output hold
    // inputChannels()/outputChannels() buffers of at least that size.
    void process(int32 frames, float** inputs, float** outputs, IEventList* inEvents, IEventList* outEvents,
                 IParameterChanges* changes, ProcessContext* context);
    // Hands parameter changes over without audio (a call of no samples and
    // no buses, as hosts flush parameters).
    void flushParameters(IParameterChanges* changes);
    // Waits until the plug-in applied the work handed to it so far, when it
    // offers that wait (our own plug-ins do).
    void waitUntilApplied();

    bool saveState(std::vector<char>& bytes);
    bool loadState(const std::vector<char>& bytes);

    // The controller's MIDI mapping, or null.
    IMidiMapping* midiMapping() const { return mapping; }
    IUnitInfo* unitInfo() const { return units; }

private:
    PluginInstance() = default;
    HostApplication hostApp;
    bool separateController = false;
    bool running = false;
    IMidiMapping* mapping = nullptr;
    IUnitInfo* units = nullptr;
    IConnectionPoint* componentPoint = nullptr;
    IConnectionPoint* controllerPoint = nullptr;
    int32 inChannels = 0, outChannels = 0;
    int32 inBusCount = 0, outBusCount = 0;
    ProcessConfig setup;
    std::vector<std::vector<float>> silence;  // for buses beyond the main ones
    std::vector<float*> silencePointers;
};

}  // namespace host
