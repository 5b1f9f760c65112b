#pragma once
// The master's process-wide global preferences, with the schema of the
// bundle resource "defaults" once an instance has read it.

#include "Libraries/PlugBase/VaneGlobalPreferences.h"

namespace rareri {

VaneGlobalPreferences& rareriPreferences();

}  // namespace rareri
