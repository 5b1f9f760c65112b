/*
 * Lets the host's run loop drive X event handling for one editor window. The constructor registers
 * the pump for the backend's connection descriptor and tells the backend whether it is watched.
 * Each readable notification hands the pending events to the backend. withdraw undoes the
 * registration and the link to the backend, and the pump deletes itself when release drops its
 * count to zero.
 */
#include "Libraries/vst3wrap/X11EventPump.h"

#include "Platform/x11/X11FrameBackend.h"

using namespace vst3;

X11EventPump::X11EventPump(IRunLoop* loop, X11FrameBackend* b) : runLoop(loop), backend(b)
{
    runLoop->addRef();
    // Only a kResultOk answer counts as registered, and the backend learns the outcome so it knows
    // whether it must poll on its own.
    isRegistered = runLoop->registerEventHandler(this, backend->connectionFd()) == kResultOk;
    backend->setWatchedByRunLoop(isRegistered);
}

X11EventPump::~X11EventPump()
{
    withdraw();
    runLoop->release();
}

void X11EventPump::withdraw()
{
    if (backend) backend->setWatchedByRunLoop(false);
    if (isRegistered) runLoop->unregisterEventHandler(this);
    isRegistered = false;
    // With backend cleared, onFDIsSet returns early, and a second withdraw (for example from the
    // destructor) touches neither the backend nor the run loop.
    backend = nullptr;
}

tresult X11EventPump::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    if (answerInterface<IEventHandler>(iid, FUnknown_iid, this, obj) ||
        answerInterface<IEventHandler>(iid, IEventHandler_iid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 X11EventPump::release()
{
    uint32 left = refs.drop();
    // The destructor is private, so release reaching zero is the only way a pump is deleted.
    if (left == 0) delete this;
    return left;
}

void X11EventPump::onFDIsSet(FileDescriptor)
{
    if (!backend) return;
    backend->processEvents();
    // A closed connection stays readable: the loop would call again at once.
    if (!backend->connectionAlive()) withdraw();
}
