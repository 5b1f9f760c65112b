/*
 * Implements the base editor. Construction counts live editors so that the last one to go releases
 * the shared caches. Opening makes a frame and builds a layout into it. After each build,
 * collectControls walks the frame into a flat control list with a tag index, which setParameter,
 * highlighting and the lookup methods all share. The list holds raw view pointers, so it is
 * cleared whenever the frame goes (close) or a layout is rebuilt (afterLayoutBuilt clears it
 * first). Index lists in tagIndex ascend because controls are appended in walk order, and
 * findNextIndexWithTag depends on that.
 */
#include "Libraries/UI/Editor/VGEditor.h"

#include "Libraries/UI/Editor/CGFrame.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/KitWidgets.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/kit/CControl.h"
#include "Platform/vst2/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The number of editors alive in the process; the destructor that brings it to zero releases the
// editor caches.
int liveEditorCount = 0;

// Picked by setTagHighlight as (colourIndex + 1) mod 5, kept in 0..4 even for negative indexes.
constexpr CColor kHighlightColours[] = {
    {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}};

}  // namespace

VGEditor::VGEditor(AudioEffect* effect) : AEffGUIEditor(effect)
{
    reportedRect = rect;
    ++liveEditorCount;
    registerKitWidgets(widgets);
}

// Delegates first, so the live count and the widget registration happen once; the size then
// overrides the rectangle the base constructor gave.
VGEditor::VGEditor(AudioEffect* effect, int width, int height) : VGEditor(effect)
{
    // ERect is ordered top, left, bottom, right, so height goes third and width fourth.
    rect = {0, 0, int16_t(height), int16_t(width)};
    reportedRect = rect;
}

VGEditor::~VGEditor()
{
    // The linked host view is told first, while this editor still exists.
    if (frameCallbackDelegate) frameCallbackDelegate->frameRequest(2);
    // close() leaves frame null, so a derived destructor that already closed does not close twice
    // here.
    if (frame) close();
    if (--liveEditorCount == 0) releaseEditorCaches();
}

bool VGEditor::getRect(ERect** out)
{
    *out = &reportedRect;
    return true;
}

bool VGEditor::open(void* window) { return AEffGUIEditor::open(window); }

void VGEditor::close()
{
    AEffGUIEditor::close();
    if (frame) {
        // Focus is cleared and the member nulled before the frame is released, so a call that
        // reaches the editor while the views are torn down finds no frame (setParameter and
        // getTagAt return early on null).
        frame->setFocusView(nullptr);
        CFrame* old = frame;
        frame = nullptr;
        old->forget();
    }
    // The control list points into the views just released, so it must go with them.
    clearControls();
    reportedRect = rect;
}

// Returning false for Tab, without asking the frame, leaves the key to the host for moving focus.
bool VGEditor::onKeyDown(VstKeyCode& key) { return key.virt != VKEY_TAB && AEffGUIEditor::onKeyDown(key); }

bool VGEditor::onKeyUp(VstKeyCode& key) { return key.virt != VKEY_TAB && AEffGUIEditor::onKeyUp(key); }

bool VGEditor::openWithLayout(void* window, const char* layoutName)
{
    AEffGUIEditor::open(window);
    setKnobMode(kLinearMode);
    frame = createFrame(CRect(0, 0, rect.right, rect.bottom), window);
    // The frame is made without drop support; with no frame the layout still loads, but buildViews
    // receives a null target.
    if (frame) frame->setDropActive(false);
    loadLayoutResource(layoutName);
    return true;
}

bool VGEditor::openWithFrameFlag(void* window, bool cocoa)
{
    cocoaFrame = cocoa;
    return open(window);
}

CFrame* VGEditor::createFrame(const CRect& r, void* window)
{
    if (frameFactory) return frameFactory(this, r, window);
    return new CGFrame(r, window, this, this);
}

void VGEditor::valueChanged(CControl* control)
{
    if (effect) effect->setParameterAutomated(control->getTag(), control->getValue());
}

void VGEditor::setParameter(int32_t index, float value)
{
    if (!frame) return;
    auto found = tagIndex.find(index);
    // A tag that no control carries is ignored.
    if (found == tagIndex.end()) return;
    for (int i : found->second) {
        controls[size_t(i)]->setValue(value);
        controls[size_t(i)]->invalid();
    }
}

int VGEditor::frameRequest(int kind, int arg)
{
    if (frameCallbackDelegate) return frameCallbackDelegate->frameRequest(kind, arg);
    // Only request 1 (resize) has a fallback. Without an AudioEffectX it does nothing and still
    // returns 0.
    if (kind == 1) {
        if (auto* fx = dynamic_cast<AudioEffectX*>(effect))
            fx->sizeWindow(int32_t(reportedRect.right), int32_t(reportedRect.bottom));
    }
    return 0;
}

void VGEditor::getTagAt(int x, int y, int& tag)
{
    if (!frame) return;
    // A point over no control, or over a view that is not a CControl, leaves tag as the caller set
    // it.
    if (auto* control = dynamic_cast<CControl*>(frame->getViewAt(CPoint{double(x), double(y)}, true)))
        tag = control->getTag();
}

void VGEditor::setTagHighlight(int tag, bool on, int colourIndex)
{
    if (on)
        highlights[tag] = colourIndex;
    else
        highlights.erase(tag);
    // Example: colourIndex 0 gives index 1, red; colourIndex -3 gives (-2 % 5 + 5) % 5 = 3, green.
    CColor colour = kHighlightColours[((colourIndex + 1) % 5 + 5) % 5];
    for (int i = findNextIndexWithTag(tag, -1); i >= 0; i = findNextIndexWithTag(tag, i)) {
        // Controls of the tag that cannot highlight are skipped; the tag is still remembered for
        // reapplyHighlights.
        if (auto* h = dynamic_cast<CHighlightControl*>(controls[size_t(i)])) {
            h->setHighlight(on, colour);
            controls[size_t(i)]->invalid();
        }
    }
}

void VGEditor::setTagFrameHighlight(int tag, bool on, int colourSelector)
{
    // Negative odd selectors give -1 from %, which is not 0, so they also get magenta.
    CColor colour = colourSelector % 2 == 0 ? CColor{0, 255, 255, 255} : CColor{255, 0, 255, 255};
    for (int i = findNextIndexWithTag(tag, -1); i >= 0; i = findNextIndexWithTag(tag, i)) {
        if (auto* h = dynamic_cast<CHighlightControl*>(controls[size_t(i)])) {
            h->setFrameHighlight(on, colour);
            controls[size_t(i)]->invalid();
        }
    }
}

void VGEditor::reapplyHighlights()
{
    // Walks a copy because setTagHighlight is virtual and writes into highlights on every call.
    std::map<int, int> remembered = highlights;
    for (auto [tag, colourIndex] : remembered) setTagHighlight(tag, true, colourIndex);
}

void VGEditor::setZoom(float) {}
float VGEditor::getZoom() { return 1.0f; }

void VGEditor::resizeFrameToRect()
{
    const float zoom = getZoom();
    // Example: rect.right 900 at zoom 1.5 asks the frame for 600 layout pixels; if it accepts, the
    // reported width is back to 900. A refused size keeps the old report.
    if (frame && frame->setSize(std::round(float(rect.right) / zoom), std::round(float(rect.bottom) / zoom))) {
        reportedRect.right = int16_t(std::lround(frame->getWidth() * zoom));
        reportedRect.bottom = int16_t(std::lround(frame->getHeight() * zoom));
    }
    // The host is asked to resize even when the frame refused, using the last reported size.
    frameRequest(1);
}

void VGEditor::getDisplayText(int tag, char* text, int, int)
{
    if (effect) effect->getParameterDisplay(tag, text);
}

float VGEditor::getTagValue(int tag) { return effect ? effect->getParameter(tag) : 0.0f; }

void VGEditor::getTagName(int tag, char* text)
{
    if (effect) effect->getParameterName(tag, text);
}

// The 256-byte buffer is filled through getDisplayText; flag and precision are not passed on.
void VGEditor::getEditText(int tag, char* text, int) { getDisplayText(tag, text, 0, -1); }

void VGEditor::setParameterFromText(int tag, const char* text, bool /*alternate*/)
{
    if (effect && text) effect->setParameterAutomated(tag, float(parseNumber(text)));
}

void VGEditor::afterLayoutBuilt()
{
    clearControls();
    // Only a frame of the framework's own interface is walked; any other frame leaves the list
    // empty.
    if (dynamic_cast<iCGinterface*>(frame)) collectControls(frame);
    // Runs after collecting, so remembered highlights reach the controls of the new layout.
    reapplyHighlights();
}

void VGEditor::indexTag(int tag, int index) { tagIndex[tag].push_back(index); }

void VGEditor::collectControls(CViewContainer* container)
{
    for (CView* view : container->getChildren()) {
        if (auto* control = dynamic_cast<CControl*>(view)) {
            // The index is taken before the push, so it equals the control's position in controls
            // and tags.
            indexTag(control->getTag(), int(controls.size()));
            controls.push_back(control);
            tags.push_back(control->getTag());
        } else if (auto* widget = dynamic_cast<iControl*>(view)) {
            // Widgets that are not CControls get a wrapper, so the list can treat them alike; the
            // wrappers are the only entries this list owns.
            auto* wrapper = new iControlWrapper(widget);
            wrappers.push_back(wrapper);
            indexTag(int(widget->getTag()), int(controls.size()));
            controls.push_back(wrapper);
            tags.push_back(int(widget->getTag()));
        }
        // Only containers of the framework's interface are descended into, so controls inside
        // other containers are not listed.
        if (dynamic_cast<iCGinterface*>(view)) {
            if (auto* inner = dynamic_cast<CViewContainer*>(view)) collectControls(inner);
        }
    }
}

void VGEditor::clearControls()
{
    // Wrappers are released here; the plain controls belong to the frame.
    for (iControlWrapper* wrapper : wrappers) wrapper->forget();
    wrappers.clear();
    controls.clear();
    tags.clear();
    tagIndex.clear();
}

CControl* VGEditor::getControl(int index)
{
    // Indexes past the list fall back to the frame's own child at that index, which may not be a
    // control.
    if (index >= 0 && index < getControlCount()) return controls[size_t(index)];
    if (!frame) return nullptr;
    return dynamic_cast<CControl*>(frame->getView(index));
}

int VGEditor::getTagOfIndex(int index) { return index >= 0 && index < getControlCount() ? tags[size_t(index)] : -1; }

int VGEditor::findNextIndexWithTag(int tag, int after)
{
    auto found = tagIndex.find(tag);
    if (found == tagIndex.end()) return -1;
    // Example: indexes {2, 5, 9} with after -1 give 2, after 5 give 9, and after 9 give -1.
    auto next = std::upper_bound(found->second.begin(), found->second.end(), after);
    return next == found->second.end() ? -1 : *next;
}

float VGEditor::getValueOfTag(int tag)
{
    int index = findNextIndexWithTag(tag, -1);
    return index < 0 ? -1.0f : controls[size_t(index)]->getValue();
}

int VGEditor::getControlCount() { return int(controls.size()); }

const VaneEdTags& VGEditor::editorTags() const
{
    // A default-constructed set shared by every editor that does not override this.
    static const VaneEdTags defaults;
    return defaults;
}

std::string VGEditor::productName()
{
    // Zero-filled, so the name is empty when the effect is not an AudioEffectX or writes nothing.
    char text[256] = {};
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->getProductString(text);
    return text;
}
