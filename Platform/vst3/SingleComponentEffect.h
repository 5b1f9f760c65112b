#pragma once
// Base of a plug-in whose one object is component, audio processor and edit
// controller at once. It keeps the host context, the component handler, the
// processing setup and the bus lists; the subclass supplies processing,
// state and the parameter side.

#include <string>
#include <vector>

#include "Platform/vst3/Controller.h"
#include "Platform/vst3/Processor.h"
#include "Platform/vst3/RefCount.h"

namespace vst3 {

struct Bus {
    std::u16string name;
    BusType busType;
    uint32 flags;
    SpeakerArrangement arrangement;  // audio buses
    int32 channelCount;              // event buses; audio: from the arrangement
    bool active;
};

class SingleComponentEffect : public IComponent,
                              public IAudioProcessor,
                              public IEditController,
                              public IEditController2 {
public:
    SingleComponentEffect() = default;
    virtual ~SingleComponentEffect();
    SingleComponentEffect(const SingleComponentEffect&) = delete;
    SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

    // FUnknown
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase (both bases share these)
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;

    // IAudioProcessor
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult setupProcessing(ProcessSetup& setup) override;

    // IEditController
    tresult setComponentState(IBStream* state) override;
    tresult setComponentHandler(IComponentHandler* handler) override;

    // IEditController2
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    // Edit notifications to the host; kResultFalse without a handler.
    virtual tresult beginEdit(ParamID id);
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID id);

protected:
    Bus& addAudioInput(const char* name, SpeakerArrangement arr, BusType type, uint32 flags);
    Bus& addAudioOutput(const char* name, SpeakerArrangement arr, BusType type, uint32 flags);
    Bus& addEventInput(const char* name, int32 channels, BusType type, uint32 flags);
    Bus& addEventOutput(const char* name, int32 channels, BusType type, uint32 flags);
    void removeAudioBusses();
    std::vector<Bus>* busList(MediaType type, BusDirection dir);

    FUnknown* hostContext = nullptr;
    IComponentHandler* componentHandler = nullptr;
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    KnobMode knobMode = 0;
    std::vector<Bus> audioInputs, audioOutputs, eventInputs, eventOutputs;

private:
    RefCount refs;
};

}  // namespace vst3
