// The master's MIDI preferences: "Controller To Synth", "Filter Unmapped
// Notes", "Filter Control Notes" and "MIDI CC Pickup", each on exactly when
// its text is "On". A preference that gives nothing leaves its flag alone.
#include "master/engine/Plug.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"

namespace {

constexpr int64_t kFirstPreferenceTag = 50000;

VaneGlobalPreferences& rareriPreferences()
{
    static VaneGlobalPreferences preferences(kRareriPreferenceDomain, kFirstPreferenceTag);
    return preferences;
}

void readFlag(VaneGlobalPreferences& preferences, const char* name, std::atomic<bool>& flag)
{
    if (const std::optional<std::string> text = preferences.getString(name)) flag.store(*text == "On");
}

}  // namespace

void Plug::readMidiPreferences()
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    preferences.load();
    readFlag(preferences, "Controller To Synth", controllerToSynth);
    readFlag(preferences, "Filter Unmapped Notes", filterUnmappedNotes);
    readFlag(preferences, "Filter Control Notes", filterControlNotes);
    readFlag(preferences, "MIDI CC Pickup", midiCcPickup);
    postEntry(makePlainEntry(kEDLNoteFilterRequest));  // the filter follows the flags
}
