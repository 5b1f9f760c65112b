/*
 * Implements the host-side objects handed to a plug-in: an attribute store, self-deleting
 * messages, the host context that creates them, a component handler that logs its callbacks as
 * text, a growable byte stream, and containers for parameter changes and events. AttributeList
 * keeps one map per value type, so an id set with setInt is not found by getFloat. Message is the
 * only object here whose release deletes it; the rest use HostObject's count, which never drops
 * below one. ComponentHandler and its nested Handler2 append to the same log vector, so lines from
 * both interfaces interleave in call order.
 */
#include "tools/orvix-host/HostObjects.h"

#include <algorithm>
#include <cstdio>

#include "Platform/vst3/Strings.h"
#include "tools/orvix-host/NumberText.h"

namespace host {

// A null id is refused; otherwise the value replaces any earlier one under that id, and the comma
// expression stores it before yielding kResultOk.
tresult AttributeList::setInt(AttrID id, int64 v) { return id ? (ints[id] = v, kResultOk) : kInvalidArgument; }
tresult AttributeList::getInt(AttrID id, int64& v)
{
    // A null id maps to the end iterator, so it reads as "not found" instead of building a key
    // from a null pointer.
    auto it = id ? ints.find(id) : ints.end();
    // When the id is absent, v is left untouched and the result is kResultFalse.
    return it == ints.end() ? kResultFalse : (v = it->second, kResultOk);
}
tresult AttributeList::setFloat(AttrID id, double v) { return id ? (floats[id] = v, kResultOk) : kInvalidArgument; }
tresult AttributeList::getFloat(AttrID id, double& v)
{
    auto it = id ? floats.find(id) : floats.end();
    return it == floats.end() ? kResultFalse : (v = it->second, kResultOk);
}
tresult AttributeList::setString(AttrID id, const TChar* s)
{
    if (!id || !s) return kInvalidArgument;
    strings[id] = s;
    return kResultOk;
}
tresult AttributeList::getString(AttrID id, TChar* s, uint32 sizeInBytes)
{
    auto it = id ? strings.find(id) : strings.end();
    // The buffer must hold at least one character, for the terminating zero.
    if (it == strings.end() || !s || sizeInBytes < sizeof(TChar)) return kResultFalse;
    // The copy is cut to the buffer's capacity less the terminator: a 10-byte buffer of 2-byte
    // characters takes at most 4 characters, then the zero.
    size_t n = std::min<size_t>(it->second.size(), sizeInBytes / sizeof(TChar) - 1);
    std::copy_n(it->second.data(), n, s);
    s[n] = 0;
    return kResultOk;
}
tresult AttributeList::setBinary(AttrID id, const void* d, uint32 size)
{
    // Null data is allowed only with size zero, which stores an empty value.
    if (!id || (!d && size)) return kInvalidArgument;
    auto* p = static_cast<const char*>(d);
    // The bytes are copied, so the caller may free its buffer once this returns.
    binaries[id].assign(p, p + size);
    return kResultOk;
}
tresult AttributeList::getBinary(AttrID id, const void*& d, uint32& size)
{
    auto it = id ? binaries.find(id) : binaries.end();
    if (it == binaries.end()) return kResultFalse;
    // The pointer leads into the list's own storage and stays valid only until the id is set again
    // or the list is destroyed.
    d = it->second.data();
    size = uint32(it->second.size());
    return kResultOk;
}

// Success adds a reference that the caller must release.
tresult Message::queryInterface(const TUID iid, void** obj)
{
    if (iidEqual(iid, FUnknown_iid.bytes) || iidEqual(iid, IMessage_iid.bytes)) {
        *obj = static_cast<IMessage*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 Message::release()
{
    // A new Message starts at one, and createInstance hands that reference to the plug-in, so the
    // plug-in's final release deletes it.
    uint32 left = --refs;
    if (left == 0) delete this;
    return left;
}

tresult HostApplication::queryInterface(const TUID iid, void** obj)
{
    // The run loop is offered only once it has been set, with its own reference added; every other
    // id goes to the base class.
    if (runLoop && obj && iidEqual(iid, IRunLoop_iid.bytes)) {
        *obj = runLoop;
        runLoop->addRef();
        return kResultOk;
    }
    return HostObject<IHostApplication>::queryInterface(iid, obj);
}

tresult HostApplication::getName(String128 name)
{
    toUtf16("orvix-host", name, 128);
    return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    // On every failure path *obj stays null.
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    // Only messages can be created; the new object's starting count of one becomes the caller's
    // reference.
    if (iidEqual(cid, IMessage_iid.bytes) && iidEqual(iid, IMessage_iid.bytes)) {
        *obj = static_cast<IMessage*>(new Message);
        return kResultOk;
    }
    if (iidEqual(cid, IAttributeList_iid.bytes) && iidEqual(iid, IAttributeList_iid.bytes)) {
        // Attribute lists are only made inside messages here.
        return kNotImplemented;
    }
    // Class ids other than messages and attribute lists give kResultFalse.
    return kResultFalse;
}

namespace {
// Prints the id as eight hex digits, e.g. line("beginEdit", 42) gives "beginEdit 0x0000002A";
// anything past 95 characters is cut off.
std::string line(const char* what, ParamID id, const char* tail = "")
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s 0x%08X%s", what, unsigned(id), tail);
    return buf;
}
}  // namespace

tresult ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    // The nested object answers for IComponentHandler2, so the caller gets a pointer with that
    // interface's own vtable; its base query checks the id again and adds the reference.
    if (iidEqual(iid, IComponentHandler2_iid.bytes)) return handler2.queryInterface(iid, obj);
    return HostObject<IComponentHandler>::queryInterface(iid, obj);
}

tresult ComponentHandler::Handler2::setDirty(TBool state)
{
    log.push_back(state ? "setDirty 1" : "setDirty 0");
    return kResultOk;
}
// Requests to open an editor are declined; group edits are accepted without a log line.
tresult ComponentHandler::Handler2::requestOpenEditor(FIDString) { return kResultFalse; }
tresult ComponentHandler::Handler2::startGroupEdit() { return kResultOk; }
tresult ComponentHandler::Handler2::finishGroupEdit() { return kResultOk; }

tresult ComponentHandler::beginEdit(ParamID id)
{
    log.push_back(line("beginEdit", id));
    return kResultOk;
}
tresult ComponentHandler::performEdit(ParamID id, ParamValue value)
{
    // The line is logged before the callback runs, so it comes before anything the callback causes
    // to be logged.
    log.push_back(line("performEdit", id, (" " + fixedText(value, 6)).c_str()));
    if (onPerformEdit) onPerformEdit(id, value);
    return kResultOk;
}
tresult ComponentHandler::endEdit(ParamID id)
{
    log.push_back(line("endEdit", id));
    return kResultOk;
}
tresult ComponentHandler::restartComponent(int32 flags)
{
    char buf[48];
    // The flags are printed in hex without padding.
    std::snprintf(buf, sizeof buf, "restartComponent 0x%X", unsigned(flags));
    log.push_back(buf);
    return kResultOk;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // A negative count, or a null buffer with a non-zero count, is refused.
    if (numBytes < 0 || (!buffer && numBytes)) return kInvalidArgument;
    // After a seek past the end, available clamps to zero: with 10 bytes and position 12, the read
    // returns 0 bytes and still kResultOk.
    int64 available = std::max<int64>(0, int64(data.size()) - position);
    int32 n = int32(std::min<int64>(numBytes, available));
    if (n) std::copy_n(data.data() + position, n, static_cast<char*>(buffer));
    position += n;
    if (numBytesRead) *numBytesRead = n;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || (!buffer && numBytes)) return kInvalidArgument;
    // Writing past the end grows the vector, and any gap left by a seek past the end is filled
    // with zero bytes.
    if (size_t(position) + numBytes > data.size()) data.resize(size_t(position) + numBytes);
    if (numBytes) std::copy_n(static_cast<char*>(buffer), numBytes, data.data() + position);
    position += numBytes;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    // An unknown mode gives base -1 and is refused; a target below zero is refused, but one past
    // the end is allowed. kIBSeekEnd with pos -4 on 10 bytes gives position 6.
    int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : mode == kIBSeekEnd ? int64(data.size()) : -1;
    if (base < 0 || base + pos < 0) return kInvalidArgument;
    position = base + pos;
    if (result) *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos) return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= int32(points.size())) return kInvalidArgument;
    sampleOffset = points[index].first;
    value = points[index].second;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Points are appended in call order, never sorted or merged, and the index is simply the
    // point's position.
    index = int32(points.size());
    points.emplace_back(sampleOffset, value);
    return kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < int32(queues.size()) ? &queues[index] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // A linear search reuses any existing queue for the id, so each id has at most one queue. The
    // deque keeps pointers handed out earlier valid as more queues are added.
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].getParameterId() == id) {
            index = int32(i);
            return &queues[i];
        }
    index = int32(queues.size());
    return &queues.emplace_back(id);
}

tresult EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= int32(events.size())) return kInvalidArgument;
    // The event is copied; a data event's pointer still refers to the bytes of whoever added it.
    e = events[index];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    events.push_back(e);
    return kResultOk;
}

}  // namespace host
