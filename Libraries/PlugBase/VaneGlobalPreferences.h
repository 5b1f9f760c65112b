#pragma once
// Global preferences with a typed schema (the product's bundle resource
// "defaults" of type "json"): every preference is read by name with its
// schema default as fallback, and the editor builds its preference pages from
// the schema entries (entry i is edited by the control tagged firstTag + i).
//
// Schema entry keys: "datatype" (0 integer, 1 double, 2 text from "values",
// 3 any JSON value), "value" (the default), "values", "page",
// "controltype", "law", "inc", "incfine", "dragscale", "precision", "unit",
// "tooltip".

#include "Libraries/PlugBase/GlobalPreferences.h"

class VaneGlobalPreferences : public GlobalPreferences {
public:
    VaneGlobalPreferences(const char* domain, int64_t firstTag);

    const int64_t firstTag;

    // Takes the schema (once); without stored values, stores every default in
    // schema order.
    void loadSchema(const char* schemaText);
    // Takes the schema from the bundle resource "defaults" of type "json"
    // (none when the bundle has none); the stored values were read when the
    // preferences were made.
    void loadBundleSchema();

    // A copy of the stored value, else of the schema default; null when neither.
    JsonPtr findValue(const char* name);
    bool getInt(const char* name, int32_t& out);
    bool getDouble(const char* name, double& out);
    std::optional<std::string> getString(const char* name);

    // Each setter stores at once; nothing for a null name or without values.
    void setInt(const char* name, int32_t value);
    void setDouble(const char* name, double value);
    void setString(const char* name, const char* text);
    // Takes ownership of the item (freed when nothing is stored).
    void setJSON(const char* name, cJSON* item);

    int countItemsOnPage(int page);
    int getItemDataType(int index);
    int getNumItemValues(int index) override;
    std::optional<std::string> getItemValueText(int index, int valueIndex) override;
    double getItemDefault(int index);
    std::optional<std::string> getItemControlType(int index);
    double getItemMinimum(int index);
    double getItemMaximum(int index);
    int getItemLaw(int index);
    double getItemIncrement(int index);
    double getItemFineIncrement(int index);
    double getItemDragScale(int index);
    int getItemPrecision(int index);
    std::optional<std::string> getItemUnit(int index);
    std::optional<std::string> getItemTooltip(int index);

private:
    // The value item itself (not a copy); the caller holds the mutex.
    const cJSON* findValueLocked(const char* name) const;
    // The entry's number under key when its datatype is 0, 1 or 3.
    std::optional<double> numberOfTypedEntry(int index, const char* key);
    // The same as a whole number; none outside the range of int (a damaged
    // schema), so that the caller's default holds.
    std::optional<int> intOfTypedEntry(int index, const char* key);
};
