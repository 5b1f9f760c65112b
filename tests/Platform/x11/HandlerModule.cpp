// A stand-in for a plug-in module that opens X connections of its own: the
// test loads several copies, as a host loads several bundles.
#include "Platform/x11/X11Connection.h"

extern "C" {
__attribute__((visibility("default"))) Display* moduleOpen() { return X11Connection::open(); }
__attribute__((visibility("default"))) void moduleClose(Display* display) { X11Connection::close(display); }
__attribute__((visibility("default"))) bool moduleExit() { return X11Connection::releaseHandlers(); }
}
