/*
 * Keeps the shared values as a cJSON object read from and written back to the domain's "globals"
 * key, and answers schema questions from a separate schema tree. Every value and schema operation
 * takes the recursive mutex; storeMember and saveLocked expect it already held, so setIntValue
 * locks, stores, counts the change and rewrites the whole formatted tree. Plain string keys skip
 * both the tree and the mutex and go straight to the preference store. The preset-folder helpers
 * at the end are built on those string keys.
 */
#include "Libraries/PlugBase/GlobalPreferences.h"

#include <cstring>

#include "Libraries/PlugBase/JsonText.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/PreferenceStore.h"

namespace {
constexpr const char* kGlobalsKey = "globals";
constexpr const char* kUnreadableKey = "globals-unreadable";
}  // namespace

// A null domain becomes the empty name, and the values are loaded at once.
GlobalPreferences::GlobalPreferences(const char* domainName) : domain(domainName ? domainName : "") { load(); }

GlobalPreferences::~GlobalPreferences()
{
    // Either tree may still be null here; cJSON_Delete does nothing for null.
    cJSON_Delete(valueTree);
    cJSON_Delete(schemaTree);
}

void GlobalPreferences::load()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    cJSON_Delete(valueTree);
    valueTree = nullptr;
    // The change is counted even when nothing is read, because the old values are gone either way.
    noteChange();
    std::string text;
    if (!readPreference(domain, kGlobalsKey, text)) return;
    cJSON* tree = cJSON_ParseWithLength(text.data(), text.size());
    // Only an object is kept: a text that parses to a number or an array is treated as unreadable
    // too.
    if (cJSON_IsObject(tree)) {
        valueTree = tree;
        return;
    }
    cJSON_Delete(tree);
    // valueTree stays null after this, so setIntValue and save do nothing until a later load
    // succeeds.
    writePreference(domain, kUnreadableKey, text);
    Alerts::post("KyrrAudio : Preferences",
                 ("The stored preferences of " + domain +
                  " could not be read; the defaults are used.\nThe old text is kept under \"" + kUnreadableKey +
                  "\" in " + preferenceFilePath(domain))
                     .c_str());
}

void GlobalPreferences::save()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    saveLocked();
}

void GlobalPreferences::saveLocked()
{
    // With no value tree nothing is written, so a failed load never overwrites the stored
    // "globals" text.
    if (!valueTree) return;
    std::string text = printJSON(valueTree, true);
    // An empty print means printing failed, and the stored text is then left as it was.
    if (!text.empty()) writePreference(domain, kGlobalsKey, text);
}

void GlobalPreferences::setPreferenceString(const char* key, const char* text)
{
    if (!key || !text) return;
    writePreference(domain, key, text);
    synchronizePreferences(domain);
}

bool GlobalPreferences::getPreferenceString(const char* key, std::string& text)
{
    return key && readPreference(domain, key, text);
}

bool GlobalPreferences::getPreferenceString(const char* key, char* buffer, size_t size)
{
    std::string text;
    if (!getPreferenceString(key, text)) return false;
    if (buffer && size > 0) {
        // Example: a 10-byte text into an 8-byte buffer copies 7 bytes and a NUL; a null or
        // zero-size buffer copies nothing but still answers true.
        size_t length = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    return true;
}

int32_t GlobalPreferences::getIntValue(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!valueTree || !name) return -1;
    // A stored member takes precedence over any schema default.
    if (const cJSON* stored = cJSON_GetObjectItem(valueTree, name)) return stored->valueint;
    if (!schemaTree) return 0;
    const cJSON* entry = schemaEntry(name);
    if (!entry) return -2;
    const cJSON* value = cJSON_GetObjectItem(entry, "value");
    return value ? value->valueint : -3;
}

void GlobalPreferences::setIntValue(const char* name, int32_t value)
{
    if (!name) return;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!valueTree) return;
    // storeMember owns the new number from here: it either links it into the tree or frees it.
    storeMember(name, cJSON_CreateNumber(value));
}

void GlobalPreferences::storeMember(const char* name, cJSON* item)
{
    if (!valueTree || !item) {
        cJSON_Delete(item);
        return;
    }
    // Replacing an existing member keeps one member per name instead of adding a second member
    // with the same key.
    if (cJSON_GetObjectItem(valueTree, name))
        cJSON_ReplaceItemInObject(valueTree, name, item);
    else
        cJSON_AddItemToObject(valueTree, name, item);
    noteChange();
    // Every store rewrites the whole tree, so n stores mean n writes.
    saveLocked();
}

int GlobalPreferences::getNumItems()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return schemaTree ? cJSON_GetArraySize(schemaTree) : 0;
}

std::optional<std::string> GlobalPreferences::getItemName(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* entry = schemaEntry(index);
    if (!entry || !entry->string) return std::nullopt;
    return std::string(entry->string);
}

int GlobalPreferences::getItemPage(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // A bad index gives a null entry, and looking up "page" in null answers null, so the page
    // reads as 0.
    const cJSON* page = cJSON_GetObjectItem(schemaEntry(index), "page");
    return page ? page->valueint : 0;
}

int GlobalPreferences::getNumItemValues(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* values = cJSON_GetObjectItem(schemaEntry(index), "values");
    return cJSON_IsArray(values) ? cJSON_GetArraySize(values) : 0;
}

std::optional<std::string> GlobalPreferences::getItemValueText(int index, int valueIndex)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* values = cJSON_GetObjectItem(schemaEntry(index), "values");
    // A value index past the end, or an entry that is not a string, gives no text.
    const cJSON* text = cJSON_IsArray(values) ? cJSON_GetArrayItem(values, valueIndex) : nullptr;
    if (!cJSON_IsString(text) || !text->valuestring) return std::nullopt;
    return std::string(text->valuestring);
}

const cJSON* GlobalPreferences::schemaEntry(int index) const
{
    // Negative indexes are refused here; cJSON_GetArrayItem answers null for an index past the
    // end.
    if (!schemaTree || index < 0) return nullptr;
    return cJSON_GetArrayItem(schemaTree, index);
}

const cJSON* GlobalPreferences::schemaEntry(const char* name) const
{
    return schemaTree && name ? cJSON_GetObjectItem(schemaTree, name) : nullptr;
}

int GlobalPreferences::dataType(const cJSON* entry)
{
    const cJSON* type = cJSON_GetObjectItem(entry, "datatype");
    return type ? type->valueint : -1;
}

namespace {

constexpr const char* kPresetFolderKey = "PresetFolder";
constexpr const char* kPresetFolderChosenKey = "PresetFolderChosen";

// Two spellings of one folder, with or without a final '/', compare equal.
bool sameFolder(std::string a, std::string b)
{
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    // Example: "/a/b/" and "/a/b" both become "/a/b", while "/" keeps its single slash.
    return a == b;
}

}  // namespace

std::string settlePresetFolder(GlobalPreferences& preferences, const std::string& user, const std::string& machine)
{
    std::string folder, chosen;
    preferences.getPreferenceString(kPresetFolderKey, folder);
    // Only the exact text "1" counts as a recorded choice.
    const bool userChose = preferences.getPreferenceString(kPresetFolderChosenKey, chosen) && chosen == "1";
    // Example: a stored folder equal to the machine's, with no recorded choice, falls through and
    // is replaced; the same folder with the choice recorded is returned.
    if (!folder.empty() && !(sameFolder(folder, machine) && !userChose)) return folder;
    // The replacement is written without the choice flag, so it stays marked as not chosen.
    folder = user.empty() ? machine : user;
    preferences.setPreferenceString(kPresetFolderKey, folder.c_str());
    return folder;
}

void choosePresetFolder(GlobalPreferences& preferences, const std::string& folder)
{
    preferences.setPreferenceString(kPresetFolderKey, folder.c_str());
    // The two keys are written, and synchronized, one after the other.
    preferences.setPreferenceString(kPresetFolderChosenKey, "1");
}
