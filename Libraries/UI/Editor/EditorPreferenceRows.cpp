/*
 * Turns the editor's global-preference schema into rows for the preferences page, and turns row
 * changes back into stored preferences. describe reads an entry's name, control type and data
 * type, and fills a PreferenceRowSpec with the label, kind, range and current stored value.
 * buildRow turns that spec into an nVaneControlText row and sets up its value control.
 * controlChanged maps a control's tag back to an entry, writes the value under the entry's name,
 * and queues it through the editor. All of this reads editor.preferences, and the schema readers
 * answer zero, -1 or nothing while it is null.
 */
#include "Libraries/UI/Editor/EditorPreferenceRows.h"

#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"

#include <algorithm>
#include <cmath>

int EditorPreferenceRows::entryCount() const { return editor.preferences ? editor.preferences->getNumItems() : 0; }

int EditorPreferenceRows::pageOf(int entry) const
{
    return editor.preferences ? editor.preferences->getItemPage(entry) : 0;
}

int EditorPreferenceRows::entryOf(int tag) const
{
    // Preference tags are offset from kFirstPreferenceTag. For example, that tag plus 3 is entry 3
    // when the schema has at least four entries, and -1 otherwise.
    const int entry = tag - VaneEd::kFirstPreferenceTag;
    return entry >= 0 && entry < entryCount() ? entry : -1;
}

std::pair<int, float> EditorPreferenceRows::pageSize(int page) const
{
    const int count = editor.preferences ? editor.preferences->countItemsOnPage(page) : 0;
    // Each row is 22 pixels high, so a page of 5 entries is 110 pixels tall.
    return {count, float(count) * 22.0f};
}

std::optional<PreferenceRowSpec> EditorPreferenceRows::describe(int entry) const
{
    VaneGlobalPreferences* p = editor.preferences;
    if (!p || entry < 0 || entry >= p->getNumItems()) return std::nullopt;
    // A row reads and writes its preference by name: an entry without one
    // has no row (controlChanged ignores it too).
    const auto name = p->getItemName(entry);
    if (!name) return std::nullopt;
    const auto control = p->getItemControlType(entry);
    const int type = p->getItemDataType(entry);
    PreferenceRowSpec spec;
    spec.label = *name;
    if (VaneEd::textIs(control, "textvalue")) {
        spec.kind = p->getItemUnit(entry) ? 1 : 0;
        spec.increment = float(p->getItemIncrement(entry));
        spec.fineIncrement = float(p->getItemFineIncrement(entry));
        spec.dragScale = float(p->getItemDragScale(entry));
        const double minimum = p->getItemMinimum(entry);
        const double maximum = p->getItemMaximum(entry);
        // Integer entries keep plain values. steps counts every integer in the range, so a range
        // of 0 to 10 gives 11 steps.
        if (type == kIntegerEntry) {
            int32_t stored = 0;
            spec.minimum = float(minimum);
            spec.maximum = float(maximum);
            spec.defaultValue = float(p->getItemDefault(entry));
            spec.value = p->getInt(name->c_str(), stored) ? float(stored) : spec.defaultValue;
            spec.steps = int(maximum - minimum) + 1;
            spec.integer = true;
        } else if (type == kDoubleEntry) {
            // Double entries show a normalised value through the entry's law, for both the default
            // and the stored value. No minimum or maximum is set on the spec here.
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
    if (VaneEd::textIs(control, "onofftextbutton")) {
        spec.kind = 2;
        spec.defaultValue = float(p->getItemDefault(entry));
        spec.value = spec.defaultValue;
        // Only a stored "On" switches the row on; any other stored text is off. With no stored
        // text, the default stays.
        if (auto stored = p->getString(name->c_str())) spec.value = VaneEd::textIs(stored, "On") ? 1.0f : 0.0f;
        return spec;
    }
    const bool menu = VaneEd::textIs(control, "menu");
    if (!menu && !VaneEd::textIs(control, "selector")) return std::nullopt;
    const int count = p->getNumItemValues(entry);
    const auto stored = p->getString(name->c_str());
    spec.defaultValue = float(p->getItemDefault(entry));
    spec.value = spec.defaultValue;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const auto text = p->getItemValueText(entry, i).value_or("");
        // The choices are joined in order into one text, separated by the literal backslash-n
        // sequence.
        spec.text += (i ? "\\n" : "") + text;
        // The first choice equal to the stored text gives the value its index. If none matches,
        // the default stays.
        if (stored && !found && *stored == text) {
            spec.value = float(i);
            found = true;
        }
    }
    // Shift binds tighter than or, so a menu's kind is (512 << 8) | 3, which is 131075. A
    // selector's kind is 12.
    spec.kind = menu ? 512 << 8 | 3 : 12;
    spec.steps = count;
    return spec;
}

CView* EditorPreferenceRows::buildRow(int entry, const CRect& rowRect, CControlListener* listener, int tag)
{
    auto spec = describe(entry);
    if (!spec) return nullptr;
    ValueRowSpec row;
    row.colonX = VanePreferences::kColonX;
    row.label = spec->label.c_str();
    row.kind = spec->kind;
    row.text = spec->text.empty() ? nullptr : spec->text.c_str();
    // Only a selector row gets a step count.
    row.steps = spec->kind == 12 ? spec->steps : 0;
    row.fontSize = mediumFontSize;
    auto* view = new nVaneControlText(rowRect, listener, tag, editor.frame, &editor, getTTFont("Montserrat-Bold"), row);
    auto* control = dynamic_cast<CControl*>(view->getValueControl());
    if (!control) return view;
    // Integer entries get their range and snap. Integer and double entries also get a default,
    // drag steps and value. A text field returns here either way, so the generic setting below is
    // never applied to it.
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
    if (auto* menu = dynamic_cast<nOptionMenu*>(control)) {
        menu->setCachedText(true);
        // A choice too long for the row is shortened; its whole text is the
        // row's hover help.
        editor.setTextEntryMode(menu, true, false);
    }
    return view;
}

void EditorPreferenceRows::controlChanged(CControl* control)
{
    VaneGlobalPreferences* p = editor.preferences;
    const int entry = entryOf(control->getTag());
    const float v = control->getValue();
    // Tags outside the preference range, and NaN values, are dropped before anything is written.
    if (entry < 0 || std::isnan(v)) return;
    const auto name = p->getItemName(entry);
    if (!name) return;
    switch (p->getItemDataType(entry)) {
        case kTextEntry: {
            // Only an index of the list chooses a text; any other is ignored.
            const int count = p->getNumItemValues(entry);
            // For example, with 3 choices a value of 2.7 picks choice 2 after the int conversion,
            // while 3.0 is dropped.
            if (!(v >= 0.0f && v < float(count))) return;
            if (auto text = p->getItemValueText(entry, int(v))) p->setString(name->c_str(), text->c_str());
            break;
        }
        case kDoubleEntry:
            p->setDouble(name->c_str(), normalisedToPlain(p->getItemLaw(entry), v, float(p->getItemMinimum(entry)),
                                                          float(p->getItemMaximum(entry))));
            break;
        case kIntegerEntry: {
            const double minimum = p->getItemMinimum(entry);
            // The maximum is raised to the minimum when the schema's bounds are reversed, which
            // keeps std::clamp's precondition. A value of 7.9 truncates to 7, and with a range of
            // 0 to 5 it is stored as 5.
            const double maximum = std::max(minimum, p->getItemMaximum(entry));
            p->setInt(name->c_str(), int32_t(std::clamp(std::trunc(double(v)), minimum, maximum)));
            break;
        }
        default: break;
    }
    // The control's raw value is queued, not the stored one. This happens even for a data type
    // that the switch wrote nowhere.
    editor.queuePreferenceValue(entry, v);
}

void EditorPreferenceRows::sizeQueue()
{
    // The queue is sized only while it is empty, so later calls change nothing.
    if (editor.preferences && pending.empty()) pending.resize(editor.preferences->getNumItems());
}
