/*
 * Creates, runs and tears down one audio module from a loaded plug-in module. create picks the
 * class by its position among audio module classes, initialises the component and queries its
 * processor. It then finds the edit controller, either on the component itself or as a separate
 * object that is connected to the component and given its state. start configures buses and
 * processing and activates the component; process and flushParameters then call the processor, and
 * stop or the destructor deactivates it.
 */
#include "tools/orvix-host/PluginInstance.h"

#include <cstring>

#include "Libraries/vst3wrap/PendingWork.h"

namespace host {

namespace {
template <class T>
T* query(FUnknown* object, const InterfaceId& iid)
{
    void* out = nullptr;
    // The caller receives a reference it must release; a null object or a refused query gives
    // null.
    if (!object || object->queryInterface(iid.bytes, &out) != kResultOk) return nullptr;
    return static_cast<T*>(out);
}
template <class T>
void releaseAndClear(T*& p)
{
    if (p) p->release();
    // Clearing after the release makes a second call do nothing.
    p = nullptr;
}
}  // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(PluginModule& module, int classIndex, std::string& error,
                                                       IRunLoop* runLoop)
{
    IPluginFactory* factory = module.factory();
    int seen = 0;
    // Held in a unique_ptr, so each early return destroys the half-built instance, and its
    // destructor terminates and releases whatever was already set.
    std::unique_ptr<PluginInstance> p(new PluginInstance);
    p->hostApp.runLoop = runLoop;
    bool found = false;
    for (int32 i = 0; i < factory->countClasses() && !found; ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk) continue;
        if (std::strncmp(info.category, "Audio Module Class", sizeof info.category) != 0) continue;
        // seen counts only audio module classes, so classIndex 1 means the second such class,
        // whatever other classes lie between.
        if (seen++ == classIndex) {
            p->classInfo = info;
            found = true;
        }
    }
    if (!found) {
        error = "no audio module class " + std::to_string(classIndex);
        return nullptr;
    }
    void* obj = nullptr;
    if (factory->createInstance(p->classInfo.cid, IComponent_iid.bytes, &obj) != kResultOk || !obj) {
        error = "the factory did not create the component";
        return nullptr;
    }
    p->component = static_cast<IComponent*>(obj);
    if (p->component->initialize(&p->hostApp) != kResultOk) {
        error = "the component refused initialize";
        return nullptr;
    }
    p->processor = query<IAudioProcessor>(p->component, IAudioProcessor_iid);
    if (!p->processor) {
        error = "the component has no audio processor";
        return nullptr;
    }
    // A component that is also its own controller answers this query. Otherwise the component's
    // controller class id is used to create a second object.
    p->controller = query<IEditController>(p->component, IEditController_iid);
    if (!p->controller) {
        TUID cid;
        if (p->component->getControllerClassId(cid) == kResultOk &&
            factory->createInstance(cid, IEditController_iid.bytes, &obj) == kResultOk && obj) {
            p->controller = static_cast<IEditController*>(obj);
            // Set before initialize, so the destructor terminates the controller even when its
            // initialize fails.
            p->separateController = true;
            if (p->controller->initialize(&p->hostApp) != kResultOk) {
                error = "the edit controller refused initialize";
                return nullptr;
            }
            p->componentPoint = query<IConnectionPoint>(p->component, IConnectionPoint_iid);
            p->controllerPoint = query<IConnectionPoint>(p->controller, IConnectionPoint_iid);
            // Connected both ways only when both sides offer connection points; the destructor
            // disconnects the same pair.
            if (p->componentPoint && p->controllerPoint) {
                p->componentPoint->connect(p->controllerPoint);
                p->controllerPoint->connect(p->componentPoint);
            }
        }
    }
    if (p->controller) {
        // The handler member receives the controller's edits; the destructor unregisters it before
        // releasing the controller.
        p->controller->setComponentHandler(&p->handler);
        p->mapping = query<IMidiMapping>(p->controller, IMidiMapping_iid);
        p->units = query<IUnitInfo>(p->controller, IUnitInfo_iid);
        if (p->separateController) {  // the controller learns the component's state
            std::vector<char> state;
            // A state the component refuses to give is simply not passed on.
            if (p->saveState(state)) {
                MemoryStream stream(state);
                p->controller->setComponentState(&stream);
            }
        }
    }
    return p;
}

PluginInstance::~PluginInstance()
{
    // Deactivates first, then disconnects and releases the optional interfaces and the controller;
    // the component is terminated and released last.
    stop();
    if (componentPoint && controllerPoint) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    releaseAndClear(componentPoint);
    releaseAndClear(controllerPoint);
    releaseAndClear(mapping);
    releaseAndClear(units);
    if (controller) {
        controller->setComponentHandler(nullptr);
        // Only a separate controller is terminated here; a combined one is the component and is
        // terminated below.
        if (separateController) controller->terminate();
    }
    releaseAndClear(controller);
    releaseAndClear(processor);
    if (component) component->terminate();
    releaseAndClear(component);
}

bool PluginInstance::start(const ProcessConfig& config, std::string& error)
{
    setup = config;
    inBusCount = component->getBusCount(kAudio, kInput);
    outBusCount = component->getBusCount(kAudio, kOutput);
    if (config.arrangement) {
        // The main input and output buses get the given arrangement. Other input buses keep the
        // arrangement they report, and the output list holds only the main bus.
        std::vector<SpeakerArrangement> ins(inBusCount ? 1 : 0, config.arrangement);
        std::vector<SpeakerArrangement> outs(outBusCount ? 1 : 0, config.arrangement);
        for (int32 i = 1; i < inBusCount; ++i) {
            SpeakerArrangement arr = 0;
            processor->getBusArrangement(kInput, i, arr);
            ins.push_back(arr);
        }
        if (processor->setBusArrangements(ins.data(), int32(ins.size()), outs.data(), int32(outs.size())) !=
            kResultOk) {
            error = "the plug-in refused the bus arrangement";
            return false;
        }
        // The counts are read again, since the buses may differ once the arrangements are
        // accepted.
        inBusCount = component->getBusCount(kAudio, kInput);
        outBusCount = component->getBusCount(kAudio, kOutput);
    }
    BusInfo info{};
    // Only the main buses' channel counts are kept; the inputs and outputs passed to process are
    // expected to have that many channels.
    inChannels = inBusCount && component->getBusInfo(kAudio, kInput, 0, info) == kResultOk ? info.channelCount : 0;
    outChannels = outBusCount && component->getBusInfo(kAudio, kOutput, 0, info) == kResultOk ? info.channelCount : 0;
    // Every bus of each media type and direction is activated, side buses included.
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 i = 0; i < component->getBusCount(type, dir); ++i) component->activateBus(type, dir, i, 1);

    if (processor->canProcessSampleSize(kSample32) != kResultOk) {
        error = "the plug-in cannot process 32-bit samples";
        return false;
    }
    ProcessSetup ps{config.offline ? kOffline : kRealtime, kSample32, config.blockSize, config.sampleRate};
    if (processor->setupProcessing(ps) != kResultOk) {
        error = "the plug-in refused setupProcessing";
        return false;
    }
    if (component->setActive(1) != kResultOk) {
        error = "the plug-in refused setActive";
        return false;
    }
    processor->setProcessing(1);
    // running is set only after activation succeeds; stop and the destructor check it before
    // deactivating.
    running = true;
    // Zeroed buffers for the channels of side buses.
    int32 extra = 0;
    for (BusDirection dir : {kInput, kOutput}) {
        int32 count = dir == kInput ? inBusCount : outBusCount;
        for (int32 i = 1; i < count; ++i)
            if (component->getBusInfo(kAudio, dir, i, info) == kResultOk) extra += info.channelCount;
    }
    // Side bus buffers are blockSize samples long, so process should get no more frames than that.
    silence.assign(size_t(extra), std::vector<float>(size_t(config.blockSize), 0.0f));
    silencePointers.clear();
    for (auto& s : silence) silencePointers.push_back(s.data());
    return true;
}

void PluginInstance::stop()
{
    if (!running) return;
    processor->setProcessing(0);
    component->setActive(0);
    running = false;
}

void PluginInstance::process(int32 frames, float** inputs, float** outputs, IEventList* inEvents, IEventList* outEvents,
                             IParameterChanges* changes, ProcessContext* context)
{
    // The bus buffers are rebuilt on each call from the current bus info. Side buses take
    // consecutive slices of silencePointers, inputs before outputs, in the same order start
    // counted them.
    std::vector<AudioBusBuffers> ins(static_cast<size_t>(inBusCount)), outs(static_cast<size_t>(outBusCount));
    size_t next = 0;
    BusInfo info{};
    for (int32 i = 0; i < inBusCount; ++i) {
        component->getBusInfo(kAudio, kInput, i, info);
        ins[i].numChannels = info.channelCount;
        // In the example from start, the side input takes pointer 0 and the side output pointers 1
        // and 2.
        ins[i].channelBuffers32 = i == 0 ? inputs : &silencePointers[next];
        if (i) next += size_t(info.channelCount);
    }
    for (int32 i = 0; i < outBusCount; ++i) {
        component->getBusInfo(kAudio, kOutput, i, info);
        outs[i].numChannels = info.channelCount;
        outs[i].channelBuffers32 = i == 0 ? outputs : &silencePointers[next];
        if (i) next += size_t(info.channelCount);
    }
    ProcessData data{};
    data.processMode = setup.offline ? kOffline : kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = inBusCount;
    data.numOutputs = outBusCount;
    data.inputs = ins.data();
    data.outputs = outs.data();
    data.inputParameterChanges = changes;
    data.inputEvents = inEvents;
    data.outputEvents = outEvents;
    data.processContext = context;
    processor->process(data);
}

void PluginInstance::flushParameters(IParameterChanges* changes)
{
    // A zero-sample call that carries only parameter changes, with no buses or events, so the
    // changes reach the processor without any audio being rendered.
    ProcessData data{};
    data.processMode = setup.offline ? kOffline : kRealtime;
    data.symbolicSampleSize = kSample32;
    data.inputParameterChanges = changes;
    processor->process(data);
}

void PluginInstance::waitUntilApplied()
{
    // IPendingWork is optional: without it the call returns at once, and with it the queried
    // reference is released after waiting.
    if (IPendingWork* pending = query<IPendingWork>(component, IPendingWork_iid)) {
        pending->waitUntilApplied();
        pending->release();
    }
}

bool PluginInstance::saveState(std::vector<char>& bytes)
{
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk) return false;
    // bytes is replaced only when getState succeeds; otherwise it is left unchanged.
    bytes = std::move(stream.data);
    return true;
}

bool PluginInstance::loadState(const std::vector<char>& bytes)
{
    MemoryStream stream(bytes);
    if (component->setState(&stream) != kResultOk) return false;
    // A separate controller gets the same bytes from a fresh stream, so it reads them from the
    // start; its result is not checked.
    if (separateController) {
        MemoryStream again(bytes);
        controller->setComponentState(&again);
    }
    return true;
}

}  // namespace host
