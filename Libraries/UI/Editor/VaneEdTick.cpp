// VaneEd: the idle step and the rate-limited editor tick, which moves the
// mouse-over help and tooltips and the MIDI-learn blink. Queued alerts are
// shown by the frame's idle (CGFrame). All on the UI thread.

#include "Libraries/UI/Editor/CGFrame.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CSlider.h"
#include "Platform/os/FileDialogs.h"
#include "Platform/vst2/AudioEffectX.h"

#include <cmath>

void VaneEd::idle()
{
    const auto step = claimUiThread();
    readPendingSettings();
    if (!frame || closed) {
        // No tick runs without an open editor: a preset load's undo or redo
        // asked for meanwhile is applied here, before the edits that follow
        // it, not over them when the editor opens again.
        applyQueuedPresetUndo();
        return;
    }
    // An open file dialog's answer is taken up here, when it comes.
    if (CFrameBackend* window = frame->getBackend()) keepDialogWithWindow(*window);
    fileDialogs().poll();
    if (resizePending) {
        resizePending = false;
        resizeFrameToRect();
    }
    if (!openGLFrame)
        doIdleStuff();
    else if (auto* drawn = dynamic_cast<CGFrame*>(frame))
        drawn->idleWhileClockRests();
}

void VaneEd::applyQueuedPresetUndo()
{
    for (const auto& [isPreset, fromRedo] : presets.takeQueuedUndo()) undoPresetLoad(isPreset, fromRedo);
}

void VaneEd::keepDialogWithWindow(CFrameBackend& window)
{
    // The host hiding the editor's window (closing its plug-in window) ends
    // the editor's dialog: its answer would land in an editor no one sees.
    if (!window.topLevelShown()) {
        fileDialogs().cancel(frame);
        return;
    }
    if (!fileDialogs().isOpenFor(frame)) {
        attachedDialog = 0;
        return;
    }
    // Once the dialog's window shows, it is made transient for the host's
    // window (zenity's file chooser ignores --attach), so that a click in
    // the host never hides it.
    const int process = fileDialogs().dialogProcess();
    if (process != 0 && process != attachedDialog && window.attachWindowOf(process)) attachedDialog = process;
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
    if (presets.menuDirty) {
        presets.menuDirty = false;
        if (presets.menu) buildPresetMenu(presets.menu);
    }
    presets.showProgramName();
    tickPointerHelp(now);
    if (sliderTooltips) tooltips.tickSliderReadout(*frame, effect);
    midiLearn.tick(now);
    if (wheelSensitivityChanged || hidePointerChanged) applyWheelAndPointerSettings();
    idleHook();
    applyQueuedPresetUndo();
    applyPendingValues();
    // Edits that change no host parameter (a preset load, the product's own
    // records) change what undo and redo can do too.
    updateUndoRedoButtons();
    preferenceRows.drainQueue(
        [this](int entry, float value) { VGEditor::setParameter(kFirstPreferenceTag + entry, value); });
    VGEditor::idle();
}

void VaneEd::tickPointerHelp(int64_t now)
{
    CPoint where;
    if (!frame->getCurrentMouseLocation(where)) return;
    if (mouseoverHelp && !isGestureActive()) {
        int tag = -1;
        int baseTag = -1;
        getTagAt(int(where.x), int(where.y), tag);
        VGEditor::getTagAt(int(where.x), int(where.y), baseTag);
        showMouseoverHelp(tag, baseTag);
    }
    tooltips.tickMouseover(*frame, where, now, isGestureActive(), effect);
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
