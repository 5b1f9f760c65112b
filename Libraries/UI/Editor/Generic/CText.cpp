/*
 * A parameter's value text, drawn centred with a pixel font until a double click opens the kit's
 * edit field on the editor's current display text. When the field loses the focus, a confirmed or
 * still-open entry is sent to the editor as text; otherwise the value is shown again. Every
 * setValue reloads the display text from the editor.
 */
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/Generic/GenericEditorControls.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Platform/kit/CFrame.h"

CText::CText(const CRect& rect, int32_t tag, CBitmap* strip, CBitmap* background, VGEditor* editor)
    : CTextEdit(rect, nullptr, tag, nullptr, nullptr, 0), editor(editor), pixels(rect, background)
{
    font.init(dynamic_cast<CDIB*>(strip), kPixelFontCellWidth, kPixelFontCellHeight, kPixelFontSpacing);
    refreshText();
    setFontColor(kBlackCColor);
    setBackColor(kWhiteCColor);
    setDirty(true);
}

void CText::refreshText()
{
    char text[256] = {};
    if (editor) editor->getDisplayText(tag, text, 0, -1);
    setText(text);
}

void CText::draw(CDrawContext* context)
{
    // While the field is open, the kit draws its own edit box instead of the pixel font.
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    pixels.clear();
    pixels.drawCentredText(font, getText().c_str());
    pixels.show(context, size);
    drawHighlight(context, size);
    setDirty(false);
}

CMouseEventResult CText::onMouseDown(CPoint&, int32_t buttons)
{
    // Only a double click opens the field; a click on the field that is already focused is left to
    // the kit.
    if (!(buttons & kDoubleClick) || (frame && frame->getFocusView() == this)) return kMouseEventNotHandled;
    // The field opens on the current text.
    refreshText();
    if (frame)
        frame->setFocusView(this);
    else
        takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CText::takeFocus()
{
    // Each opening starts unconfirmed, so an earlier confirm cannot carry over.
    confirmed = false;
    CTextEdit::takeFocus();
}

void CText::confirm()
{
    if (isEditing()) confirmed = true;
    CTextEdit::confirm();
}

void CText::looseFocus()
{
    // While this view is still the frame's focus, only the focus is cleared here; the commit below
    // runs on a call made once it no longer is.
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
        return;
    }
    // Losing the focus while the field is open confirms it too.
    const bool taken = confirmed || isEditing();
    confirmed = false;
    CTextEdit::looseFocus();
    if (taken) {
        if (editor) editor->setParameterFromText(tag, getText().c_str(), false);
    } else {
        // A cancelled entry: setValue reloads the editor's text of the current value.
        setValue(getValue());
        setDirty(true);
    }
}

void CText::setValue(float v)
{
    CTextEdit::setValue(v);
    refreshText();
}
