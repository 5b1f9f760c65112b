// VaneEd: the idle step and the rate-limited editor tick, with mouse-over
// tooltips, the MIDI-learn blink and queued alerts. All on the UI thread.

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Editor/CGFrame.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CSlider.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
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
    readPendingSettings();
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
    if (!openGLFrame)
        doIdleStuff();
    else if (auto* drawn = dynamic_cast<CGFrame*>(frame))
        drawn->idleWhileClockRests();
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
        frame->invalid();
    }
    if (presetMenuDirty) {
        presetMenuDirty = false;
        if (presetMenu) buildPresetMenu(presetMenu);
    }
    tickPointerHelp(now);
    if (sliderTooltips) tickSliderReadout();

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
    // A table answers for itself; the help looks at the cell under the
    // pointer inside it.
    CView* under = frame->getViewAt(where, true);
    if (auto* table = dynamic_cast<nTable*>(under)) under = table->getCellViewAt(table->frameToLocal(where));
    auto* candidate = dynamic_cast<nCanMouseoverTooltip*>(under);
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
        const float value = effect ? effect->getParameter(tag) : 0.0f;
        auto* row = under ? dynamic_cast<nTableRow*>(under->getParentView()) : nullptr;
        if (row)
            row->setControlValueForTag(mouseoverTooltip, tag, value);
        else
            mouseoverTooltip->setValue(value);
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
        auto* wrapper = dynamic_cast<iControlWrapper*>(control);
        if (auto* table = wrapper ? dynamic_cast<nTable*>(wrapper->getWrapped()) : nullptr) {
            if (wheel) table->setWheelIncrement(wheelSensitivity);
            if (pointer) table->setPointerHiding(hidePointer);
        }
    }
}

void VaneEd::tickSliderReadout()
{
    if (!sliderTooltip) return;
    CPoint where;
    if (!frame->getCurrentMouseLocation(where)) return;
    CView* under = frame->getViewAt(where, true);
    if (under && under->isTypeOf("nTable")) {
        auto* table = static_cast<CViewContainer*>(under);
        under = table->getViewAt(where, true);
    }
    auto* fader = dynamic_cast<LineFader*>(under);
    const auto leftDrag = [](const LineFader* f) {
        return f && (f->getDragMode() & nFader::kDragBit) && !(f->getDragMode() & nFader::kRightBit);
    };
    if (fader && !fader->isVertical() && leftDrag(fader) && !tooltipFader) {
        tooltipFader = fader;
        const CRect f = fader->frameRect();
        const CCoord bottom = f.top - 5;
        const CCoord top = bottom - mediumFontSize - 2 * SliderTooltip::kMargin;
        const CRect area(f.left, top, f.right, bottom);
        sliderTooltip->setTag(fader->getTag());
        sliderTooltip->setViewSize(area);
        sliderTooltip->setMouseableArea(area);
        sliderTooltip->setVisible(true);
        sliderTooltip->setValue(effect ? effect->getParameter(fader->getTag()) : 0.0f);
        sliderTooltip->invalid();
    }
    if (!tooltipFader || leftDrag(tooltipFader)) {
        if (sliderTooltip->isVisible() && effect) sliderTooltip->setValue(effect->getParameter(sliderTooltip->getTag()));
        return;
    }
    tooltipFader = nullptr;
    sliderTooltip->setVisible(false);
    sliderTooltip->setTag(-1);
    sliderTooltip->invalid();
}
