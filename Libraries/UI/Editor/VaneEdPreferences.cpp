// VaneEd: the entry points of the global-preference page, which its
// EditorPreferenceRows part carries out, and the values and texts of
// preference tags.

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Platform/os/Alerts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

// These forward to the preference rows part. An entry is a row's index in the preferences, and a
// negative entry for a tag makes the methods below fall back to the plug-in or the base editor.
int VaneEd::preferenceEntryCount() { return preferenceRows.entryCount(); }

int VaneEd::preferencePageOf(int entry) { return preferenceRows.pageOf(entry); }

int VaneEd::preferenceEntryOf(int tag) { return preferenceRows.entryOf(tag); }

std::pair<int, float> VaneEd::preferencesPageSize(int page) { return preferenceRows.pageSize(page); }

std::optional<PreferenceRowSpec> VaneEd::describePreferenceRow(int entry) { return preferenceRows.describe(entry); }

// The container and the last argument are ignored; the row is built from the entry, rectangle,
// listener and tag alone.
CView* VaneEd::buildPreferencesPage(int entry, const CRect& rowRect, CControlListener* listener, int tag,
                                    CViewContainer*, int)
{
    return preferenceRows.buildRow(entry, rowRect, listener, tag);
}

void VaneEd::preferenceControlChanged(CControl* control) { preferenceRows.controlChanged(control); }

// A null menu is ignored.
void VaneEd::setTextEntryMode(nOptionMenu* menu, bool on, bool useEditorText)
{
    if (menu) menu->setTextEntryMode(on, useEditorText);
}

void VaneEd::queuePreferenceValue(int entry, float value) { preferenceRows.queue(entry, value); }

// Gives a preference row's control value: a text row gives its stored text's index among the row's
// choices, a double row gives its stored value mapped by the row's law between its minimum and
// maximum, and an integer row gives its stored value as is.
float VaneEd::getTagValue(int tag)
{
    using enum EditorPreferenceRows::DataType;
    const int entry = preferenceEntryOf(tag);
    if (entry < 0) return VGEditor::getTagValue(tag);
    const auto name = preferences->getItemName(entry).value_or("");
    switch (preferences->getItemDataType(entry)) {
        case kTextEntry: {
            const auto stored = preferences->getString(name.c_str());
            // Compares the stored text with each choice in order. With no stored text, or no
            // matching choice, the first choice (0) is shown.
            for (int i = 0; stored && i < preferences->getNumItemValues(entry); ++i)
                if (preferences->getItemValueText(entry, i) == stored) return float(i);
            return 0.0f;
        }
        case kDoubleEntry: {
            // Stays 0 when nothing is stored, since the result of getDouble is not checked here.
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

// Writes a tag's shown text into text, which is taken to hold 256 bytes. A tag that is not a
// preference row goes to the plug-in, or to the base editor when there is no plug-in.
void VaneEd::getDisplayText(int tag, char* text, int flag, int precision)
{
    using enum EditorPreferenceRows::DataType;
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
            // A negative precision uses the row's own precision. For example, precision -1 with a
            // row precision of 2, a stored 3.5 and the unit "ms" gives "3.50 ms"; a missing stored
            // value shows "-".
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
        // Other row types leave text unchanged.
        default: break;
    }
}

void VaneEd::setParameterFromText(int tag, const char* text, bool /*alternate*/)
{
    if (!text) return;
    // Text that is no number ("nan", letters) changes nothing and says so; a
    // number too large is held at the row's end.
    const std::optional<double> typed = parseTypedNumber(text);
    if (!typed) {
        // Empty text changes nothing and posts no alert; any other unreadable text posts an alert
        // under the product name.
        if (text[0] != '\0') Alerts::post(productName().c_str(), notAValueText(text).c_str());
        return;
    }
    const double number = *typed;
    using enum EditorPreferenceRows::DataType;
    const int entry = preferenceEntryOf(tag);
    if (entry < 0) {
        // For a parameter tag, the typed plain value is converted to normalised form and
        // automated. With no plug-in, nothing happens.
        if (plug) automate(tag, plug->toNormalised(tag, float(number)));
        return;
    }
    const auto name = preferences->getItemName(entry).value_or("");
    const double minimum = preferences->getItemMinimum(entry);
    // The maximum is raised to the minimum when it is smaller, so std::clamp never gets an
    // inverted range.
    const double maximum = std::max(minimum, preferences->getItemMaximum(entry));
    // For example, with a range of 0..10, a typed 25 is stored as 10.
    const double clamped = std::clamp(number, minimum, maximum);
    switch (preferences->getItemDataType(entry)) {
        case kDoubleEntry:
            // The value is stored first, then queued for the row's control in normalised form; the
            // idle tick drains the queue into the control.
            preferences->setDouble(name.c_str(), clamped);
            queuePreferenceValue(entry, plainToNormalised(preferences->getItemLaw(entry), float(clamped),
                                                          float(minimum), float(maximum)));
            break;
        case kIntegerEntry:
            // Integer rows truncate toward zero, so 3.7 becomes 3. The control gets the integer
            // itself, matching what getTagValue returns for such rows.
            preferences->setInt(name.c_str(), int32_t(clamped));
            queuePreferenceValue(entry, float(int32_t(clamped)));
            break;
        // Text rows are not set from typed numbers.
        default: break;
    }
}
