#include "Libraries/GLDraw/TextEditOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Platform/kit/CTextEdit.h"

namespace {

constexpr float kTextHeight = 15.0f;
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kSelectionGrey = 0xFF7F7F7F;

float widthOf(const stbtt_fontinfo* font, const std::string& text, int* height = nullptr)
{
    float width = 0;
    int h = 0;
    measureTTString(font, text.c_str(), &width, &h, kTextHeight);
    if (height) *height = h;
    return width;
}

// The part of the frame a view's containers show, in frame coordinates: a
// field in a row scrolled half out of a list is cut at the list's edge.
CRect areaShownTo(const CView& view)
{
    CRect shown(-1e9, -1e9, 1e9, 1e9);
    for (const CView* parent = view.getParentView(); parent; parent = parent->getParentView())
        shown.bound(parent->frameRect());
    return shown;
}

}  // namespace

void drawTextEditOverlay(CGLContext* context, const CTextEdit& field, const stbtt_fontinfo* font, int64_t seconds)
{
    if (!context || !field.isEditing()) return;
    const std::string& text = field.getEditText();
    const size_t start = field.getSelectionStart(), end = field.getSelectionEnd();
    const float before = float(int(widthOf(font, text.substr(0, start))));
    const float selected = widthOf(font, text.substr(start, end - start));
    int textHeight = 0;
    float textWidth = widthOf(font, text, &textHeight);
    if (textWidth == 0 && textHeight == 0) widthOf(font, "-", &textHeight);

    // A field narrower than its text (a note name) grows to the right while
    // it is typed into, so that the text shows whole.
    CRect box = field.frameRect();
    box.right = std::max(box.right, box.left + std::ceil(textWidth) + 8);
    box.offset(context->offset.x, context->offset.y);
    CRect shown = areaShownTo(field);
    shown.offset(context->offset.x, context->offset.y);
    shown.bound(box);
    if (shown.isEmpty()) return;
    // Drawn only where the field shows: the box cut to that part, the text
    // and caret clipped to it.
    const CRect savedClip = context->getClipRect();
    context->setClipRect(CRect(shown).bound(savedClip));
    drawGLRect(context, shown, 2, kBlack, kWhite);

    const float left = float(box.left) + (float(box.width()) - textWidth) / 2;
    const float top = float(box.top) + (float(box.height()) - float(textHeight) + 1) / 2;
    const CRect selection(left + before, top, left + before + float(int(selected)), top + kTextHeight);
    if (selection.width() > 0)
        drawGLRect(context, CRect(selection).bound(shown), 1, kSelectionGrey, 0);
    else if (seconds % 2 != 0)
        drawGLRect(context, CRect(selection.left, selection.top, selection.left + 1, selection.bottom).bound(shown), 1,
                   kWhite, 0);
    // Opaque white: the string's colour is premultiplied by its alpha, so
    // any less would fade the typed text, and none would hide it.
    context->drawBakedString(text.c_str(), CPoint{left, top}, font, kWhite, 0, kTextHeight);
    context->setClipRect(savedClip);
}
