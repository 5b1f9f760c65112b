// The client editor's value handling: linked bend ranges, the Retuning
// Method menu with its non-selectable entry, snapping, the port and panic
// menus, typed entry, and the display of parameter changes.
#include "client/editor/PlugEd.h"

#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "Libraries/PlugBase/Utilities.h"
#include "client/editor/BendRangeSnap.h"
#include "client/editor/TypedEntry.h"
#include "client/engine/Plug.h"

#include <cstdio>

namespace midiclient {

int PlugEd::methodOfMenuIndex(int index)
{
    if (index == kBlankMethodEntry) return -1;
    return index > kBlankMethodEntry ? index - 1 : index;
}

int PlugEd::menuIndexOfMethod(int method) { return method > kMethodVstDetune ? method + 1 : method; }

int PlugEd::currentMethod() { return client ? int(client->getPlain(kRetuningMethod) + 0.5f) : 0; }

void PlugEd::setPlain(int tag, double plain)
{
    if (client) automate(tag, client->toNormalised(tag, float(plain)));
}

int PlugEd::linkedPartner(int tag) const
{
    switch (tag) {
        case kPBUpRange: return pnInLink ? kPBDownRange : -1;
        case kPBDownRange: return pnInLink ? kPBUpRange : -1;
        case kInstPBUpRange: return pnOutLink ? kInstPBDownRange : -1;
        case kInstPBDownRange: return pnOutLink ? kInstPBUpRange : -1;
        default: return -1;
    }
}

void PlugEd::valueChanged(CControl* control)
{
    const int tag = control->getTag();
    const float value = control->getValue();
    if (const int partner = linkedPartner(tag); partner >= 0 && client) {
        // The partner takes the same value first; both ranges share one scale.
        const float normalised = client->getCurve(tag) == 4 ? client->toNormalised(tag, value) : value;
        automate(partner, normalised);
        VaneEd::valueChanged(control);
        return;
    }
    switch (tag) {
        case kRetuningMethod:
            if (const int method = methodOfMenuIndex(int(value + 0.5f)); method >= 0) {
                setPlain(kRetuningMethod, method);
                // The next click on the preset menu already finds "Export
                // SysEx..." (or no longer does).
                if (presets.menu) buildPresetMenu(presets.menu);
            }
            return;
        case kPBInLink: pnInLink = value != 0.0f; return;
        case kPBOutLink: pnOutLink = value != 0.0f; return;
        case kPBUpRangeSnap:
        case kPBDownRangeSnap: snapBendRange(tag); return;
        case kMidiOut:
            if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
                const COptionMenu::Entry* entry = menu->getEntry(int32_t(value));
                const std::string chosen = entry ? entry->title : "HOST";
                keepPortName(chosen);
                // The first entry ("HOST") and the separator after it give a
                // negative index, which closes the port.
                // A port that does not open (the engine has said why) leaves the
                // output with the host, as a failed send does: the menu and the
                // saved name say so.
                if (client && !client->openOutputPort(int(value) - 2, chosen.c_str())) {
                    keepPortName("HOST");
                    menu->setValue(0.0f);
                }
            }
            return;
        case kGUIPanicMenu:
            if (value != 0.0f && panicMenu) popUpMenuAtPointer(panicMenu);
            return;
        case kPanicMenu:
            if (client) client->requestPanic(int(value));
            return;
        case kGUIPresetMenu: handlePresetMenuExtras(control); return;
        default: VaneEd::valueChanged(control); return;
    }
}

void PlugEd::snapBendRange(int snapTag)
{
    if (!client) return;
    const int tag = snapTag == kPBUpRangeSnap ? kPBUpRange : kPBDownRange;
    std::vector<double> intervals;
    client->readTuningClient(
        [&intervals](TuningClient* tuning) { intervals = scaleIntervals(scaleMappingOf(tuning)); });
    const std::optional<double> snapped = snapToIntervals(intervals, client->getPlain(tag));
    if (!snapped) return;
    if (const int partner = linkedPartner(tag); partner >= 0) setPlain(partner, *snapped);
    setPlain(tag, *snapped);
}

void PlugEd::setParameterFromText(int tag, const char* text, bool alternate)
{
    if (!client || !isHostParameter(tag)) {
        VaneEd::setParameterFromText(tag, text, alternate);
        return;
    }
    const std::optional<double> plain = typedPlainValue(tag, text, alternate || deviceIdHex());
    if (!plain) {
        // Refused: the old value stays, and the user hears why.
        Alerts::post("Orvix MIDI Client", notAValueText(text ? text : "").c_str());
        return;
    }
    if (const int partner = linkedPartner(tag); partner >= 0) setPlain(partner, *plain);
    setPlain(tag, *plain);
}

CTTText* PlugEd::deviceIdField()
{
    if (closed) return nullptr;
    for (int i = findNextIndexWithTag(kSysexDeviceID1, -1); i >= 0; i = findNextIndexWithTag(kSysexDeviceID1, i))
        if (auto* field = dynamic_cast<CTTText*>(getControl(i))) return field;
    return nullptr;
}

bool PlugEd::deviceIdHex()
{
    // A Control-Shift click on the field switches its display by itself.
    if (CTTText* field = deviceIdField()) deviceIDAltText = field->getAlternateDisplay();
    return deviceIDAltText;
}

void PlugEd::getDisplayText(int tag, char* text, int flag, int precision)
{
    // The device ID follows the editor's hexadecimal display, whoever asks.
    if (tag == kSysexDeviceID1) flag = deviceIdHex() ? 1 : 0;
    VaneEd::getDisplayText(tag, text, flag, precision);
}

void PlugEd::getEditText(int tag, char* text, int flag)
{
    const int value = client ? int(client->getPlain(kSysexDeviceID1) + 0.5f) : 0;
    if (tag == kSysexDeviceID1 && deviceIdHex() && value > 0) {
        std::snprintf(text, 256, "%.2X", value - 1);
        return;
    }
    VaneEd::getEditText(tag, text, flag);
}

void PlugEd::setDeviceIdHex(bool hex)
{
    deviceIDAltText = hex;
    if (CTTText* field = deviceIdField()) field->setAlternateDisplay(hex);
}

int PlugEd::gestureTag(int32_t index)
{
    // A gesture on a snap control is one on its range.
    if (index == kPBUpRangeSnap) return kPBUpRange;
    if (index == kPBDownRangeSnap) return kPBDownRange;
    return index;
}

void PlugEd::beginEdit(int32_t index)
{
    const int tag = gestureTag(index);
    if (const int partner = linkedPartner(tag); partner >= 0) VaneEd::beginEdit(partner);
    VaneEd::beginEdit(tag);
}

void PlugEd::endEdit(int32_t index)
{
    const int tag = gestureTag(index);
    if (const int partner = linkedPartner(tag); partner >= 0) VaneEd::endEdit(partner);
    VaneEd::endEdit(tag);
    // A drag on the snap control ends on a scale step.
    if (tag != index) snapBendRange(index);
}

void PlugEd::showRetuningMethod()
{
    if (closed) return;
    VGEditor::setParameter(kRetuningMethod, float(menuIndexOfMethod(currentMethod())));
}

void PlugEd::parameterChanged(int index, float value)
{
    VaneEd::parameterChanged(index, value);
    switch (index) {
        case kRetuningMethod:
            showRetuningMethod();
            placePortMenu();
            presets.menuDirty = true;  // "Export SysEx..." is there for MTS Sysex only
            break;
        case kSysexMode:
            // The bank reads "0" or "OFF" by the mode.
            if (client) VGEditor::setParameter(kTuningBankNum, client->getParameter(kTuningBankNum));
            break;
        case kTuningBankNum:
            VGEditor::setParameter(kGUIShowRealtime, client && client->getPlain(kTuningBankNum) >= 0.5f ? 1.0f : 0.0f);
            break;
        default: break;
    }
}

}  // namespace midiclient
