/*
 * Implements the shared base of a plug-in whose one object serves as component, audio processor
 * and edit controller. A RefCount starting at 1 governs the object's life, and queryInterface
 * hands out its bases, each with a new reference. initialize keeps a reference to the host
 * context, setComponentHandler keeps one to the handler, and terminate or the destructor gives
 * both back. Four bus vectors, filled by the subclass through the add methods, answer the host's
 * bus queries through busList.
 */
#include "Platform/vst3/SingleComponentEffect.h"

#include <algorithm>

#include "Platform/vst3/Strings.h"

namespace vst3 {

namespace {
// Converts through a 128-unit buffer, so a name keeps at most 127 UTF-16 units and characters
// beyond the basic plane become '?'; the string is built from the NUL-terminated buffer.
std::u16string utf16(const char* text)
{
    char16 buffer[128];
    toUtf16(text, buffer, 128);
    return buffer;
}
}  // namespace

SingleComponentEffect::~SingleComponentEffect()
{
    // Releases references still held when the object dies without terminate.
    if (componentHandler) componentHandler->release();
    if (hostContext) hostContext->release();
}

tresult SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    // The object has several FUnknown bases, so FUnknown is answered through IAudioProcessor and
    // IPluginBase through IComponent, since a direct cast to either would be ambiguous. Each match
    // adds a reference.
    if (answerInterface<IAudioProcessor>(iid, FUnknown_iid, this, obj) ||
        answerInterface<IComponent>(iid, IPluginBase_iid, this, obj) ||
        answerInterface<IComponent>(iid, IComponent_iid, this, obj) ||
        answerInterface<IAudioProcessor>(iid, IAudioProcessor_iid, this, obj) ||
        answerInterface<IEditController>(iid, IEditController_iid, this, obj) ||
        answerInterface<IEditController2>(iid, IEditController2_iid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 SingleComponentEffect::addRef() { return refs.add(); }

uint32 SingleComponentEffect::release()
{
    uint32 left = refs.drop();
    // The count starts at 1 for the creator, so the last release deletes the object; left is a
    // local, so returning it after the delete is fine.
    if (left == 0) delete this;
    return left;
}

tresult SingleComponentEffect::initialize(FUnknown* context)
{
    // A second initialize without terminate is refused and the first context kept; a null context
    // leaves hostContext null, so a later call is accepted.
    if (hostContext) return kResultFalse;  // already initialised
    hostContext = context;
    if (hostContext) hostContext->addRef();
    return kResultOk;
}

tresult SingleComponentEffect::terminate()
{
    // Empties all four bus lists along with the references, so bus counts report 0 until buses are
    // added again.
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    if (componentHandler) componentHandler->release();
    componentHandler = nullptr;
    if (hostContext) hostContext->release();
    hostContext = nullptr;
    return kResultOk;
}

tresult SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }
tresult SingleComponentEffect::setIoMode(IoMode) { return kNotImplemented; }
tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }
tresult SingleComponentEffect::setActive(TBool) { return kResultOk; }

std::vector<Bus>* SingleComponentEffect::busList(MediaType type, BusDirection dir)
{
    // Any other type or direction gives null, which getBusCount turns into 0 and the bus methods
    // into kInvalidArgument.
    if (type == kAudio) return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent) return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    auto* list = busList(type, dir);
    return list ? int32(list->size()) : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    auto* list = busList(type, dir);
    if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
    const Bus& bus = (*list)[index];
    info.mediaType = type;
    info.direction = dir;
    info.channelCount = bus.channelCount;
    // At most 127 units are copied, then terminated: a 200-unit name keeps units 0 to 126, with
    // the NUL at index 127.
    size_t n = std::min<size_t>(bus.name.size(), 127);
    std::copy_n(bus.name.data(), n, info.name);
    info.name[n] = 0;
    info.busType = bus.busType;
    info.flags = bus.flags;
    return kResultOk;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    auto* list = busList(type, dir);
    if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
    (*list)[index].active = state != 0;
    return kResultOk;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // Only audio buses carry an arrangement.
    auto* list = busList(kAudio, dir);
    if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
    arr = (*list)[index].arrangement;
    return kResultOk;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    processSetup = setup;
    return kResultOk;
}

tresult SingleComponentEffect::setComponentState(IBStream*) { return kResultOk; }

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
    // The same handler again keeps its one reference; the new handler is retained before the old
    // one is released.
    if (handler == componentHandler) return kResultTrue;
    if (handler) handler->addRef();
    if (componentHandler) componentHandler->release();
    componentHandler = handler;
    return kResultTrue;
}

tresult SingleComponentEffect::setKnobMode(KnobMode mode)
{
    knobMode = mode;
    return kResultOk;
}
tresult SingleComponentEffect::openHelp(TBool) { return kResultFalse; }
tresult SingleComponentEffect::openAboutBox(TBool) { return kResultFalse; }

tresult SingleComponentEffect::beginEdit(ParamID id)
{
    return componentHandler ? componentHandler->beginEdit(id) : kResultFalse;
}
tresult SingleComponentEffect::performEdit(ParamID id, ParamValue value)
{
    return componentHandler ? componentHandler->performEdit(id, value) : kResultFalse;
}
tresult SingleComponentEffect::endEdit(ParamID id)
{
    return componentHandler ? componentHandler->endEdit(id) : kResultFalse;
}

Bus& SingleComponentEffect::addAudioInput(const char* name, SpeakerArrangement arr, BusType type, uint32 flags)
{
    // The channel count comes from the arrangement and the bus starts active only when flags carry
    // kDefaultActive; the returned reference is invalidated by the next add to the same list.
    return audioInputs.emplace_back(
        Bus{utf16(name), type, flags, arr, Speakers::getChannelCount(arr), (flags & BusInfo::kDefaultActive) != 0});
}
Bus& SingleComponentEffect::addAudioOutput(const char* name, SpeakerArrangement arr, BusType type, uint32 flags)
{
    return audioOutputs.emplace_back(
        Bus{utf16(name), type, flags, arr, Speakers::getChannelCount(arr), (flags & BusInfo::kDefaultActive) != 0});
}
Bus& SingleComponentEffect::addEventInput(const char* name, int32 channels, BusType type, uint32 flags)
{
    // Event buses have arrangement 0 and take the channel count as given.
    return eventInputs.emplace_back(Bus{utf16(name), type, flags, 0, channels, (flags & BusInfo::kDefaultActive) != 0});
}
Bus& SingleComponentEffect::addEventOutput(const char* name, int32 channels, BusType type, uint32 flags)
{
    return eventOutputs.emplace_back(
        Bus{utf16(name), type, flags, 0, channels, (flags & BusInfo::kDefaultActive) != 0});
}

// Only the audio lists are cleared; event buses stay.
void SingleComponentEffect::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
}

}  // namespace vst3
