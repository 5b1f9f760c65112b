// A plug-in built the other common way: component and edit controller as
// two classes that talk through connection points and host-made messages.
// orvix-host must run it as well as our single-object plug-ins.
// The component doubles its input, echoes notes a semitone up and keeps
// parameter 0 in its state; on connect it sends the controller a message
// made through the host, which the controller shows in its parameter title.

#include <cstdio>
#include <cstring>

#include "Platform/vst3/Connection.h"
#include "Platform/vst3/Controller.h"
#include "Platform/vst3/Factory.h"
#include "Platform/vst3/Processor.h"
#include "Platform/vst3/RefCount.h"
#include "Platform/vst3/Strings.h"

using namespace vst3;

namespace {

// Class ids that getClassInfo reports and createInstance matches. The component hands
// kControllerCid out from getControllerClassId, which is how a host pairs the two classes.
constexpr InterfaceId kComponentCid{0x11111111, 0x22222222, 0x33333333, 0x44444444};
constexpr InterfaceId kControllerCid{0x55555555, 0x66666666, 0x77777777, 0x88888888};

// One object serves three interfaces. queryInterface casts to the matching base, so each returned
// pointer has the right vtable. FUnknown and IPluginBase resolve to the IComponent base.
class Component : public IComponent, public IAudioProcessor, public IConnectionPoint {
public:
    // A successful query adds a reference that the caller must release. An unknown iid nulls *obj
    // and returns kNoInterface without taking a reference.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (iidEqual(iid, FUnknown_iid.bytes) || iidEqual(iid, IPluginBase_iid.bytes) ||
            iidEqual(iid, IComponent_iid.bytes))
            *obj = static_cast<IComponent*>(this);
        else if (iidEqual(iid, IAudioProcessor_iid.bytes))
            *obj = static_cast<IAudioProcessor*>(this);
        else if (iidEqual(iid, IConnectionPoint_iid.bytes))
            *obj = static_cast<IConnectionPoint*>(this);
        else
            return *obj = nullptr, kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return refs.add(); }
    // When the count drops to zero the object deletes itself, so a caller whose release returned 0
    // must not touch it again.
    uint32 release() override
    {
        uint32 left = refs.drop();
        if (!left) delete this;
        return left;
    }
    // Gives back the host reference that initialize kept from queryInterface.
    virtual ~Component()
    {
        if (host) host->release();
    }
    tresult initialize(FUnknown* context) override
    {
        void* app = nullptr;
        // The context must answer IHostApplication, because connect creates its message through
        // host. Without it initialize fails, and a later connect would fail too.
        if (!context || context->queryInterface(IHostApplication_iid.bytes, &app) != kResultOk) return kResultFalse;
        host = static_cast<IHostApplication*>(app);
        return kResultOk;
    }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID cid) override
    {
        std::memcpy(cid, kControllerCid.bytes, 16);
        return kResultOk;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    // Each direction has one audio bus and one event bus; other media types have none.
    int32 getBusCount(MediaType type, BusDirection) override { return type == kAudio || type == kEvent ? 1 : 0; }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override
    {
        // Only index 0 of an audio or event bus is valid. Audio is stereo named Main, events have
        // one channel named Notes, and both start active.
        if (index != 0 || (type != kAudio && type != kEvent)) return kInvalidArgument;
        bus = {};
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = type == kAudio ? 2 : 1;
        toUtf16(type == kAudio ? "Main" : "Notes", bus.name, 128);
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream* stream) override
    {
        double v = 0;
        int32 got = 0;
        // The state is exactly one double. A missing stream or a short read returns kResultFalse
        // and leaves value unchanged.
        if (!stream || stream->read(&v, sizeof v, &got) != kResultOk || got != sizeof v) return kResultFalse;
        value = v;
        return kResultOk;
    }
    tresult getState(IBStream* stream) override
    {
        // Writes the same sizeof(double) bytes that setState and the controller's
        // setComponentState read back.
        return stream ? stream->write(&value, sizeof value, nullptr) : kInvalidArgument;
    }

    tresult setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override { return kResultFalse; }
    tresult getBusArrangement(BusDirection, int32 index, SpeakerArrangement& a) override
    {
        // Reports stereo even for an invalid index, where it still fills a but returns
        // kInvalidArgument.
        a = Speakers::kStereo;
        return index == 0 ? kResultOk : kInvalidArgument;
    }
    // Only 32-bit samples are accepted, which matches process reading channelBuffers32.
    tresult canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override
    {
        if (data.inputParameterChanges)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
                IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
                int32 offset;
                double v;
                // Only the last point of parameter 0's queue counts. With points 0.2 at offset 0
                // and 0.7 at offset 64, value ends at 0.7. An empty queue asks for index -1, and
                // value changes only when getPoint returns kResultOk.
                if (q && q->getParameterId() == 0 && q->getPoint(q->getPointCount() - 1, offset, v) == kResultOk)
                    value = v;
            }
        // Events pass only when the host gives both lists. Note-on and note-off pitches go up by
        // one (60 becomes 61), and every other event type passes through unchanged.
        if (data.inputEvents && data.outputEvents)
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i) {
                Event e;
                if (data.inputEvents->getEvent(i, e) != kResultOk) continue;
                if (e.type == Event::kNoteOnEvent) e.noteOn.pitch++;
                if (e.type == Event::kNoteOffEvent) e.noteOff.pitch++;
                data.outputEvents->addEvent(e);
            }
        // Each sample of channels 0 and 1 of bus 0 is doubled, so 0.25 becomes 0.5. The loop
        // relies on the stereo arrangement reported above.
        if (data.numInputs && data.numOutputs && data.numSamples > 0)
            for (int32 c = 0; c < 2; ++c)
                for (int32 s = 0; s < data.numSamples; ++s)
                    data.outputs[0].channelBuffers32[c][s] = 2 * data.inputs[0].channelBuffers32[c][s];
        return kResultOk;
    }
    uint32 getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint* other) override
    {
        // Tell the controller the value, in a message the host makes.
        void* made = nullptr;
        TUID id;
        // createInstance takes TUIDs, so IMessage's iid is copied into one. It serves as both the
        // class id and the interface id of the message the host makes.
        std::memcpy(id, IMessage_iid.bytes, 16);
        // Needs both a peer and the host kept by initialize; otherwise no message is sent.
        if (!other || !host || host->createInstance(id, id, &made) != kResultOk) return kResultFalse;
        auto* message = static_cast<IMessage*>(made);
        message->setMessageID("value");
        message->getAttributes()->setFloat("value", value);
        other->notify(message);
        // Drops the reference the component got from createInstance. The controller's notify only
        // reads the message.
        message->release();
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    // Messages from the controller are ignored, so the traffic goes one way.
    tresult notify(IMessage*) override { return kResultOk; }

private:
    RefCount refs;
    IHostApplication* host = nullptr;
    // This starts at the controller's defaultNormalizedValue. It is what connect sends, getState
    // saves and process updates.
    double value = 0.125;
};

// Same reference counting and query pattern as Component, with IEditController standing in for
// FUnknown and IPluginBase.
class Controller : public IEditController, public IConnectionPoint {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (iidEqual(iid, FUnknown_iid.bytes) || iidEqual(iid, IPluginBase_iid.bytes) ||
            iidEqual(iid, IEditController_iid.bytes))
            *obj = static_cast<IEditController*>(this);
        else if (iidEqual(iid, IConnectionPoint_iid.bytes))
            *obj = static_cast<IConnectionPoint*>(this);
        else
            return *obj = nullptr, kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return refs.add(); }
    uint32 release() override
    {
        uint32 left = refs.drop();
        if (!left) delete this;
        return left;
    }
    // Holds no host reference, so nothing needs releasing.
    virtual ~Controller() = default;
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult setComponentState(IBStream* stream) override
    {
        double v = 0;
        int32 got = 0;
        // Reads the double the component's getState wrote. Unlike Component::setState, a bad
        // stream is ignored and success is still reported.
        if (stream && stream->read(&v, sizeof v, &got) == kResultOk && got == sizeof v) value = v;
        return kResultOk;
    }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    // Parameter 0 is the only parameter; it mirrors the component's value.
    int32 getParameterCount() override { return 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index != 0) return kInvalidArgument;
        info = {};
        // The title turns to "Level connected" once notify has accepted the component's message.
        // This lets a host see through getParameterInfo that the message reached the controller.
        toUtf16(connected ? "Level connected" : "Level", info.title, 128);
        toUtf16("Lvl", info.shortTitle, 128);
        info.defaultNormalizedValue = 0.125;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue v, String128 s) override
    {
        char text[32];
        // Shows any parameter with three decimals, for example 0.125 as "0.125".
        std::snprintf(text, sizeof text, "%.3f", v);
        toUtf16(text, s, 128);
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    // Plain and normalized values share one scale, so both conversions return their input.
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    // Unknown ids read as 0, and setParamNormalized ignores them.
    ParamValue getParamNormalized(ParamID id) override { return id == 0 ? value : 0; }
    tresult setParamNormalized(ParamID id, ParamValue v) override
    {
        if (id == 0) value = v;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }
    tresult connect(IConnectionPoint*) override { return kResultOk; }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage* message) override
    {
        double v;
        // Only a message with id "value" that carries a float attribute "value" counts. The float
        // is read but not stored, so value stays as setComponentState or setParamNormalized left
        // it.
        if (message && std::strcmp(message->getMessageID(), "value") == 0 &&
            message->getAttributes()->getFloat("value", v) == kResultOk)
            connected = true;
        return kResultOk;
    }

private:
    RefCount refs;
    double value = 0;
    bool connected = false;  // the component's message arrived
};

// The factory is a static object; addRef and release return 1 and never delete it.
class Factory : public IPluginFactory {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!iidEqual(iid, FUnknown_iid.bytes) && !iidEqual(iid, IPluginFactory_iid.bytes))
            return *obj = nullptr, kNoInterface;
        *obj = this;
        return kResultOk;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        *info = {};
        copyText(info->vendor, sizeof info->vendor, "Split Test");
        return kResultOk;
    }
    int32 countClasses() override { return 2; }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        // Index 0 is the component and index 1 the controller. The categories tell a host which
        // class processes audio and which edits.
        if (index < 0 || index > 1) return kInvalidArgument;
        *info = {};
        std::memcpy(info->cid, (index == 0 ? kComponentCid : kControllerCid).bytes, 16);
        info->cardinality = PClassInfo::kManyInstances;
        copyText(info->category, sizeof info->category,
                 index == 0 ? "Audio Module Class" : "Component Controller Class");
        copyText(info->name, sizeof info->name, "Split");
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        FUnknown* made = nullptr;
        // Both classes derive from several interfaces, so each cast picks one FUnknown base to
        // call through. An unknown cid returns kInvalidArgument before anything is created.
        if (iidEqual(cid, kComponentCid.bytes))
            made = static_cast<IComponent*>(new Component);
        else if (iidEqual(cid, kControllerCid.bytes))
            made = static_cast<IEditController*>(new Controller);
        else
            return kInvalidArgument;
        tresult r = made->queryInterface(iid, obj);
        // The caller keeps only what queryInterface handed out, and r passes a failed query's
        // kNoInterface back.
        made->release();
        return r;
    }
};

}  // namespace

// Every call returns the same static factory.
extern "C" __attribute__((visibility("default"))) IPluginFactory* GetPluginFactory()
{
    static Factory factory;
    return &factory;
}
