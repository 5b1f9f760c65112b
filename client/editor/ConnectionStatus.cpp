/*
 * Maps the master's presence and bypass to the status line's text and colour; a missing master
 * wins over bypass.
 */
#include "client/editor/ConnectionStatus.h"

namespace midiclient {

namespace {

constexpr uint32_t kWarningColour = 9124367;
constexpr uint32_t kConnectedColour = 2648139;

}  // namespace

ConnectionStatus connectionStatus(bool masterPresent, bool masterBypassed)
{
    if (!masterPresent) return {"DISCONNECTED", kWarningColour};
    if (masterBypassed) return {"CONNECTED (MASTER BYPASSED)", kWarningColour};
    return {"CONNECTED", kConnectedColour};
}

}  // namespace midiclient
