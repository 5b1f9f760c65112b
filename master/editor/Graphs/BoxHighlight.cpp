/*
 * Finds tagged boxes in a view tree and gives each one a BoxHighlight child. A BoxHighlight is a
 * transparent view that ignores the mouse, matches its box's size and strokes a frame just inside
 * the box's edge. boxOfHighlightTag maps a highlight tag to its box's tag. boxHighlight searches
 * depth-first for the box, then reuses or adds its frame. setLit switches between the lit and the
 * resting colour. showRestingFrames runs after layout so that each resting frame exists and takes
 * its box's new size.
 */
#include "master/editor/Graphs/BoxHighlight.h"

#include "master/editor/Graphs/Paint.h"
#include "master/engine/RareriEditorTags.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CViewContainer.h"

namespace rareri {

namespace {

// The macro boxes' and the keyboard's and creator's highlight tags.
constexpr int kMacroListHighlight = 749, kMacroSettingsHighlight = 750, kKeyboardHighlight = 751,
              kScaleCreatorHighlight = 752;

// Depth-first and parent before children. The first container whose own tag matches wins, so a
// deeper box with the same tag is never reached.
CViewContainer* findBox(CView* root, int tag)
{
    auto* container = dynamic_cast<CViewContainer*>(root);
    if (!container) return nullptr;
    // Only a view that is both a container and an iControl can match.
    if (auto* box = dynamic_cast<iControl*>(root); box && box->getTag() == tag) return container;
    for (CView* child : container->getChildren())
        if (CViewContainer* found = findBox(child, tag)) return found;
    return nullptr;
}

}  // namespace

int boxOfHighlightTag(int tag)
{
    switch (tag) {
        case kGUIScaleInfoHighlight: return kGUIScaleInfoBox;
        case kMacroListHighlight: return kGUIMacroListBox;
        case kMacroSettingsHighlight: return kGUIMacroSettingsBox;
        case kKeyboardHighlight: return kGUIKeyboardBox;
        case kScaleCreatorHighlight: return kGUIScaleCreatorBox;
        // The tuning table frame and the MIDI drop frame use their box's own tag as their
        // highlight tag.
        case kGUITuningTableFrame: return kGUITuningTableFrame;
        case kGUIMidiDropFrame: return kGUIMidiDropFrame;
        default: return -1;
    }
}

BoxHighlight::BoxHighlight(bool resting) : CView(CRect()), resting(resting)
{
    setMouseEnabled(false);
    setTransparency(true);
}

void BoxHighlight::fitBox()
{
    const CView* box = getParentView();
    if (!box) return;
    // The frame lives in its box's coordinates, so it starts at 0,0 with the box's width and
    // height.
    const CRect whole(0, 0, box->getWidth(), box->getHeight());
    if (whole != getViewSize()) setViewSize(whole);
}

void BoxHighlight::setLit(bool on)
{
    fitBox();
    // fitBox runs even when the state is unchanged, so a resized box is picked up. A redraw is
    // asked for only on a change.
    if (on == lit) return;
    lit = on;
    invalid();
}

void BoxHighlight::draw(CDrawContext* context)
{
    // The dirty mark is cleared even when nothing is drawn.
    setDirty(false);
    // An unlit frame with no resting frame draws nothing.
    if (!(lit || resting) || !context) return;
    // The lines are drawn in 0xAARRGGBB.
    const uint32_t colour = argbOfKitWord(lit ? kLitColour : kRestingColour);
    const float w = float(getWidth()), h = float(getHeight());
    // Each line is 2 wide and centred 1 inside, so it covers 0 to 2 within the box and none of it
    // is clipped. On a box 200 wide the sides lie at x 1 and x 199.
    const float in = 1;  // two points wide, inside the box
    paintLine(context, in, in, w - in, in, colour, 2);
    paintLine(context, w - in, in, w - in, h - in, colour, 2);
    paintLine(context, w - in, h - in, in, h - in, colour, 2);
    paintLine(context, in, h - in, in, in, colour, 2);
}

BoxHighlight* boxHighlight(CView* root, int boxTag)
{
    CViewContainer* box = findBox(root, boxTag);
    if (!box) return nullptr;
    for (CView* child : box->getChildren())
        if (auto* highlight = dynamic_cast<BoxHighlight*>(child)) return highlight;
    // Every box except the MIDI drop frame gets a resting frame.
    auto* highlight = new BoxHighlight(boxTag != kGUIMidiDropFrame);
    // The frame is added last, so it draws after the box's other children.
    box->addView(highlight);
    highlight->fitBox();
    return highlight;
}

void showRestingFrames(CView* root)
{
    for (int tag : {int(kGUIScaleInfoHighlight), kMacroListHighlight, kMacroSettingsHighlight, kKeyboardHighlight,
                    kScaleCreatorHighlight, int(kGUITuningTableFrame)})
        if (BoxHighlight* highlight = boxHighlight(root, boxOfHighlightTag(tag))) highlight->fitBox();
}

}  // namespace rareri
