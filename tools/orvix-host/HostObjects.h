#pragma once
// The objects a host hands to a plug-in: the host context, the component
// handler, state streams, parameter changes, event lists and messages.
// Each is reference counted as the binary interface requires, but the host
// keeps them on the stack or in members and never depends on the count.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/vst3/Connection.h"
#include "Platform/vst3/Controller.h"
#include "Platform/vst3/Processor.h"
#include "Platform/vst3/View.h"

namespace host {

using namespace vst3;

// Implements FUnknown for one interface; objects are owned by the host, so
// the count only guards against plug-ins that release too often.
template <class Interface>
class HostObject : public Interface {
public:
    // After the interface's methods in the vtable, so the layout stays intact.
    virtual ~HostObject() = default;
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (iidEqual(iid, FUnknown_iid.bytes) || iidEqual(iid, interfaceId().bytes)) {
            *obj = static_cast<Interface*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return refs > 1 ? --refs : 1; }

protected:
    virtual const InterfaceId& interfaceId() const = 0;

private:
    uint32 refs = 1;
};

class AttributeList : public HostObject<IAttributeList> {
public:
    tresult setInt(AttrID id, int64 value) override;
    tresult getInt(AttrID id, int64& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

protected:
    const InterfaceId& interfaceId() const override { return IAttributeList_iid; }

private:
    std::map<std::string, int64> ints;
    std::map<std::string, double> floats;
    std::map<std::string, std::u16string> strings;
    std::map<std::string, std::vector<char>> binaries;
};

// A message made for a plug-in through the host's createInstance; it
// deletes itself when the plug-in releases it.
class Message final : public IMessage {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++refs; }
    uint32 release() override;
    FIDString getMessageID() override { return id.c_str(); }
    void setMessageID(FIDString newId) override { id = newId ? newId : ""; }
    IAttributeList* getAttributes() override { return &attributes; }

private:
    uint32 refs = 1;
    std::string id;
    AttributeList attributes;
};

// Offers the run loop, when given one, to plug-ins that ask their context.
class HostApplication : public HostObject<IHostApplication> {
public:
    tresult queryInterface(const TUID iid, void** obj) override;
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID iid, void** obj) override;

    IRunLoop* runLoop = nullptr;

protected:
    const InterfaceId& interfaceId() const override { return IHostApplication_iid; }
};

// Records what the plug-in reports back as text lines; an editing host also
// hears each performed edit, to pass it on to the processor.
class ComponentHandler : public HostObject<IComponentHandler> {
public:
    // Offers IComponentHandler2 beside the handler, as DAWs do.
    tresult queryInterface(const TUID iid, void** obj) override;
    std::function<void(ParamID, ParamValue)> onPerformEdit;
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue value) override;
    tresult endEdit(ParamID id) override;
    tresult restartComponent(int32 flags) override;
    std::vector<std::string> log;

protected:
    const InterfaceId& interfaceId() const override { return IComponentHandler_iid; }

private:
    // The project-changed notice, logged with the rest.
    class Handler2 : public HostObject<IComponentHandler2> {
    public:
        explicit Handler2(std::vector<std::string>& log) : log(log) {}
        tresult setDirty(TBool state) override;
        tresult requestOpenEditor(FIDString name) override;
        tresult startGroupEdit() override;
        tresult finishGroupEdit() override;

    protected:
        const InterfaceId& interfaceId() const override { return IComponentHandler2_iid; }

    private:
        std::vector<std::string>& log;
    };
    Handler2 handler2{log};
};

class MemoryStream : public HostObject<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;
    std::vector<char> data;
    int64 position = 0;

protected:
    const InterfaceId& interfaceId() const override { return IBStream_iid; }
};

class ParamValueQueue : public HostObject<IParamValueQueue> {
public:
    explicit ParamValueQueue(ParamID id) : id(id) {}
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return int32(points.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

protected:
    const InterfaceId& interfaceId() const override { return IParamValueQueue_iid; }

private:
    ParamID id;
    std::vector<std::pair<int32, ParamValue>> points;
};

class ParameterChanges : public HostObject<IParameterChanges> {
public:
    int32 getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;
    void clear() { queues.clear(); }

protected:
    const InterfaceId& interfaceId() const override { return IParameterChanges_iid; }

private:
    std::deque<ParamValueQueue> queues;
};

// An event list. Data events point at bytes owned by whoever added them: the
// host reads a plug-in's output bytes after its process call returns, as
// real hosts do, so that bytes freed too early show up (under AddressSanitizer).
class EventList : public HostObject<IEventList> {
public:
    int32 getEventCount() override { return int32(events.size()); }
    tresult getEvent(int32 index, Event& e) override;
    tresult addEvent(Event& e) override;
    void clear() { events.clear(); }
    std::vector<Event> events;

protected:
    const InterfaceId& interfaceId() const override { return IEventList_iid; }
};

}  // namespace host
