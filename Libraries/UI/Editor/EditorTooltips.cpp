/*
 * Moves the editor's two tooltip views on each tick. For the mouse-over tooltip, the code tracks
 * the view under the pointer that offers help (source) and when it became the candidate (since).
 * Once the pointer has stayed more than 1000 ms, the tooltip shows with the effect's value of that
 * view's tag; a gesture or a view without help hides it. The read-out latches onto a horizontal
 * LineFader dragged with the left button and holds it with remember until the drag ends or the
 * fader leaves the frame, refreshing its value every tick meanwhile.
 */
#include "Libraries/UI/Editor/EditorTooltips.h"

#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/CFrame.h"
#include "Platform/vst2/AudioEffectX.h"

CView* EditorTooltips::viewUnderPointer(CFrame& frame, const CPoint& where)
{
    // A table answers for itself; look at the cell under the pointer inside
    // it, in the table's own (scrolled) coordinates.
    CView* under = frame.getViewAt(where, true);
    // Without this the table itself would be the candidate, and the views in its cells would never
    // be found.
    if (auto* table = dynamic_cast<nTable*>(under)) return table->getCellViewAt(table->frameToLocal(where));
    return under;
}

void EditorTooltips::forget()
{
    // The views are only dropped, not hidden: they left with the layout.
    mouseoverTooltip = sliderTooltip = nullptr;
    source = nullptr;
    releaseFader();
}

void EditorTooltips::releaseFader()
{
    // Balances the remember made when the read-out latched onto this fader.
    if (fader) fader->forget();
    fader = nullptr;
}

void EditorTooltips::hideMouseover()
{
    source = nullptr;
    if (mouseoverTooltip && mouseoverTooltip->isVisible()) {
        mouseoverTooltip->setVisible(false);
        // Tag -1 ties the hidden tooltip to no parameter.
        mouseoverTooltip->setTag(-1);
    }
}

void EditorTooltips::tickMouseover(CFrame& frame, const CPoint& where, int64_t now, bool gestureActive,
                                   AudioEffect* effect)
{
    if (gestureActive) {
        hideMouseover();
        return;
    }
    if (!mouseoverTooltip) return;
    CView* under = viewUnderPointer(frame, where);
    auto* candidate = dynamic_cast<nCanMouseoverTooltip*>(under);
    if (!candidate) {
        hideMouseover();
        return;
    }
    const bool wants = candidate->wantsMouseoverTooltip();
    // hideMouseover also clears source, so after any hide or gesture the same view counts as new
    // again and its delay restarts.
    if (candidate != source && wants) {
        // Straight from another view with help: its text goes at once, and
        // this view's shows after its own rest.
        hideMouseover();
        source = candidate;
        since = now;
    } else if (wants && !mouseoverTooltip->isVisible() && since != 0 && now - since > 1000) {
        CRect area = frame.getViewSize();
        // The tooltip may use the frame's whole width, from its top down to the pointer.
        area.bottom = where.y;
        const auto tag = int32_t(candidate->getMouseoverTooltipTag());
        mouseoverTooltip->setTag(tag);
        mouseoverTooltip->setViewSize(area);
        mouseoverTooltip->setMouseableArea(area);
        mouseoverTooltip->setVisible(true);
        const float value = effect ? effect->getParameter(tag) : 0.0f;
        // A control inside a table row gets its value through the row rather than directly.
        auto* row = under ? dynamic_cast<nTableRow*>(under->getParentView()) : nullptr;
        if (row)
            row->setControlValueForTag(mouseoverTooltip, tag, value);
        else
            mouseoverTooltip->setValue(value);
        mouseoverTooltip->invalid();
    } else if (!wants && mouseoverTooltip->isVisible()) {
        hideMouseover();
    }
}

void EditorTooltips::tickSliderReadout(CFrame& frame, AudioEffect* effect)
{
    if (!sliderTooltip) return;
    CPoint where;
    if (!frame.getCurrentMouseLocation(where)) return;
    // The read-out belongs to the striped faders only.
    auto* dragged = dynamic_cast<LineFader*>(viewUnderPointer(frame, where));
    const auto leftDrag = [](const nFader* f) {
        return f && (f->getDragMode() & nFader::kDragBit) && !(f->getDragMode() & nFader::kRightBit);
    };
    // A fader already held keeps the read-out, so another one under the pointer cannot take over
    // until the first is released.
    if (dragged && !dragged->isVertical() && leftDrag(dragged) && !fader) {
        fader = dragged;
        fader->remember();
        const CRect f = dragged->frameRect();
        const CCoord bottom = f.top - 5;
        // Five pixels above the fader, one medium text line plus a margin on each side tall: a
        // fader with top 200 gives bottom 195 and top 195 minus the font size minus twice the
        // margin.
        const CCoord top = bottom - mediumFontSize - 2 * SliderTooltip::kMargin;
        const CRect area(f.left, top, f.right, bottom);
        sliderTooltip->setTag(dragged->getTag());
        sliderTooltip->setViewSize(area);
        sliderTooltip->setMouseableArea(area);
        sliderTooltip->setVisible(true);
        sliderTooltip->setValue(effect ? effect->getParameter(dragged->getTag()) : 0.0f);
        sliderTooltip->invalid();
    }
    const bool stillShown = fader && fader->getFrame() == &frame;
    // With no fader held there is nothing to release; while the drag goes on in this frame, only
    // the shown value is refreshed.
    if (!fader || (stillShown && leftDrag(fader))) {
        if (sliderTooltip->isVisible() && effect) sliderTooltip->setValue(effect->getParameter(sliderTooltip->getTag()));
        return;
    }
    releaseFader();
    sliderTooltip->setVisible(false);
    sliderTooltip->setTag(-1);
    sliderTooltip->invalid();
}
