/*
 * Keeps global preferences in two cJSON trees. A schema object, keyed by name, describes each item
 * (datatype, default "value", "values", "page" and display keys), and a value tree holds the
 * stored values. loadSchema must run first; loadBundleSchema feeds it the bundle resource
 * "defaults" of type "json". Until the value tree exists, lookups find nothing and setDouble and
 * setString do nothing. Reads take a stored value and fall back to the schema's default. Every
 * public method holds the recursive mutex, the helpers findValueLocked and numberOfTypedEntry
 * expect it to be held, and the recursion lets the methods call each other under it.
 */
#include "Libraries/PlugBase/VaneGlobalPreferences.h"

#include "Platform/os/BundleResources.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// These are the numbers compared with what dataType answers for a schema entry.
enum DataType { kInteger = 0, kDouble = 1, kTextChoice = 2, kJSONValue = 3 };

// The types for which "law", "inc", "incfine", "dragscale" and "unit" are read; text choices are
// not among them.
bool isNumericType(int type) { return type == kInteger || type == kDouble || type == kJSONValue; }

// Only a string item gives text; a missing item, a number or a null string gives nothing.
std::optional<std::string> textOf(const cJSON* item)
{
    if (!cJSON_IsString(item) || !item->valuestring) return std::nullopt;
    return std::string(item->valuestring);
}

}  // namespace

VaneGlobalPreferences::VaneGlobalPreferences(const char* domainName, int64_t tag)
    : GlobalPreferences(domainName), firstTag(tag)
{}

void VaneGlobalPreferences::loadSchema(const char* schemaText)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    noteChange();
    // A schema is taken only once, so later calls keep the first one. Text that does not parse to
    // a JSON object is freed and ignored.
    if (schemaText && !schemaTree) {
        cJSON* schema = cJSON_Parse(schemaText);
        if (cJSON_IsObject(schema))
            schemaTree = schema;
        else
            cJSON_Delete(schema);
    }
    // When values were already stored, the defaults are not copied again and nothing is saved;
    // with no schema, the loop runs no times and the value tree stays empty.
    if (valueTree) return;  // stored values stay; the schema answers what they lack
    valueTree = cJSON_CreateObject();
    if (!valueTree) return;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, schemaTree)
    {
        const cJSON* value = cJSON_GetObjectItem(entry, "value");
        // Entries lacking a default, a datatype or a name are left out of the value tree.
        if (!value || !cJSON_GetObjectItem(entry, "datatype") || !entry->string) continue;
        cJSON* item = nullptr;
        switch (dataType(entry)) {
            // An integer default takes cJSON's valueint, so 2.7 is stored as 2; a text-choice
            // default that is not a string is stored as empty text.
            case kInteger: item = cJSON_CreateNumber(value->valueint); break;
            case kDouble: item = cJSON_CreateNumber(value->valuedouble); break;
            case kTextChoice: item = cJSON_CreateString(cJSON_IsString(value) ? value->valuestring : ""); break;
            case kJSONValue: item = cJSON_Duplicate(value, true); break;
            default: break;
        }
        if (item) cJSON_AddItemToObject(valueTree, entry->string, item);
    }
    saveLocked();
}

const cJSON* VaneGlobalPreferences::findValueLocked(const char* name) const
{
    // Without a value tree nothing is found, not even a schema default.
    if (!name || !valueTree) return nullptr;
    if (const cJSON* stored = cJSON_GetObjectItem(valueTree, name)) return stored;
    return cJSON_GetObjectItem(schemaEntry(name), "value");
}

JsonPtr VaneGlobalPreferences::findValue(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* item = findValueLocked(name);
    // The copy is deep, so the caller owns it and can use it after the lock is released.
    return JsonPtr(item ? cJSON_Duplicate(item, true) : nullptr);
}

bool VaneGlobalPreferences::getInt(const char* name, int32_t& out)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* item = findValueLocked(name);
    // out keeps its old value when nothing is found.
    if (item) out = item->valueint;
    return item != nullptr;
}

bool VaneGlobalPreferences::getDouble(const char* name, double& out)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* item = findValueLocked(name);
    if (item) out = item->valuedouble;
    return item != nullptr;
}

std::optional<std::string> VaneGlobalPreferences::getString(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return textOf(findValueLocked(name));
}

void VaneGlobalPreferences::setInt(const char* name, int32_t value) { setIntValue(name, value); }

void VaneGlobalPreferences::setDouble(const char* name, double value)
{
    if (!name) return;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Until loadSchema has made the value tree, the call does nothing.
    if (valueTree) storeMember(name, cJSON_CreateNumber(value));
}

void VaneGlobalPreferences::setString(const char* name, const char* text)
{
    if (!name || !text) return;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (valueTree) storeMember(name, cJSON_CreateString(text));
}

void VaneGlobalPreferences::setJSON(const char* name, cJSON* item)
{
    // item passes to this object: it is deleted here when there is no name and handed to
    // storeMember otherwise, so the caller must not free it.
    if (!name || !item) {
        cJSON_Delete(item);
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(mutex);
    storeMember(name, item);
}

int VaneGlobalPreferences::countItemsOnPage(int page)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    int count = 0;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, schemaTree)
    {
        const cJSON* entryPage = cJSON_GetObjectItem(entry, "page");
        // Entries without "page" are never counted.
        if (entryPage && entryPage->valueint == page) ++count;
    }
    return count;
}

int VaneGlobalPreferences::getItemDataType(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return dataType(schemaEntry(index));
}

int VaneGlobalPreferences::getNumItemValues(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Only text choices have a list of values to offer, and the base class answers for them.
    return dataType(schemaEntry(index)) == kTextChoice ? GlobalPreferences::getNumItemValues(index) : 0;
}

std::optional<std::string> VaneGlobalPreferences::getItemValueText(int index, int valueIndex)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (dataType(schemaEntry(index)) != kTextChoice) return std::nullopt;
    return GlobalPreferences::getItemValueText(index, valueIndex);
}

double VaneGlobalPreferences::getItemDefault(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* entry = schemaEntry(index);
    const cJSON* value = cJSON_GetObjectItem(entry, "value");
    if (!value) return 0;
    switch (dataType(entry)) {
        case kDouble: return value->valuedouble;
        case kInteger: return value->valueint;
        // The default of a text choice is its position in "values": with ["Low", "Mid", "High"]
        // and "Mid" it is 1. A default not in the list gives 0.
        case kTextChoice: {
            const cJSON* values = cJSON_GetObjectItem(entry, "values");
            if (!cJSON_IsString(value) || !cJSON_IsArray(values)) return 0;
            int position = 0;
            const cJSON* text = nullptr;
            cJSON_ArrayForEach(text, values)
            {
                if (cJSON_IsString(text) && std::strcmp(text->valuestring, value->valuestring) == 0) return position;
                ++position;
            }
            return 0;
        }
        default: return 0;
    }
}

std::optional<std::string> VaneGlobalPreferences::getItemControlType(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return textOf(cJSON_GetObjectItem(schemaEntry(index), "controltype"));
}

double VaneGlobalPreferences::getItemMinimum(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* entry = schemaEntry(index);
    const cJSON* values = cJSON_GetObjectItem(entry, "values");
    const cJSON* first = cJSON_IsArray(values) ? values->child : nullptr;
    if (!first) return 0;
    int type = dataType(entry);
    // For numbers, the first of "values" is the minimum; text choices start at 0.
    if (type == kDouble) return first->valuedouble;
    if (type == kInteger) return first->valueint;
    return 0;
}

double VaneGlobalPreferences::getItemMaximum(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* entry = schemaEntry(index);
    const cJSON* values = cJSON_GetObjectItem(entry, "values");
    int count = cJSON_IsArray(values) ? cJSON_GetArraySize(values) : 0;
    if (count == 0) return 0;
    const cJSON* last = cJSON_GetArrayItem(values, count - 1);
    switch (dataType(entry)) {
        case kDouble: return last->valuedouble;
        case kInteger: return last->valueint;
        // A text choice's maximum is its last index: three choices give 2.
        case kTextChoice: return count - 1;
        default: return 0;
    }
}

std::optional<double> VaneGlobalPreferences::numberOfTypedEntry(int index, const char* key)
{
    const cJSON* entry = schemaEntry(index);
    // Only integer, double and JSON-value entries are asked, and the key must hold a JSON number;
    // otherwise the caller's default applies.
    if (!isNumericType(dataType(entry))) return std::nullopt;
    const cJSON* item = cJSON_GetObjectItem(entry, key);
    if (!cJSON_IsNumber(item)) return std::nullopt;
    return item->valuedouble;
}

std::optional<int> VaneGlobalPreferences::intOfTypedEntry(int index, const char* key)
{
    const std::optional<double> number = numberOfTypedEntry(index, key);
    // The range test also refuses NaN. Inside the range the number truncates towards zero, so 2.9
    // gives 2.
    if (!number || !(*number >= double(INT_MIN) && *number <= double(INT_MAX))) return std::nullopt;
    return static_cast<int>(*number);
}

int VaneGlobalPreferences::getItemLaw(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (auto law = intOfTypedEntry(index, "law")) return *law;
    // Without a usable "law", doubles get 0, and every other type, unknown entries included, gets
    // 4.
    return dataType(schemaEntry(index)) == kDouble ? 0 : 4;
}

double VaneGlobalPreferences::getItemIncrement(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return numberOfTypedEntry(index, "inc").value_or(1.0);
}

double VaneGlobalPreferences::getItemFineIncrement(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Text choices step by one whole choice; numeric entries default to 0.1.
    if (dataType(schemaEntry(index)) == kTextChoice) return 1.0;
    return numberOfTypedEntry(index, "incfine").value_or(0.1);
}

double VaneGlobalPreferences::getItemDragScale(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return numberOfTypedEntry(index, "dragscale").value_or(1.0);
}

int VaneGlobalPreferences::getItemPrecision(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    int type = dataType(schemaEntry(index));
    if (type != kDouble && type != kJSONValue) return 0;
    if (auto precision = intOfTypedEntry(index, "precision")) return *precision;
    // Without "precision", doubles show 1 decimal and JSON values 0; integers and text choices
    // always show 0.
    return type == kDouble ? 1 : 0;
}

std::optional<std::string> VaneGlobalPreferences::getItemUnit(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const cJSON* entry = schemaEntry(index);
    if (!isNumericType(dataType(entry))) return std::nullopt;
    return textOf(cJSON_GetObjectItem(entry, "unit"));
}

std::optional<std::string> VaneGlobalPreferences::getItemTooltip(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return textOf(cJSON_GetObjectItem(schemaEntry(index), "tooltip"));
}

void VaneGlobalPreferences::loadBundleSchema()
{
    char* schema = nullptr;
    long size = 0;
    // loadSchema parses the text into its own tree, so the buffer can be freed right after. A
    // failed read leaves no schema and no value tree.
    if (readBundleResource("defaults", "json", &schema, &size)) loadSchema(schema);
    std::free(schema);
}
