// VaneEd: construction, opening and closing, value recording, layout, zoom,
// global preferences the editor reads, and the editor's saved settings.

#include "Libraries/UI/Editor/VaneEd.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Editor/FrameworkWidgets.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Editor/CGFrame.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/FileDialogs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <strings.h>

// The base constructor has already registered the kit's widgets; the framework's are added on top
// at the end of this body.
VaneEd::VaneEd(AudioEffect* effect, int width, int height, int trackedTagCount, float helpHeight,
               VaneGlobalPreferences* preferences, const VaneEdTags& tagNumbers)
    : VGEditor(effect, width, height), plug(dynamic_cast<PlugBaseJSON*>(effect)), preferences(preferences),
      midiMap(&MidiMap::instance()), guiTags(tagNumbers), parameterCount(effect ? effect->getNumParams() : 0),
      pendingValues(trackedTagCount), freeHeight(height), baseWidth(float(width)), baseHeight(float(height)),
      zoomPart(float(width), float(height)), helpHeight(helpHeight)
{
    largeFontSize = 15;
    mediumFontSize = 14;
    smallFontSize = 13;
    meterBackgroundByte = 3;
    // Sized before any preference value can be queued.
    preferenceRows.sizeQueue();
    registerFrameworkWidgets(widgets);
}

// Tags that are not host parameters are reported as continuous.
int VaneEd::stepsOfTag(int tag) { return plug && isHostParameter(tag) ? plug->getStepCount(tag) : 0; }

float VaneEd::plainValueOfTag(int tag, float normalised)
{
    return plug && isHostParameter(tag) ? plug->toPlain(tag, normalised) : normalised;
}

void VaneEd::keepServiceView(ServiceView which, CView* view)
{
    switch (which) {
        case ServiceView::toolTips: toolTipsView = view; break;
        // A handed view that is not a CControl is stored as null.
        case ServiceView::mouseoverTooltip: tooltips.mouseoverTooltip = dynamic_cast<CControl*>(view); break;
        case ServiceView::sliderTooltip: tooltips.sliderTooltip = dynamic_cast<CControl*>(view); break;
    }
}

VaneEd::~VaneEd()
{
    // Closes here while the VaneEd parts still exist; the frame is then null, so the base
    // destructor does not close again.
    if (!closed) VaneEd::close();
    // Drops settings that were received but never applied.
    cJSON_Delete(pendingSettings);
}

bool VaneEd::textIs(const std::optional<std::string>& text, const char* expected)
{
    // Case-insensitive match; a missing text never matches.
    return text && strcasecmp(text->c_str(), expected) == 0;
}

int64_t VaneEd::milliseconds()
{
    using namespace std::chrono;
    // Quantises the clock to sixtieths of a second. Example: 1,020,000 µs gives 61 ticks, which is
    // 61 × 1000 / 60 = 1016 ms.
    const int64_t ticks = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000000;
    return ticks * 1000 / 60;
}

bool VaneEd::open(void* window)
{
    // The lock is held, and this thread recorded as the UI thread, for the whole open.
    const auto step = claimUiThread();
    // Closing first resets state left from a previous open.
    close();
    // Settings received while closed are applied before the layout is built.
    readPendingSettings();
    openWithLayout(window, "ui");
    openGLFrame = frame && frameIsOpenGL();
    loadingState = false;
    // The deferred work (relayout, preset menu, wheel and pointer settings) is flagged for later,
    // rather than done inside open.
    relayoutPending = presets.menuDirty = wheelSensitivityChanged = hidePointerChanged = true;
    closed = false;
    return true;
}

void VaneEd::close()
{
    const auto step = claimUiThread();
    // Runs while the frame still exists, since ending presses needs it.
    endHeldGestures();
    closed = true;
    // Its dialog goes with the editor: the answer would reach closed views.
    fileDialogs().cancel(frame);
    presets.forget();
    toolTipsView = nullptr;
    undoButton = redoButton = nullptr;
    undoOffColour = redoOffColour = 0;
    undoRedoButtonsLooked = false;
    tooltips.forget();
    midiLearn.forget();
    // Widget pointers into the frame are all cleared above before the frame and its views are
    // released here.
    VGEditor::close();
    // A gesture of a view gone has no end to come.
    gesturesOpen = 0;
}

void VaneEd::endHeldGestures()
{
    if (!frame) return;
    frame->forgetPress();
    CControl::endWheelGestureIn(frame);
}

void VaneEd::setParameter(int32_t index, float value)
{
    // These two indexes are undo requests, not parameters. Off the UI thread they are queued
    // instead of run.
    if (index == -1003 || index == -1002) {
        if (const auto step = onUiThread()) {
            undoPresetLoad(index == -1002, value != 0.0f);
        } else {
            presets.queueUndo(index == -1002, value != 0.0f);
        }
        return;
    }
    // The preference rows' tags lie past the tracked ones: their own queue
    // shows the value (a unit change, say) at the next tick.
    if (const int entry = preferenceEntryOf(index); entry >= 0) {
        queuePreferenceValue(entry, value);
        return;
    }
    // Any other value is only recorded here and reaches the controls later.
    pendingValues.record(index, value);
}

void VaneEd::beginEdit(int32_t index)
{
    ++gesturesOpen;
    // Every gesture is counted, but only host parameters are passed to the host.
    if (isHostParameter(index)) AEffGUIEditor::beginEdit(index);
}

void VaneEd::endEdit(int32_t index)
{
    if (isHostParameter(index)) AEffGUIEditor::endEdit(index);
    updateUndoRedoButtons();
    // The count never drops below zero, so an end without a begin, or one after close reset the
    // count, does no harm.
    if (gesturesOpen > 0) --gesturesOpen;
    tooltips.restartDelay();
}

void VaneEd::automate(int tag, float normalised)
{
    if (!effect) return;
    // When the user already holds a gesture, the value joins it; otherwise begin and end wrap this
    // single change, so the host still sees a complete gesture.
    const bool ownGesture = isHostParameter(tag) && !isGestureActive();
    if (ownGesture) AEffGUIEditor::beginEdit(tag);
    effect->setParameterAutomated(tag, normalised);
    if (ownGesture) AEffGUIEditor::endEdit(tag);
}

void VaneEd::setPlainValue(int32_t index, float plain)
{
    if (plug) plug->setPlainValue(index, plain, false);
}

void VaneEd::setPlainValueGrouped(int32_t index, float plain)
{
    if (plug) plug->setPlainValueGrouped(index, plain, false);
}

void VaneEd::setValueWithGesture(int32_t index, float normalised)
{
    if (plug) plug->setValueWithGesture(index, false, normalised);
}

void VaneEd::setValueWithGestureGrouped(int32_t index, float normalised)
{
    if (plug) plug->setValueWithGestureGrouped(index, false, normalised);
}

void VaneEd::getTagAt(int x, int y, int& tag)
{
    // Unlike the base, a point over no control reports -1 instead of leaving tag as it was.
    tag = -1;
    if (!frame) return;
    if (auto* control = dynamic_cast<CControl*>(frame->getViewAt(CPoint{double(x), double(y)}, true)))
        tag = control->getTag();
}

void VaneEd::parameterChanged(int index, float value)
{
    if (plug) plug->stateChangedFlag.set();
    // Controls show the value in their own form, which is not always the value passed in.
    value = controlValueOf(index, value);
    if (index == guiTags.setup) {
        setupShown = value != 0.0f;
        relayoutPending = true;
        // The setup tag changes the layout, so it requests a relayout and skips the undo check.
        VGEditor::setParameter(index, value);
        return;
    }
    VGEditor::setParameter(index, value);
    if (isHostParameter(index)) updateUndoRedoButtons();
}

namespace {

// Whether an undo or redo button can act: one that can be disabled is; a
// text button stops taking clicks and dims its text (offColour keeps the
// layout's colour of it, 0 until seen).
void showWhetherItCanAct(CControl* button, bool enabled, uint32_t& offColour)
{
    // Only changes state, and redraws, when the button's disabled state disagrees with enabled. A
    // null button fails both casts, so nothing happens.
    if (auto* disable = dynamic_cast<nCanDisable*>(button); disable && disable->isDisabled() == enabled) {
        disable->setDisabled(!enabled);
        button->invalid();
    }
    auto* text = dynamic_cast<nTTKickButton*>(button);
    if (!text) return;
    constexpr uint32_t kDimColour = 0xff3a3f46;
    // The layout's colour is captured the first time, before any dimming, so it can be restored;
    // close resets it to 0 for the next layout.
    if (offColour == 0) offColour = text->getOffColour();
    const uint32_t colour = enabled ? offColour : kDimColour;
    // Nothing is redrawn when the button already shows this state.
    if (text->isActive() == enabled && text->getOffColour() == colour) return;
    text->setActive(enabled);
    text->setOffColour(colour);
    text->invalid();
}

}  // namespace

void VaneEd::updateUndoRedoButtons()
{
    // The undo and redo buttons are looked up once per open; close clears the flag so the new
    // layout is searched again.
    if (!undoRedoButtonsLooked && frame) {
        const int undoIndex = findNextIndexWithTag(guiTags.undo, -1);
        const int redoIndex = findNextIndexWithTag(guiTags.redo, -1);
        undoButton = undoIndex >= 0 ? getControl(undoIndex) : nullptr;
        redoButton = redoIndex >= 0 ? getControl(redoIndex) : nullptr;
        undoRedoButtonsLooked = true;
    }
    if (!plug) return;
    showWhetherItCanAct(undoButton, plug->canUndo(), undoOffColour);
    showWhetherItCanAct(redoButton, plug->canRedo(), redoOffColour);
}


// An empty rect when there is no frame.
CRect VaneEd::screenRect() { return frame ? frame->getBackend()->getScreenSize() : CRect{}; }

float VaneEd::limitZoomToScreen()
{
    zoomPart.setScreen(screenRect());
    zoomPart.setBaseHeight(baseHeight);
    // The user zoom is set again, to its own value, after the screen and base height are given;
    // the returned scale is zoomPart's after all three.
    zoomPart.setUserZoom(zoomPart.getUserZoom());
    return zoomPart.scale();
}

void VaneEd::setZoom(float factor)
{
    // Without a frame only the requested zoom is stored, and applyZoom waits until there is one.
    if (frame) zoomPart.setScreen(screenRect());
    zoomPart.setUserZoom(factor);
    if (frame) applyZoom();
}

// Only an open OpenGL frame zooms; the kit frame always reports 1.
float VaneEd::getZoom() { return frame && openGLFrame ? zoomPart.scale() : 1.0f; }

void VaneEd::setContentScale(float scale)
{
    zoomPart.setContentScale(scale);
    if (frame) applyZoom();
}

// The frame's scale includes the host's content scale, so it is divided out. Example: frame scale
// 3 at content scale 2 stores a user zoom of 1.5.
void VaneEd::frameZoomChanged(float scale) { setZoom(scale / zoomPart.getContentScale()); }

void VaneEd::applyZoom()
{
    limitZoomToScreen();
    const float scale = getZoom();
    if (auto* glFrame = dynamic_cast<CGFrame*>(frame)) glFrame->setZoom(scale);
    // The mouseover help strip adds helpHeight to the editor's height while it is shown.
    const int h = int(baseHeight) + (mouseoverHelp ? int(helpHeight) : 0);
    rect.left = rect.top = 0;
    // Sizes are capped at 32767 because ERect holds int16_t. Example: baseWidth 800 at scale 2
    // gives 1600.
    rect.right = int16_t(std::min(std::lround(float(int(baseWidth)) * scale), 32767L));
    rect.bottom = int16_t(std::min(std::lround(float(h) * scale), 32767L));
    // Only records that a resize is due; the window is not resized here.
    resizePending = true;
}

void VaneEd::layout()
{
    if (!frame) return;
    frame->setBackgroundColor(CColor{3, 3, 3, 255});
    // The requested mode takes effect only at a layout, so readSettings can change it at any time.
    uiMode = requestedUiMode;
    relayoutPending = false;

    mouseoverHelp = preferences && textIs(preferences->getString("Mouseover Help"), "On");
    // This tag is inverse: 1 hides tooltips while mouseover help is off.
    VGEditor::setParameter(guiTags.hideTooltips, mouseoverHelp ? 0.0f : 1.0f);
    const int w = int(baseWidth);
    const int hm = int(baseHeight);
    const int h = hm + (mouseoverHelp ? int(helpHeight) : 0);
    // Runs before placing, so rect matches the height with or without help.
    applyZoom();

    // A tag with no control gives index -1 and is skipped.
    auto place = [&](int index, const CRect& r, bool mouseArea) {
        if (index < 0) return;
        CControl* control = getControl(index);
        control->setViewSize(r);
        if (mouseArea) control->setMouseableArea(r);
    };
    place(findNextIndexWithTag(guiTags.frame, -1), CRect(0, 0, w, h), true);
    const int grip = findNextIndexWithTag(guiTags.resize, -1);
    // An 18-pixel square in the bottom-right corner of the editor, help strip included.
    place(grip, CRect(w - 18, h - 18, w, h), true);
    // Only a frame that zooms follows the grip; on a plain one it is not drawn.
    if (auto* box = grip >= 0 ? dynamic_cast<nCanDisable*>(getControl(grip)) : nullptr) box->setDisabled(!openGLFrame);
    // From y 32 down to the base height (swapped if the base is shorter than 32). Example: hm 400
    // gives 32..400, so the help strip is not covered.
    const CRect strip(0, std::min(32, hm), w, std::max(32, hm));
    // Only the first bypass overlay among the controls with tag 0 is placed.
    for (int i = findNextIndexWithTag(0, -1); i >= 0; i = findNextIndexWithTag(0, i)) {
        if (getControl(i)->isTypeOf("nBypassOverlay")) {
            place(i, strip, false);
            break;
        }
    }
    for (int i = findNextIndexWithTag(guiTags.setup, -1); i >= 0; i = findNextIndexWithTag(guiTags.setup, i)) {
        if (dynamic_cast<nDarken*>(getControl(i))) {
            place(i, strip, true);
            break;
        }
    }

    const int menuIndex = findNextIndexWithTag(guiTags.presetMenu, -1);
    presets.menu = menuIndex >= 0 ? dynamic_cast<COptionMenu*>(getControl(menuIndex)) : nullptr;
    // Only a CPresetSubMenu is used as the preset menu; any other menu under that tag is ignored.
    if (presets.menu && !presets.menu->isTypeOf("CPresetSubMenu")) presets.menu = nullptr;
    if (presets.menu) presets.menu->setTransparency(true);
    presetLoaded();

    // Preference rows keep the schema's defaults their rows gave them.
    if (plug)
        for (int i = 0; i < getControlCount(); ++i)
            if (const int tag = getTagOfIndex(i); preferenceEntryOf(tag) < 0)
                getControl(i)->setDefaultValue(controlValueOf(tag, plug->getDefaultNormalised(tag)));
    if (effect)
        for (int i = 0; i < parameterCount; ++i) setParameter(i, effect->getParameter(i));
    setParameter(guiTags.mode, float(uiMode));
    if (plug) setParameter(guiTags.abMenu, float(plug->getCurrentABSlot()));
    updateUndoRedoButtons();
    updateMidiLearnMarks();
    // Shown directly, not recorded, so the setup view matches setupShown at once.
    VGEditor::setParameter(guiTags.setup, setupShown ? 1.0f : 0.0f);
    applyGlobalPreferences();
}

void VaneEd::relayout()
{
    layout();
    if (frame) frame->invalid();
}

void VaneEd::applyPreferences()
{
    preferenceRows.sizeQueue();
    auto text = [this](const char* name) {
        return preferences ? preferences->getString(name) : std::optional<std::string>();
    };
    const auto proTools = text("ProTools Opt/Shift");
    applyModifierPreference(proTools ? proTools->c_str() : nullptr);
    const auto wheel = text("MouseWheel Sensitivity");
    // A missing setting gives 1, "Broad" 4 and "Med" 1; any other text gives 0.1.
    const float sensitivity = !wheel ? 1.0f : textIs(wheel, "Broad") ? 4.0f : textIs(wheel, "Med") ? 1.0f : 0.1f;
    // Change flags are raised only on a real change, so unchanged preferences cause no work.
    if (sensitivity != wheelSensitivity) {
        wheelSensitivity = sensitivity;
        wheelSensitivityChanged = true;
    }
    const bool hide = textIs(text("Hide Mouse"), "On");
    if (hide != hidePointer) {
        hidePointer = hide;
        hidePointerChanged = true;
    }
    sliderTooltips = textIs(text("Slider Tooltips"), "On");
}

void VaneEd::writeSettings(cJSON* state)
{
    if (!state) return;
    // Added unconditionally, so a state that already has "settings" gets a second item of that
    // name.
    cJSON* settings = cJSON_AddObjectToObject(state, "settings");
    cJSON_AddNumberToObject(settings, "uimode", double(uiMode));
    cJSON_AddNumberToObject(settings, "zoomState", zoomState);
    cJSON_AddNumberToObject(settings, "freeWidth", zoomPart.storedWidth());
    cJSON_AddNumberToObject(settings, "freeHeight", freeHeight);
}

void VaneEd::readSettings(cJSON* state)
{
    cJSON* settings = state ? cJSON_GetObjectItem(state, "settings") : nullptr;
    if (!cJSON_IsObject(settings)) return;
    auto number = [settings](const char* key) {
        cJSON* item = cJSON_GetObjectItem(settings, key);
        return cJSON_IsNumber(item) ? std::optional<double>(item->valuedouble) : std::nullopt;
    };
    // Clamped before the cast, so a stored number outside the integer range cannot overflow the
    // conversion.
    if (auto mode = number("uimode")) requestedUiMode = int64_t(std::clamp(*mode, -1e9, 1e9));
    if (auto state = number("zoomState")) zoomState = int(std::clamp(*state, -1e9, 1e9));
    // Size is read only outside state loading; open clears loadingState.
    if (!loadingState) {
        // A stored width is bounded by the base size and by the screen the
        // editor last showed on (it may come from a larger one); the stored
        // height is taken as it is (bounded only to make it a whole number).
        if (auto width = number("freeWidth")) zoomPart.restoreStoredWidth(*width);
        if (auto height = number("freeHeight")) freeHeight = int(std::clamp(*height, -1e9, 1e9));
    }
    // Any settings object with readable fields leads to a relayout at the next chance.
    relayoutPending = true;
}

namespace {

// The keys of a state that belong to its editor.
constexpr const char* kEditorStateKeys[] = {"settings", "uiprefs", "uiState"};

}  // namespace

void VaneEd::copyEditorKeys(const cJSON* from, cJSON* into)
{
    for (const char* key : kEditorStateKeys) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(from, key);
        if (!item) continue;
        // A key already present in into is replaced by a deep copy, so into owns everything it
        // holds.
        cJSON_DeleteItemFromObjectCaseSensitive(into, key);
        cJSON_AddItemToObject(into, key, cJSON_Duplicate(item, true));
    }
}

std::unique_lock<std::recursive_mutex> VaneEd::claimUiThread()
{
    std::unique_lock<std::recursive_mutex> step(uiThreadMutex);
    // Records the claiming thread, so onUiThread can tell UI work from calls on other threads.
    uiThread.store(std::this_thread::get_id());
    return step;
}

std::unique_lock<std::recursive_mutex> VaneEd::onUiThread()
{
    std::unique_lock<std::recursive_mutex> step(uiThreadMutex, std::try_to_lock);
    // The lock succeeds on any thread that finds the mutex free, so one taken by a thread other
    // than the recorded one is released. An empty lock means the caller must defer its work.
    if (step && std::this_thread::get_id() != uiThread.load()) step.unlock();
    return step;
}

void VaneEd::receiveSettings(const cJSON* state)
{
    if (!state) return;
    if (const auto step = onUiThread()) {
        // A copy left by another thread is older than this state, so it is applied first and this
        // one overwrites it.
        readPendingSettings();  // an older copy first, so this one wins
        readSettings(const_cast<cJSON*>(state));
        return;
    }
    // Off the UI thread, only the editor's keys are copied, since state belongs to the caller. The
    // copy replaces any earlier pending one.
    cJSON* copy = cJSON_CreateObject();
    if (!copy) return;
    copyEditorKeys(state, copy);
    std::lock_guard<std::mutex> guard(pendingSettingsMutex);
    cJSON_Delete(pendingSettings);
    pendingSettings = copy;
}

bool VaneEd::writePendingSettings(cJSON* state)
{
    std::lock_guard<std::mutex> guard(pendingSettingsMutex);
    if (!pendingSettings || !state) return false;
    // Lets a state being saved include settings received but not yet applied; false when none are
    // pending.
    copyEditorKeys(pendingSettings, state);
    return true;
}

void VaneEd::readPendingSettings()
{
    cJSON* copy = nullptr;
    {
        std::lock_guard<std::mutex> guard(pendingSettingsMutex);
        // The pending copy is taken out under the lock, then read outside it, so readSettings
        // never runs holding pendingSettingsMutex.
        std::swap(copy, pendingSettings);
    }
    if (!copy) return;
    readSettings(copy);
    cJSON_Delete(copy);
}

bool VaneEd::frameIsOpenGL()
{
    auto* framework = dynamic_cast<CGFrame*>(frame);
    return framework && framework->drawsWithOpenGL();
}
