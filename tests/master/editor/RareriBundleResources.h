#pragma once
// The master bundle's resources (layout, UI settings, preference schema) for
// the editors made while it lives.

#include "Platform/os/BundleResources.h"

#include <string>

struct RareriBundleResources {
    RareriBundleResources() { setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents"); }
    ~RareriBundleResources() { setBundleContentsFolder({}); }
};
