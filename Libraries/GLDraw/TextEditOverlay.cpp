#include "Libraries/GLDraw/TextEditOverlay.h"

#include <algorithm>
#include <chrono>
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

// Where the caret stands before offset, from the text's left edge: whole
// pixels, as it is drawn.
float caretX(const stbtt_fontinfo* font, const std::string& text, size_t offset)
{
    return float(int(widthOf(font, text.substr(0, offset))));
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

TextEditLayout layOutTextEdit(const CTextEdit& field, const stbtt_fontinfo* font)
{
    TextEditLayout layout;
    const std::string& text = field.getEditText();
    layout.textWidth = widthOf(font, text, &layout.textHeight);
    if (layout.textWidth == 0 && layout.textHeight == 0) widthOf(font, "-", &layout.textHeight);
    // A field narrower than its text (a note name) grows to the right while
    // it is typed into, so that the text shows whole.
    layout.box = field.frameRect();
    layout.box.right = std::max(layout.box.right, layout.box.left + std::ceil(layout.textWidth) + 8);
    layout.shown = field.areaShownByParents();
    layout.shown.bound(layout.box);
    layout.left = float(layout.box.left) + (float(layout.box.width()) - layout.textWidth) / 2;
    layout.top = float(layout.box.top) + (float(layout.box.height()) - float(layout.textHeight) + 1) / 2;
    return layout;
}

size_t textEditOffsetAt(const CTextEdit& field, const stbtt_fontinfo* font, CCoord x)
{
    const std::string& text = field.getEditText();
    const float at = float(x) - layOutTextEdit(field, font).left;
    size_t best = 0;
    float bestDistance = std::fabs(at);
    for (size_t offset = 1; offset <= text.size(); ++offset) {
        if (offset < text.size() && isContinuation(text[offset])) continue;
        const float distance = std::fabs(at - caretX(font, text, offset));
        if (distance < bestDistance) {
            best = offset;
            bestDistance = distance;
        }
    }
    return best;
}

void drawTextEditOverlay(CGLContext* context, const CTextEdit& field, const stbtt_fontinfo* font, int64_t seconds)
{
    if (!context || !field.isEditing()) return;
    const std::string& text = field.getEditText();
    const size_t start = field.getSelectionStart(), end = field.getSelectionEnd();
    const float before = caretX(font, text, start);
    const float selected = widthOf(font, text.substr(start, end - start));

    TextEditLayout layout = layOutTextEdit(field, font);
    const CPoint offset = context->offset;
    layout.box.offset(offset.x, offset.y);
    layout.shown.offset(offset.x, offset.y);
    if (layout.shown.isEmpty()) return;
    const CRect& shown = layout.shown;
    const float left = layout.left + float(offset.x), top = layout.top + float(offset.y);
    // Drawn only where the field shows: the box cut to that part, the text
    // and caret clipped to it.
    const CRect savedClip = context->getClipRect();
    context->setClipRect(CRect(shown).bound(savedClip));
    drawGLRect(context, shown, 2, kBlack, kWhite);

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

int64_t wallClockSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool TextEntryWatch::changed(const CTextEdit* field, int64_t second)
{
    if (!field) second = -1;
    bool different = second != caretSecond;
    caretSecond = second;
    // The field drawn over the views may be wider than its own rectangle,
    // so a change of its text draws it anew.
    if (field && (field->getEditText() != text || field->getSelectionStart() != selectionStart ||
                  field->getSelectionEnd() != selectionEnd)) {
        text = field->getEditText();
        selectionStart = field->getSelectionStart();
        selectionEnd = field->getSelectionEnd();
        different = true;
    }
    return different;
}
