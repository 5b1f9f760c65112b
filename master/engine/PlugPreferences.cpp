// The global preferences as the engine reads them: prime and snap settings,
// the frequency upper limit, the note texts and the MIDI flags; and the Setup
// prime table, which lives in the preference "Primes".
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Scale.h"
#include "Platform/os/Folders.h"
#include "libTun/TUN_Number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <strings.h>

namespace rareri {

namespace {

constexpr int64_t kFirstPreferenceTag = 50000;

// Case is ignored, so "ON" and "on" match "On"; an absent preference never matches.
bool sameText(const std::optional<std::string>& text, const char* word)
{
    return text && strcasecmp(text->c_str(), word) == 0;
}

// A missing preference leaves the flag as it was; any text other than "On" turns it off.
void readFlag(VaneGlobalPreferences& preferences, const char* name, std::atomic<bool>& flag)
{
    if (const std::optional<std::string> text = preferences.getString(name)) flag.store(sameText(text, "On"));
}

// Writes key with value into member, or removes it where the value is the default.
void storeOrDrop(cJSON* member, const char* key, cJSON* value, bool isDefault)
{
    // The function owns value in every branch: a default value is deleted along with any stored
    // key, and otherwise the member takes it, replacing an existing key in place or adding a new
    // one.
    if (isDefault) {
        cJSON_DeleteItemFromObject(member, key);
        cJSON_Delete(value);
    } else if (cJSON_GetObjectItem(member, key)) {
        cJSON_ReplaceItemInObject(member, key, value);
    } else {
        cJSON_AddItemToObject(member, key, value);
    }
}

}  // namespace

VaneGlobalPreferences& rareriPreferences()
{
    // One object per process, built on the first call.
    static VaneGlobalPreferences preferences(kRareriPreferenceDomain, kFirstPreferenceTag);
    return preferences;
}

void Plug::resume()
{
    applyGlobalPreferences();
    PlugBaseEDL::resume();
}

// Everything is read before the lock is taken, so the lock covers only the assignments; a setting
// that is absent or invalid keeps its current value.
void Plug::applySetupSnapPreferences()
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    int32_t limit = 0;
    // The prime limit counts only when it lies strictly between 1 and the size of the prime table.
    const bool limitRead = preferences.getInt("Snap Prime Limit", limit) && limit > 1 &&
                           limit < static_cast<int32_t>(rareri::primeTable.size());
    std::optional<Ratio> error;
    if (JsonPtr stored = preferences.findValue("Snap Max Error")) {
        const cJSON* num = cJSON_GetObjectItem(stored.get(), "num");
        const cJSON* den = cJSON_GetObjectItem(stored.get(), "den");
        if (cJSON_IsNumber(num) && cJSON_IsNumber(den) && den->valuedouble != 0.0)
            error = Ratio{num->valuedouble, den->valuedouble};
    }
    double height = 0.0;
    const bool heightRead = preferences.getDouble("Snap Max Tenney Height", height);
    int32_t compound = 0;
    const bool compoundRead = preferences.getInt("Snap Compound Limit", compound);
    {
        std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
        if (limitRead) primeLimit = limit;
        if (error) maxError = *error;
        if (heightRead) maxTenneyHeight = height;
        if (compoundRead) compoundLimit = compound;
    }
}

// Prime settings and snap settings are read first, then the limit, note texts and flags, and the
// posted requests come last so they see the new flags.
void Plug::applyGlobalPreferences()
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    loadPrimeSettings();
    applySetupSnapPreferences();

    if (const std::optional<std::string> text = preferences.getString("Frequency Upper Limit")) {
        double upper = frequencyUpperLimit.load();
        // With "Host Nyquist" at 48000 Hz the limit becomes 24000; text such as "20" reads as kHz
        // and gives 20000; text that does not parse keeps the current limit.
        if (sameText(text, "Host Nyquist")) {
            upper = getSampleRate() * 0.5;
        } else if (sameText(text, "Off")) {
            upper = 0.0;  // no limit, whatever an earlier choice set
        } else {
            double kHz = 0.0;  // read with a point whatever the host's locale
            const char* end = TUN::ParseDouble(text->c_str(), kHz);
            if (end != text->c_str() && std::isfinite(kHz)) upper = kHz * 1000.0;
        }
        // An update is posted only when the limit has changed.
        if (upper != frequencyUpperLimit.exchange(upper)) postUpdateEntry();
    }
    // Any text other than "Hex" or "Decimal", case ignored, selects note names.
    if (const std::optional<std::string> text = preferences.getString("MIDI Note Format"))
        midiNoteFormat.store(sameText(text, "Hex")       ? kNoteFormatHex
                             : sameText(text, "Decimal") ? kNoteFormatDecimal
                                                         : kNoteFormatNames);
    if (int32_t bits = 0; preferences.getInt("Accidental Labelling", bits)) accidentalLabelling.store(bits);
    readFlag(preferences, "Controller To Synth", controllerToSynth);
    readFlag(preferences, "Filter Unmapped Notes", filterUnmappedNotes);
    readFlag(preferences, "Filter Control Notes", filterControlNotes);
    readFlag(preferences, "MIDI CC Pickup", midiCcPickup);
    if (editorLink) editorLink->preferencesToReread.store(true);
    postEntry(makePlainEntry(kEDLNoteFilterRequest));  // the filter follows the flags
    postEntry(std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kSelectPortsFromPreferences, -1,
                                                        std::string()));
}

void Plug::createUserFolders()
{
    static const std::string product = "Orvix Rareri";
    // A folder that cannot be made is skipped: the folders only help. The
    // user's group may write in them too.
    constexpr mode_t kFolderMode = 0775;
    if (const std::string support = userSupportFolder(); !support.empty())
        makeFolders(support + "/Halvane/" + product, kFolderMode);
    // Each kind is appended to the presets path with no separator between them.
    if (const std::string presets = userProductPresetsFolder(product); !presets.empty())
        for (const char* kind : {"Presets", "Scales", "Macro Presets", "Mappings"})
            makeFolders(presets + kind, kFolderMode);
    // The preset dialogs start in the user's own folder until the user
    // chooses the machine's, which is usually not the user's to write.
    settlePresetFolder(rareriPreferences(), userProductPresetsFolder(product), machineProductPresetsFolder(product));
}

// Without a stored "Primes" value the current settings stay as they are. Members whose name
// primeSettingIndex rejects, or that are not objects, are skipped, and their slots keep their
// constructed value. The whole table is read before the lock is taken and then moved in.
void Plug::loadPrimeSettings()
{
    JsonPtr stored = rareriPreferences().findValue("Primes");
    if (!stored) return;
    PrimeSettings read(static_cast<size_t>(kPrimeSettingCount));
    const cJSON* member = nullptr;
    cJSON_ArrayForEach(member, stored.get())
    {
        const int index = primeSettingIndex(member->string);
        if (index >= 0 && cJSON_IsObject(member)) readPrimeSetting(read[static_cast<size_t>(index)], member);
    }
    std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
    primeSettings = std::move(read);
}

void Plug::savePrimeSettings()
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    JsonPtr stored = preferences.findValue("Primes");
    // A stored value that is not an object is replaced by a fresh one; if creating that fails,
    // nothing is saved.
    if (!cJSON_IsObject(stored.get())) stored.reset(cJSON_CreateObject());
    if (!stored) return;
    // Members are reused in order, so a table edited cell by cell keeps its
    // members where they were; those left over go.
    cJSON* member = stored->child;
    // The settings are copied under the lock, so the JSON is built without holding it.
    const PrimeSettings settings = [this] {
        std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
        return primeSettings;
    }();
    for (size_t k = 0; k < settings.size(); ++k) {
        const PrimeSetting& record = settings[k];
        // Default records get no member, so a member's name is its record's index as decimal text,
        // for example "7" for record 7.
        if (record.isDefault()) continue;
        const std::string name = std::to_string(k);
        if (!member) {
            member = cJSON_CreateObject();
            cJSON_AddItemToObject(stored.get(), name.c_str(), member);
        } else if (!cJSON_IsObject(member)) {
            cJSON* fresh = cJSON_CreateObject();
            cJSON_ReplaceItemViaPointer(stored.get(), member, fresh);
            member = fresh;
        }
        // A reused member may carry another index's name, so its key is freed and rewritten with
        // the cJSON allocator.
        cJSON_free(member->string);
        member->string = static_cast<char*>(cJSON_malloc(name.size() + 1));
        std::copy(name.c_str(), name.c_str() + name.size() + 1, member->string);
        storeOrDrop(member, "minExponent", cJSON_CreateNumber(record.minExponent), record.minExponent == 0);
        storeOrDrop(member, "maxExponent", cJSON_CreateNumber(record.maxExponent), record.maxExponent == 0);
        storeOrDrop(member, "enabled", cJSON_CreateBool(record.enabled), record.enabled);
        member = member->next;
    }
    // Members left after the last non-default record are detached and deleted.
    while (member) {
        cJSON* next = member->next;
        cJSON_Delete(cJSON_DetachItemViaPointer(stored.get(), member));
        member = next;
    }
    // The release hands ownership of the object to setJSON.
    preferences.setJSON("Primes", stored.release());
}

bool Plug::primeSettingsAreDefault()
{
    std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
    // Only the first primeLimit records are checked, with the limit clamped to the table size; a
    // limit of zero or less gives true.
    const size_t n = static_cast<size_t>(std::clamp(primeLimit, 0, static_cast<int>(primeSettings.size())));
    return std::all_of(primeSettings.begin(), primeSettings.begin() + static_cast<long>(n),
                       [](const PrimeSetting& record) { return record.isDefault(); });
}

void Plug::copyMacroPrimesToSetup(int macro, int scale)
{
    // An unknown scale list or a macro index out of range leaves the setup table untouched.
    Macros* list = macroList(scale);
    if (!list || macro < 0 || macro >= list->count()) return;
    PrimeSettings copy = list->macroAt(macro)->primeSettings.get();
    // The copy is padded or cut to the setup table's length before it replaces the table and is
    // saved.
    copy.resize(static_cast<size_t>(kPrimeSettingCount));
    {
        std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
        primeSettings = std::move(copy);
    }
    savePrimeSettings();
}

void Plug::noteNumberText(int key, char* text, size_t size)
{
    if (!text || size == 0) return;
    // The editor says where octaves count from, open or not (it follows the
    // preference on its idle step), so host texts agree with its views.
    const int offset = editorLink ? editorLink->noteNameOctaveOffset.load() : -2;
    std::snprintf(text, size, "%s", rareri::noteNumberText(key, noteNaming(), offset).c_str());
}

}  // namespace rareri
