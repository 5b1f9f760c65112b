/*
 * Builds one row: a grey, right-aligned label over the left half, and over the right half one or
 * two value fields with an optional link button between them. The fields report under tag and tag
 * + 1. With a snap tag they are snapping fields whose free drags report under the snap tag and the
 * one after it. setSnap later changes the snapping of whichever fields were made.
 */
#include "Libraries/UI/Widgets/Values/nVaneDualControlText.h"

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kUnitColour = textColour(76, 160, 223);

}  // namespace

nVaneDualControlText::nVaneDualControlText(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                                           VGEditor* editor, const stbtt_fontinfo* font, const DualRowSpec& spec)
    : CGViewContainer(rect, frame)
{
    setTransparency(true);
    // h is half the row's width: with a width of 200 the label spans 0..100, the first field
    // 106..143, the link button 143..161 and the second field 161..197.
    const CCoord h = size.width() / 2, height = nVaneControlText::kRowHeight;
    label = new CStaticTextLabel(CRect(0, 0, h, height), rowLabelText(editor, tag, spec.label).c_str(), font,
                                 kRightText, mediumFontSize, 0, 0, textColour(128, 128, 128));
    label->setTag(-1);
    addView(label);
    auto field = [&](const CRect& r, int32_t fieldTag, int32_t freeTag) -> CTTText* {
        if (spec.snapTag >= 0) {
            auto* snapped = new nSnappedTTText(r, listener, fieldTag, editor, font, 1, 0.1, spec.snapStep, kCenterText,
                                               mediumFontSize, kValueColour, spec.toggleDefault, kUnitColour,
                                               spec.steps, false);
            snapped->setFreeDrag(freeTag, 2);
            return snapped;
        }
        return new CTTText(r, listener, fieldTag, editor, font, 1, 0.1, spec.snapStep, kCenterText, mediumFontSize,
                           kValueColour, spec.toggleDefault, kUnitColour, spec.steps, false);
    };
    firstField = field(CRect(h + 6, 0, h + 43, height), tag, spec.snapTag);
    addView(firstField);
    if (spec.linkTag >= 0) {
        // The link toggle reports under the link tag.
        linkButton = new nLinkIconButton(CRect(h + 43, 0, h + 61, height), listener, spec.linkTag, font, 0xff8bafc6,
                                         0xff808080);
        addView(linkButton);
    }
    // A snap tag always brings the second field, whatever single says.
    if (spec.snapTag >= 0 || !spec.single) {
        secondField = field(CRect(h + 61, 0, h + 97, height), tag + 1, spec.snapTag + 1);
        addView(secondField);
    }
}

void nVaneDualControlText::setSnap(float snapStep, int numSteps)
{
    // A row made without a second field leaves it null, so only the first field is changed.
    for (CTTText* f : {firstField, secondField})
        if (f) f->setSnap(snapStep, numSteps, 1);
}
