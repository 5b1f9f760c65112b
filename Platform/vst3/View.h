/*
 * Declares the plug-in view, host frame and Linux run-loop interfaces with their identifiers. The
 * host asks an IPlugView which platform type it supports, attaches it to a parent window, and
 * sizes it through getSize, onSize and checkSizeConstraint. The view asks for size changes through
 * the IPlugFrame set by setFrame. On Linux, the frame also provides an IRunLoop, on which a view
 * registers descriptor and timer handlers to be called back on the host's loop.
 */
#pragma once
// Plug-in views, the host's frame and the Linux run loop.

#include "Platform/vst3/Base.h"

namespace vst3 {

// Platform type under which the parent passed to attached is an X11 window ID.
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
    // Example: left 10 and right 310 give a width of 300.
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};
// Four 32-bit fields with no padding, as the binary interface lays them out.
static_assert(sizeof(ViewRect) == 16);

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // The view may adjust the rectangle in place to the nearest size it accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};
// The four words make up the interface's identifier, which hosts compare when asking for
// interfaces, so they must stay as written.
ORVIX_VST3_IID(IPlugView, 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

class IPlugFrame : public FUnknown {
public:
    // The view calls this with the size it wants, and the host answers by resizing through onSize.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};
ORVIX_VST3_IID(IPlugFrame, 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
};
ORVIX_VST3_IID(IPlugViewContentScaleSupport, 0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

class IParameterFinder : public FUnknown {
public:
    virtual tresult findParameter(int32 xPos, int32 yPos, ParamID& resultTag) = 0;
};
ORVIX_VST3_IID(IParameterFinder, 0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383);

// Linux hosts offer their main-thread loop through the IPlugFrame.
using FileDescriptor = int;
using TimerInterval = uint64;

class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};
ORVIX_VST3_IID(IEventHandler, 0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
};
ORVIX_VST3_IID(ITimerHandler, 0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

class IRunLoop : public FUnknown {
public:
    // The handler's onFDIsSet is called with fd when the descriptor has data; handlers are
    // unregistered by pointer.
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // The handler's onTimer is called every given number of milliseconds until unregisterTimer.
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};
ORVIX_VST3_IID(IRunLoop, 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

}  // namespace vst3
