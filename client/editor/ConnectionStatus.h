#pragma once
// The editor's status line: whether a master is there to follow.

#include <cstdint>

namespace midiclient {

struct ConnectionStatus {
    const char* text;
    uint32_t colour;  // in the status line's colour format
};

// "DISCONNECTED" without a master, "CONNECTED (MASTER BYPASSED)" while the
// master is bypassed, else "CONNECTED".
ConnectionStatus connectionStatus(bool masterPresent, bool masterBypassed);

}  // namespace midiclient
