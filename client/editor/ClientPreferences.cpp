#include "client/editor/ClientPreferences.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Platform/os/BundleResources.h"
#include "client/engine/Plug.h"

#include <cstdlib>

namespace midiclient {

VaneGlobalPreferences& clientPreferences()
{
    static VaneGlobalPreferences& preferences = []() -> VaneGlobalPreferences& {
        static VaneGlobalPreferences made(kClientPreferenceDomain, VaneEd::kFirstPreferenceTag);
        made.load();
        char* schema = nullptr;
        long size = 0;
        if (readBundleResource("defaults", "json", &schema, &size)) made.loadSchema(schema);
        std::free(schema);
        return made;
    }();
    return preferences;
}

const char* clientProductName() { return "Orvix MIDI Client"; }

}  // namespace midiclient
