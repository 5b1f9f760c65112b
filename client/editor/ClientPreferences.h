#pragma once
// The client's global preferences (shared by every instance in the process)
// and their schema, the bundle resource "defaults".

class VaneGlobalPreferences;

namespace midiclient {

// Made and given its schema on first use; the stored values are read then.
VaneGlobalPreferences& clientPreferences();

// The product name, which names its presets folders.
const char* clientProductName();

}  // namespace midiclient
