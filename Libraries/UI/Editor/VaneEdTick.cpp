// VaneEd: the idle step and the rate-limited editor tick, with mouse-over
// tooltips, the MIDI-learn blink and queued alerts. All on the UI thread.

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CSlider.h"
#include "Platform/os/Alerts.h"
#include "Platform/vst2/AudioEffectX.h"

#include <atomic>
#include <cmath>

namespace {

// Set while an alert is on screen (one editor shows it for the process).
std::atomic<bool> alertOnScreen{false};

}  // namespace

void VaneEd::alertDismissed() { alertOnScreen.store(false); }

void VaneEd::idle()
{
    if (!frame || closed) return;
    // One alert at a time: the next waits until the one on screen is closed.
    if (alertPresenter && !alertOnScreen.load()) {
        if (auto alert = Alerts::getInstance().takeNext()) {
            alertOnScreen.store(true);
            alertPresenter->show(*alert);
        }
    }
    if (resizePending) {
        resizePending = false;
        resizeFrameToRect();
    }
    if (!openGLFrame) doIdleStuff();
}

void VaneEd::doIdleStuff()
{
    if (closed || !frame) return;
    const int64_t now = milliseconds();
    const int64_t tick = int64_t(std::floor(double(now) * 0.001 * (openGLFrame ? 1000.0 : 30.0)));
    if (tick == lastTick) return;
    lastTick = tick;

    if (uiMode != requestedUiMode && !relayoutPending) relayout();
    if (relayoutPending) {
        layout();
        if (!openGLFrame) frame->invalid();
    }
    if (presetMenuDirty) {
        presetMenuDirty = false;
        if (presetMenu) buildPresetMenu(presetMenu);
    }
    tickPointerHelp(now);

    if (learningTag != -1) {
        if (!midiMap->isLearning()) {
            setLearnBlink(false);
            learningTag = -1;
            learnControls.clear();
            updateMidiLearnMarks();
        } else {
            setLearnBlink((int64_t(std::floor(double(now) * 0.002)) & 1) != 0);
        }
    }
    if (wheelSensitivityChanged || hidePointerChanged) applyWheelAndPointerSettings();
    idleHook();
    std::vector<std::pair<bool, bool>> undoMarks;
    {
        std::lock_guard<std::mutex> guard(pendingUndoMutex);
        undoMarks.swap(pendingUndo);
    }
    for (const auto& [isPreset, fromRedo] : undoMarks) undoPresetLoad(isPreset, fromRedo);
    pendingValues.drain([this](int index, float value) { parameterChanged(index, value); });
    pendingPreferenceValues.drain(
        [this](int entry, float value) { VGEditor::setParameter(kFirstPreferenceTag + entry, value); });
    VGEditor::idle();
}

void VaneEd::tickPointerHelp(int64_t now)
{
    CPoint where;
    if (!frame->getCurrentMouseLocation(where)) return;
    auto hideTooltip = [this] {
        tooltipSource = nullptr;
        if (mouseoverTooltip && mouseoverTooltip->isVisible()) {
            mouseoverTooltip->setVisible(false);
            mouseoverTooltip->setTag(-1);
        }
    };
    if (gestureActive) {
        hideTooltip();
        return;
    }
    if (mouseoverHelp) {
        int tag = -1;
        int baseTag = -1;
        getTagAt(int(where.x), int(where.y), tag);
        VGEditor::getTagAt(int(where.x), int(where.y), baseTag);
        showMouseoverHelp(tag, baseTag);
    }
    if (!mouseoverTooltip) return;
    auto* candidate = dynamic_cast<nCanMouseoverTooltip*>(frame->getViewAt(where, true));
    if (!candidate) {
        hideTooltip();
        return;
    }
    const bool wants = candidate->wantsMouseoverTooltip();
    if (candidate != tooltipSource && wants) {
        tooltipSource = candidate;
        tooltipSince = now;
    } else if (wants && !mouseoverTooltip->isVisible() && tooltipSince != 0 && now - tooltipSince > 1000) {
        CRect area = frame->getViewSize();
        area.bottom = where.y;
        const auto tag = int32_t(candidate->getMouseoverTooltipTag());
        mouseoverTooltip->setTag(tag);
        mouseoverTooltip->setViewSize(area);
        mouseoverTooltip->setMouseableArea(area);
        mouseoverTooltip->setVisible(true);
        mouseoverTooltip->setValue(effect ? effect->getParameter(tag) : 0.0f);
        mouseoverTooltip->invalid();
    } else if (!wants && mouseoverTooltip->isVisible()) {
        hideTooltip();
    }
}

void VaneEd::applyWheelAndPointerSettings()
{
    const bool wheel = wheelSensitivityChanged;
    const bool pointer = hidePointerChanged;
    wheelSensitivityChanged = hidePointerChanged = false;
    for (int i = 0; i < getControlCount(); ++i) {
        CControl* control = getControl(i);
        if (wheel) control->setWheelInc(dynamic_cast<CSlider*>(control) ? wheelSensitivity * 0.01f : wheelSensitivity);
        if (auto* mouse = dynamic_cast<nControlMouse*>(control); mouse && pointer) mouse->setEnabled(hidePointer);
    }
}
