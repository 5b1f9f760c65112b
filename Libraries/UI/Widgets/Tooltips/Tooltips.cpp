/*
 * Implements tooltip views that show editor text. TagTextView fetches the display text for its tag
 * on each setValue and raises a change flag. MouseoverTooltip takes that flag in draw to wrap the
 * text and place its box near the pointer. SliderTooltip holds size changes until its next draw.
 * The two tooltips make their box bitmap at draw and drop it when their box changes. nToolTips is
 * a clickable text bar with an optional information circle.
 */
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"

#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

namespace {

constexpr uint32_t kBlackWord = 0xff000000, kWhiteWord = 0xffffffff;

// A black box with a white frame one device pixel wide.
CDIB* makeBoxBitmap(CDrawContext* context, const CRect& r)
{
    return createRoundedRectBitmap(context, float(r.width()), float(r.height()), 0, kBlackWord, kWhiteWord, 0);
}

}  // namespace

TagTextView::TagTextView(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                         const stbtt_fontinfo* font, int alignment, float fontSize)
    : CControl(rect, listener, tag), editor(editor), font(font), alignment(alignment), fontSize(fontSize)
{
    // Takes no mouse events.
    setMouseEnabled(false);
}

void TagTextView::setValue(float newValue)
{
    CControl::setValue(newValue);
    char buffer[256] = {};
    // The zeroed buffer stays empty without an editor; forcing the last byte to 0 keeps the string
    // ending inside the buffer.
    if (editor) editor->getDisplayText(tag, buffer, 0, -1);
    buffer[sizeof buffer - 1] = 0;
    text = buffer;
    // Layout is left to draw; the flag tells MouseoverTooltip to lay out again.
    textChanged.set();
    setDirty(true);
}

MouseoverTooltip::MouseoverTooltip(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                                   const stbtt_fontinfo* font, int alignment, float fontSize, int lineCount)
    : TagTextView(rect, listener, tag, editor, font, alignment, fontSize), lineCount(std::max(1, lineCount)),
      lineBitmaps(size_t(this->lineCount))
{
    setVisible(false);
}

void MouseoverTooltip::layOut()
{
    // The box may change size, so its bitmap is rebuilt at the next draw.
    background.reset();
    // Lines wrap to the frame's width, or to the view's right edge from 0 without a frame, less a
    // margin each side.
    const CRect whole = frame ? frame->getViewSize() : CRect(0, 0, size.right, size.bottom);
    const auto measure = [this](const std::string& line) {
        float width = 0;
        measureTTString(font, line.c_str(), &width, nullptr, fontSize);
        return width;
    };
    lines.clear();
    if (!text.empty()) lines = wrapLines(text, float(whole.width()) - 2 * kMargin, lineCount, measure).lines;
    // Empty text gives no lines, and draw then shows nothing and keeps the old box.
    if (lines.empty()) return;

    CRect box(whole.left, size.top, whole.right, size.bottom);
    // A single line shrinks the box to its measured width plus margins; more lines span the whole
    // width.
    if (lines.size() == 1) box.right = whole.left + measure(lines[0]) + 2 * kMargin;
    // The bottom stays put and the box grows upward; for example, 2 lines at font size 12 give a
    // height of 2 margins + 24.
    box.top = box.bottom - (2 * kMargin + CCoord(lines.size()) * fontSize);
    CPoint pointer;
    // The box starts at the frame's left edge, so this puts its left edge at the pointer's x.
    if (frame && frame->getCurrentMouseLocation(pointer)) box.offset(pointer.x, 0);
    // Pushed back left to keep its right edge inside, then down if its top is above the frame.
    if (box.right > whole.right) box.offset(whole.right - box.right, 0);
    if (box.top < whole.top) box.offset(0, whole.top - box.top);
    setViewSize(box);
    setMouseableArea(box);
}

void MouseoverTooltip::draw(CDrawContext* context)
{
    // Cleared first, so every early return below still leaves the view clean.
    setDirty(false);
    if (size.isEmpty()) return;
    // take clears the flag, so layout runs once per text change.
    if (textChanged.take()) layOut();
    if (lines.empty()) return;
    if (!background) background.reset(makeBoxBitmap(context, size));
    background->draw(context, size);
    for (size_t i = 0; i < lines.size(); ++i) {
        const CRect band(size.left + kMargin, size.top + CCoord(i) * fontSize, size.right - kMargin,
                         size.top + kMargin + CCoord(i + 1) * fontSize);
        drawTTString(context, band, font, lines[i].c_str(), alignment, true, fontSize, 0, valueColour,
                     lineBitmaps[i].get(), 0, kNoOutline);
    }
}

SliderTooltip::SliderTooltip(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                             const stbtt_fontinfo* font)
    : TagTextView(rect, listener, tag, editor, font, 1, float(mediumFontSize)), pendingRect(rect)
{
    setVisible(false);
}

void SliderTooltip::setViewSize(const CRect& rect, bool)
{
    // Only stored; draw applies it, with invalidation, and the invalidate argument is ignored.
    pendingRect = rect;
    sizePending = true;
}

// A pending size needs a draw even when the update area misses the current box, since that draw is
// where the size is applied.
bool SliderTooltip::checkUpdate(const CRect& updateRect) const { return sizePending || updateRect.rectOverlap(size); }

void SliderTooltip::draw(CDrawContext* context)
{
    setDirty(false);
    if (sizePending) {
        sizePending = false;
        // Dropped so the box bitmap is made again at the new size.
        background.reset();
        CControl::setViewSize(pendingRect, true);
    }
    if (size.isEmpty()) return;
    // The flag is only cleared: this tooltip's size comes from setViewSize, so there is nothing to
    // lay out.
    textChanged.take();
    if (!background) background.reset(makeBoxBitmap(context, size));
    background->draw(context, size);
    const CRect band(size.left + kMargin, size.top, size.right, size.top + kMargin + fontSize);
    drawTTString(context, band, font, text.c_str(), alignment, true, fontSize, 0, valueColour, valueBitmap.get(), 0,
                 kNoOutline);
}

nToolTips::nToolTips(const CRect& rect, int32_t tag, const stbtt_fontinfo* font, uint32_t textColour,
                     uint32_t iconColour, bool framed)
    : CStaticTextLabel(rect, "Tooltips", font, 0, largeFontSize, 0, 0, textColour), iconColour(iconColour),
      framed(framed)
{
    // Set directly, since the label constructor takes no tag.
    this->tag = tag;
}

CMouseEventResult nToolTips::onMouseDown(CPoint&, int32_t buttons)
{
    // A click on the bar tells its listener its tag (the editor hides it).
    if (tag < 0 || !listener || !(buttons & kLButton)) return kMouseEventNotHandled;
    listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nToolTips::setText(const char* newText)
{
    // Copied into the fixed text buffer, bounded by its size; null counts as empty.
    copyUtf8Bounded(text, sizeof text, newText ? newText : "");
    setDirty(true);
}

void nToolTips::setTextColour(uint32_t textColour)
{
    colour = textColour;
    setDirty(true);
}

void nToolTips::setShowIcon(bool on)
{
    showIcon = on;
    setDirty(true);
}

void nToolTips::setAlignment(int newAlignment)
{
    alignment = newAlignment;
    setDirty(true);
}

void nToolTips::setFontSize(int size)
{
    fontSize = size;
    setDirty(true);
}

void nToolTips::draw(CDrawContext* context)
{
    setDirty(false);
    // Made once: a 19 by 19 square with corner radius 9.5, a circle.
    if (!iconBitmap)
        iconBitmap.reset(createFramedRoundedRectBitmap(context, iconColour, kBlackWord, 3, 19, 19, 9.5f, 0));
    // The bar is inset 4 pixels at the left, right and bottom.
    const CRect r(size.left + 4, size.top, size.right - 4, size.bottom - 4);
    if (framed) {
        context->setFillColor(CColor{3, 3, 3, 255});
        context->setFrameColor(CColor{21, 26, 30, 255});
        context->drawRect(r, kDrawFilledAndStroked);
    }
    CRect textRect = r;
    int textAlignment = alignment;
    if (showIcon) {
        const CRect square(r.left + 3, r.top + 3, r.left + 22, r.top + 22);
        iconBitmap->draw(context, square);
        // The "i" box sits 1 pixel right of and 1 pixel above the circle's square.
        const CRect glyph(square.left + 1, square.top - 1, square.right, square.bottom);
        // The information sign: an "i" in the circle (the editors' fonts have
        // no icon glyph of their own).
        drawTTString(context, glyph, font, "i", 1, true, 12, 0, textColour(21, 26, 30), glyphBitmap.get(), 0, kNoOutline);
        // The text then starts 8 pixels right of the circle in an 18-pixel band, left-aligned
        // whatever setAlignment chose.
        textRect = CRect(square.right + 8, r.top + 2, size.right - 5, r.top + 20);
        textAlignment = 0;
    }
    drawTTString(context, textRect, font, text, textAlignment, true, float(fontSize), 0, colour,
                 textBitmap.get(), 0, kNoOutline);
}
