/*
 * Draws a parameter's name in software with the pixel font of a bitmap strip; the name is asked of
 * the editor once, when the control is made.
 */
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/Generic/GenericEditorControls.h"
#include "Libraries/UI/Editor/VGEditor.h"

CParamName::CParamName(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* strip, CBitmap* background,
                       VGEditor* editor)
    : nControl(rect, listener, tag, background)
{
    font.init(dynamic_cast<CDIB*>(strip), kPixelFontCellWidth, kPixelFontCellHeight, kPixelFontSpacing);
    // The editor's texts are at most 256 bytes; the buffer leaves room.
    if (editor) editor->getTagName(tag, name);
    setDirty(true);
}

void CParamName::draw(CDrawContext* context)
{
    // Each draw clears the canvas and renders the whole name again, centred.
    pixels.clear();
    pixels.drawCentredText(font, name);
    pixels.show(context, size);
    drawHighlight(context, size);
    setDirty(false);
}
