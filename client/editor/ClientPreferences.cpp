/*
 * Builds the process-wide client preferences once and loads their bundle schema, and gives the
 * product name.
 */
#include "client/editor/ClientPreferences.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "client/engine/Plug.h"

namespace midiclient {

VaneGlobalPreferences& clientPreferences()
{
    // The static reference means the lambda, and so the schema load, runs on first use only.
    static VaneGlobalPreferences& preferences = []() -> VaneGlobalPreferences& {
        static VaneGlobalPreferences made(kClientPreferenceDomain, VaneEd::kFirstPreferenceTag);
        made.loadBundleSchema();
        return made;
    }();
    return preferences;
}

const char* clientProductName() { return "Orvix MIDI Client"; }

}  // namespace midiclient
