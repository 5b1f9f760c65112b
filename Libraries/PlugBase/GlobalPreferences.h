#pragma once
// Settings shared by every instance of a product on the machine: one JSON
// object stored as a single text under the preference key "globals" of the
// product's preference domain, plus an optional schema that describes each
// preference (data type, default, allowed values, editor presentation).
//
// The edit worker and the main thread share one instance, so every
// operation takes the instance's mutex, and JSON items and texts are handed
// out as copies that stay valid whatever the other thread changes.

#include <atomic>
#include <cJSON.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct JsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

class GlobalPreferences {
public:
    explicit GlobalPreferences(const char* domain);
    virtual ~GlobalPreferences();
    GlobalPreferences(const GlobalPreferences&) = delete;
    GlobalPreferences& operator=(const GlobalPreferences&) = delete;

    // Reads the stored "globals" anew (at its full length). A stored text that
    // does not parse leaves no values; it is kept under "globals-unreadable"
    // and an alert says so, because the next schema load writes defaults.
    void load();
    // Stores the values, formatted, under "globals" (nothing without values).
    void save();

    // Other keys of the domain, read and written as plain texts.
    void setPreferenceString(const char* key, const char* text);
    // False when the key has no value; else copies at most size - 1 bytes and
    // a terminating NUL into the buffer.
    bool getPreferenceString(const char* key, char* buffer, size_t size);
    bool getPreferenceString(const char* key, std::string& text);

    // -1 without values; the stored integer; else 0 without a schema, -2 when
    // the schema lacks the name, -3 when its entry has no "value", else that
    // default as an integer.
    int32_t getIntValue(const char* name);
    // Sets (or adds) the number and saves; nothing without values.
    void setIntValue(const char* name, int32_t value);

    // Counts every change of the values (a store, a load, the schema's
    // defaults): a reader that polls compares it with the count it last saw
    // instead of looking values up.
    uint64_t changeCount() const { return changes.load(std::memory_order_acquire); }

    // The schema, entry by entry in its order.
    int getNumItems();
    std::optional<std::string> getItemName(int index);
    int getItemPage(int index);
    virtual int getNumItemValues(int index);
    virtual std::optional<std::string> getItemValueText(int index, int valueIndex);

protected:
    // Callers of these hold the mutex.
    const cJSON* schemaEntry(int index) const;
    const cJSON* schemaEntry(const char* name) const;
    // "datatype" of the entry, -1 when missing.
    static int dataType(const cJSON* entry);
    // Puts item under name in the values (replacing a member of that name) and
    // saves; nothing (the item is freed) without values.
    void storeMember(const char* name, cJSON* item);
    void saveLocked();

    void noteChange() { changes.fetch_add(1, std::memory_order_release); }

    std::recursive_mutex mutex;
    std::atomic<uint64_t> changes{0};
    std::string domain;
    cJSON* valueTree = nullptr;
    cJSON* schemaTree = nullptr;
};

// The preset folder, the domain key "PresetFolder": the folder the preset
// menu lists first and the preset dialogs start in. Unset, or holding the
// machine's folder that the user never chose (a value kept from before the
// choice was recorded), it becomes the user's own folder (the machine's when
// the user's is unknown). Answers the folder.
std::string settlePresetFolder(GlobalPreferences& preferences, const std::string& user, const std::string& machine);
// The folder the user chose in the preset menu, kept as chosen.
void choosePresetFolder(GlobalPreferences& preferences, const std::string& folder);
