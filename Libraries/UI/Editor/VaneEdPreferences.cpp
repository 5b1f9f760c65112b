// VaneEd: the rows of the global-preference page, the write-back of their
// changes, and the values and texts of preference tags.

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Preferences/VanePreferences.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

enum PreferenceType { kIntegerEntry = 0, kDoubleEntry = 1, kTextEntry = 2 };

}  // namespace

int VaneEd::preferenceEntryCount() { return preferences ? preferences->getNumItems() : 0; }

int VaneEd::preferencePageOf(int entry) { return preferences ? preferences->getItemPage(entry) : 0; }

int VaneEd::preferenceEntryOf(int tag)
{
    const int entry = tag - kFirstPreferenceTag;
    return entry >= 0 && entry < preferenceEntryCount() ? entry : -1;
}

std::pair<int, float> VaneEd::preferencesPageSize(int page)
{
    const int count = preferences ? preferences->countItemsOnPage(page) : 0;
    return {count, float(count) * 22.0f};
}

std::optional<PreferenceRowSpec> VaneEd::describePreferenceRow(int entry)
{
    VaneGlobalPreferences* p = preferences;
    if (!p || entry < 0 || entry >= p->getNumItems()) return std::nullopt;
    const auto name = p->getItemName(entry);
    const auto control = p->getItemControlType(entry);
    const int type = p->getItemDataType(entry);
    PreferenceRowSpec spec;
    spec.label = name.value_or("");
    if (textIs(control, "textvalue")) {
        spec.kind = p->getItemUnit(entry) ? 1 : 0;
        spec.increment = float(p->getItemIncrement(entry));
        spec.fineIncrement = float(p->getItemFineIncrement(entry));
        spec.dragScale = float(p->getItemDragScale(entry));
        const double minimum = p->getItemMinimum(entry);
        const double maximum = p->getItemMaximum(entry);
        if (type == kIntegerEntry) {
            int32_t stored = 0;
            spec.minimum = float(minimum);
            spec.maximum = float(maximum);
            spec.defaultValue = float(p->getItemDefault(entry));
            spec.value = p->getInt(name->c_str(), stored) ? float(stored) : spec.defaultValue;
            spec.steps = int(maximum - minimum) + 1;
            spec.integer = true;
        } else if (type == kDoubleEntry) {
            const int law = p->getItemLaw(entry);
            double stored = 0;
            spec.defaultValue = plainToNormalised(law, float(p->getItemDefault(entry)), float(minimum), float(maximum));
            spec.value = p->getDouble(name->c_str(), stored)
                             ? plainToNormalised(law, float(stored), float(minimum), float(maximum))
                             : spec.defaultValue;
            spec.continuous = true;
        }
        return spec;
    }
    if (textIs(control, "onofftextbutton")) {
        spec.kind = 2;
        spec.defaultValue = float(p->getItemDefault(entry));
        spec.value = spec.defaultValue;
        if (auto stored = p->getString(name->c_str())) spec.value = textIs(stored, "On") ? 1.0f : 0.0f;
        return spec;
    }
    const bool menu = textIs(control, "menu");
    if (!menu && !textIs(control, "selector")) return std::nullopt;
    const int count = p->getNumItemValues(entry);
    const auto stored = p->getString(name->c_str());
    spec.defaultValue = float(p->getItemDefault(entry));
    spec.value = spec.defaultValue;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const auto text = p->getItemValueText(entry, i).value_or("");
        spec.text += (i ? "\\n" : "") + text;
        if (stored && !found && *stored == text) {
            spec.value = float(i);
            found = true;
        }
    }
    spec.kind = menu ? 512 * 65536 + 3 : 12;
    spec.steps = count;
    return spec;
}

CView* VaneEd::buildPreferencesPage(int entry, const CRect& rowRect, CControlListener* listener, int tag,
                                    CViewContainer*, int)
{
    auto spec = describePreferenceRow(entry);
    if (!spec) return nullptr;
    ValueRowSpec row;
    row.colonX = VanePreferences::kColonX;
    row.label = spec->label.c_str();
    row.kind = spec->kind;
    row.text = spec->text.empty() ? nullptr : spec->text.c_str();
    row.steps = spec->kind == 12 ? spec->steps : 0;
    row.fontSize = mediumFontSize;
    auto* view = new nVaneControlText(rowRect, listener, tag, frame, this, getTTFont("Montserrat-Bold"), row);
    auto* control = dynamic_cast<CControl*>(view->getValueControl());
    if (!control) return view;
    if (auto* field = dynamic_cast<CTTText*>(control)) {
        if (spec->integer) {
            field->setMin(spec->minimum);
            field->setMax(spec->maximum);
            field->setSnap(1.0f, spec->steps, spec->dragScale);
        }
        if (spec->integer || spec->continuous) {
            field->setDefaultValue(spec->defaultValue);
            field->setDragSteps(spec->increment, spec->fineIncrement);
            field->setValue(spec->value);
        }
        return view;
    }
    control->setValue(spec->value);
    control->setOldValue(spec->value);
    control->setDefaultValue(spec->defaultValue);
    if (auto* menu = dynamic_cast<nOptionMenu*>(control)) menu->setCachedText(true);
    return view;
}

void VaneEd::preferenceControlChanged(CControl* control)
{
    const int entry = preferenceEntryOf(control->getTag());
    const float v = control->getValue();
    if (entry < 0 || std::isnan(v)) return;
    const auto name = preferences->getItemName(entry);
    if (!name) return;
    switch (preferences->getItemDataType(entry)) {
        case kTextEntry: {
            // Only an index of the list chooses a text; any other is ignored.
            const int count = preferences->getNumItemValues(entry);
            if (!(v >= 0.0f && v < float(count))) return;
            if (auto text = preferences->getItemValueText(entry, int(v)))
                preferences->setString(name->c_str(), text->c_str());
            break;
        }
        case kDoubleEntry:
            preferences->setDouble(name->c_str(), normalisedToPlain(preferences->getItemLaw(entry), v,
                                                                    float(preferences->getItemMinimum(entry)),
                                                                    float(preferences->getItemMaximum(entry))));
            break;
        case kIntegerEntry: {
            const double minimum = preferences->getItemMinimum(entry);
            const double maximum = std::max(minimum, preferences->getItemMaximum(entry));
            preferences->setInt(name->c_str(), int32_t(std::clamp(std::trunc(double(v)), minimum, maximum)));
            break;
        }
        default: break;
    }
    queuePreferenceValue(entry, v);
}

void VaneEd::queuePreferenceValue(int entry, float value) { pendingPreferenceValues.record(entry, value); }

float VaneEd::getTagValue(int tag)
{
    const int entry = preferenceEntryOf(tag);
    if (entry < 0) return VGEditor::getTagValue(tag);
    const auto name = preferences->getItemName(entry).value_or("");
    switch (preferences->getItemDataType(entry)) {
        case kTextEntry: {
            const auto stored = preferences->getString(name.c_str());
            for (int i = 0; stored && i < preferences->getNumItemValues(entry); ++i)
                if (preferences->getItemValueText(entry, i) == stored) return float(i);
            return 0.0f;
        }
        case kDoubleEntry: {
            double stored = 0;
            preferences->getDouble(name.c_str(), stored);
            return plainToNormalised(preferences->getItemLaw(entry), float(stored),
                                     float(preferences->getItemMinimum(entry)),
                                     float(preferences->getItemMaximum(entry)));
        }
        case kIntegerEntry: {
            int32_t stored = 0;
            preferences->getInt(name.c_str(), stored);
            return float(stored);
        }
        default: return VGEditor::getTagValue(tag);
    }
}

void VaneEd::getDisplayText(int tag, char* text, int flag, int precision)
{
    const int entry = preferenceEntryOf(tag);
    if (entry < 0) {
        if (plug)
            plug->getDisplayText(tag, text, flag != 0, precision);
        else
            VGEditor::getDisplayText(tag, text, flag, precision);
        return;
    }
    const auto name = preferences->getItemName(entry).value_or("");
    const auto unit = preferences->getItemUnit(entry);
    constexpr size_t kSize = 256;
    switch (preferences->getItemDataType(entry)) {
        case kTextEntry: {
            const auto stored = preferences->getString(name.c_str());
            std::snprintf(text, kSize, "%s", stored ? stored->c_str() : "-");
            break;
        }
        case kDoubleEntry: {
            double stored = 0;
            const int digits = precision < 0 ? preferences->getItemPrecision(entry) : precision;
            if (!preferences->getDouble(name.c_str(), stored))
                std::snprintf(text, kSize, "-");
            else if (unit)
                std::snprintf(text, kSize, "%.*f %s", digits, stored, unit->c_str());
            else
                std::snprintf(text, kSize, "%.*f", digits, stored);
            break;
        }
        case kIntegerEntry: {
            int32_t stored = 0;
            if (!preferences->getInt(name.c_str(), stored))
                std::snprintf(text, kSize, "-");
            else if (unit)
                std::snprintf(text, kSize, "%d %s", stored, unit->c_str());
            else
                std::snprintf(text, kSize, "%d", stored);
            break;
        }
        default: break;
    }
}

void VaneEd::setParameterFromText(int tag, const char* text, bool /*alternate*/)
{
    if (!text) return;
    const double number = parseNumber(text);
    // Text that is no number changes nothing.
    if (std::isnan(number)) return;
    const int entry = preferenceEntryOf(tag);
    if (entry < 0) {
        if (plug) automate(tag, plug->toNormalised(tag, float(number)));
        return;
    }
    const auto name = preferences->getItemName(entry).value_or("");
    const double minimum = preferences->getItemMinimum(entry);
    const double maximum = std::max(minimum, preferences->getItemMaximum(entry));
    const double clamped = std::clamp(number, minimum, maximum);
    switch (preferences->getItemDataType(entry)) {
        case kDoubleEntry:
            preferences->setDouble(name.c_str(), clamped);
            queuePreferenceValue(entry, plainToNormalised(preferences->getItemLaw(entry), float(clamped),
                                                          float(minimum), float(maximum)));
            break;
        case kIntegerEntry:
            preferences->setInt(name.c_str(), int32_t(clamped));
            queuePreferenceValue(entry, float(int32_t(clamped)));
            break;
        default: break;
    }
}
