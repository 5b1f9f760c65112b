/*
 * Keeps a row of clickable column headings above an nTable, lined up with its columns, and paints
 * the band behind them. Each add*Column call adds the table column and then a heading at the same
 * index, so headings[i] belongs to table column i; setTable must come first, since every column
 * call returns early without a table. A heading's text may be replaced from any thread: the new
 * string waits in an atomic slot until the drawing thread takes it. A resize of the container is
 * only recorded, and the next drawing pass applies it before painting the band.
 */
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kGrey128 = 0xff808080;
// Worked out in drawSortTriangle: row r spans 2 * half + 1 pixels around the column kIndicatorRows
// - 1 from the left. Ascending, the rows are 1, 3, 5 and 7 wide, so the point is at the top;
// descending, they are 7, 5, 3 and 1 wide.
constexpr int kIndicatorRows = 4;  // the triangle is 2 x 4 - 1 wide

// The sort indicator: a small triangle drawn row by row (the fonts have no
// arrow glyphs), point up when ascending.
// colour is a text colour, 0xffRRGGBB.
void drawSortTriangle(CDrawContext* context, CCoord left, CCoord top, bool descending, uint32_t colour)
{
    context->setFillColor(colorFromWord(kitWordFromRgb(colour & 0xffffff)));
    for (int r = 0; r < kIndicatorRows; ++r) {
        const int half = descending ? kIndicatorRows - 1 - r : r;
        context->fillRect(
            CRect(left + kIndicatorRows - 1 - half, top + r, left + kIndicatorRows + half, top + r + 1));
    }
}

}  // namespace

nTableHeading::nTableHeading(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                             const char* text, float fontSize, float indicatorTop, uint32_t colour, uint32_t colour2,
                             int alignment)
    : nTTKickButton(rect, listener, tag, font, text, fontSize, colour, colour2, alignment), indicatorTop(indicatorTop)
{}

// Deletes a text that was set after the last drawing and never shown.
nTableHeading::~nTableHeading() { delete pendingText.exchange(nullptr); }

void nTableHeading::setSortIndicator(bool shown, bool descending)
{
    sortIndicatorShown = shown;
    sortDescending = descending;
    setDirty(true);
}

void nTableHeading::setText(const char* newText)
{
    // The exchange puts the new string in the slot and hands back the one it replaces, which
    // nothing else can reach any more, so it is deleted here. Only the latest text set before a
    // drawing is kept.
    delete pendingText.exchange(new std::string(newText ? newText : ""));
}

CMouseEventResult nTableHeading::onMouseDown(CPoint& where, int32_t buttons)
{
    // A locked heading takes the press but asks for no move or release, so the button never fires
    // and no tag is reported.
    if (locked) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return nTTKickButton::onMouseDown(where, buttons);
}

void nTableHeading::draw(CDrawContext* context)
{
    setDirty(false);
    CRect r = size;
    // A sortable heading that is held down draws its text one pixel lower.
    if (value != 0 && pressedLook) r.offset(0, 1);
    // The pending text is taken on the drawing thread, which owns text; the slot is left empty for
    // the next setText.
    if (std::string* pending = pendingText.exchange(nullptr)) {
        text = std::move(*pending);
        delete pending;
    }
    // The MIDI-learn colour wins; otherwise sortable headings use the on colour and the rest the
    // off colour. addHeading passes the same colour for both.
    const uint32_t colour = midiLearn ? midiLearnColour : pressedLook ? onColour : offColour;
    drawTTString(context, r, font, text.c_str(), alignment, true, fontSize, 0, colour, textCache.get(), 0, kNoOutline);
    if (!sortIndicatorShown) return;
    float textWidth = 0;
    int textHeight = 0;
    measureTTString(font, text.c_str(), &textWidth, &textHeight, float(mediumFontSize));
    float x = float(size.left) + textWidth + 5;
    // Any nonzero alignment moves the triangle right by half the spare width. For example, width
    // 100 and text 40 give x = left + 40 + 5 + 30.
    if (alignment != 0) x += (float(getWidth()) - textWidth) * 0.5f;
    // Level with the middle of the heading's capitals.
    const CCoord top = std::round(indicatorTop + (float(textHeight) - kIndicatorRows) * 0.5f);
    drawSortTriangle(context, std::round(x), top, sortDescending, kIndicatorColour);
}

nTableContainer::nTableContainer(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                                 const stbtt_fontinfo* font, float headerHeight, float headingTop,
                                 uint32_t headerColour)
    : CGViewContainer(rect, frame), iControl(tag, rect), listener(listener), font(font), headerHeight(headerHeight),
      headingTop(headingTop), headerColour(headerColour), pendingSize(rect)
{
    setTransparency(true);
}

nTableContainer::~nTableContainer() = default;

// Only stores the pointer; no view is added here.
void nTableContainer::setTable(nTable* t) { table = t; }

// Counts the table's columns, not the headings, so the two counts can differ after calls made
// while there was no table.
int nTableContainer::getColumnCount() const { return table ? int(table->getColumns().size()) : 0; }

void nTableContainer::addHeading(const char* text, int index, bool sortable, int32_t tag, int alignment, float x,
                                 float width, uint32_t colour)
{
    if (!table) return;
    int textHeight = 0;
    measureTTString(font, text ? text : "", nullptr, &textHeight, float(mediumFontSize));
    float height = float(textHeight);
    // A new heading is as tall as its text or the tallest heading already added, whichever is
    // more. Earlier headings keep their height.
    for (const nTableHeading* h : headings) height = std::max(height, float(h->getHeight()));
    const float left = table->getMarginLeft() + x;
    const CRect r(left, headingTop, left + width, headingTop + height);
    auto* heading =
        new nTableHeading(r, listener, tag, font, text, float(mediumFontSize), 5, colour, colour, alignment);
    heading->setPressedLook(sortable);
    addView(heading);
    // Registering with the table lets the heading scroll sideways with its column.
    table->addScrolledView(heading);
    // The index is clamped: a negative index inserts at the front, and a large one appends. For
    // example, with 3 headings, index 7 inserts at position 3.
    headings.insert(headings.begin() + std::min(size_t(std::max(index, 0)), headings.size()), heading);
}

void nTableContainer::addTextValueColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                         int32_t headingTag, uint32_t colour, uint32_t colour2, float x, float width,
                                         int alignment, bool tagPlusRow)
{
    if (!table) return;
    // The colour arguments go to the cells; the heading always uses kHeadingColour.
    table->addTextValueColumn(index, tag, readOnly, colour, colour2, x, width, alignment, tagPlusRow);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::addSelectorColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                        int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                                        bool tagPlusRow)
{
    if (!table) return;
    table->addSelectorColumn(index, tag, readOnly, colour, x, width, alignment, tagPlusRow);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::addNameColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                    int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                                    bool tagPlusRow)
{
    if (!table) return;
    table->addNameColumn(index, tag, readOnly, colour, x, width, alignment, tagPlusRow);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::addRowNumberColumn(const char* heading, int index, bool sortable, int32_t headingTag,
                                         uint32_t colour, int alignment, int kind, float x, float width)
{
    if (!table) return;
    table->addRowNumberColumn(index, colour, alignment, kind, x, width);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::addTextColumn(const char* heading, int index, bool sortable, int32_t headingTag, uint32_t colour,
                                    int alignment, const char* text, bool tagPlusRow, float x, float width)
{
    if (!table) return;
    table->addTextColumn(index, colour, alignment, text, tagPlusRow, x, width);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::addOnOffColumn(const char* heading, int index, int64_t tag, bool readOnly, bool sortable,
                                     int32_t headingTag, uint32_t colour, int headingAlignment, float x, float width,
                                     bool tagPlusRow)
{
    if (!table) return;
    // The on/off cells get kGrey128 as their second colour.
    table->addOnOffColumn(index, tag, readOnly, colour, kGrey128, x, width, tagPlusRow);
    addHeading(heading, index, sortable, headingTag, headingAlignment, x, width, kHeadingColour);
}

void nTableContainer::addLinkColumn(const char* heading, int index, int64_t tag, bool readOnly, uint32_t colour,
                                    int headingAlignment, uint32_t colour2, float x, float width)
{
    if (!table) return;
    // Link columns always pass true for tagPlusRow, and their headings can't sort and carry tag
    // -1.
    table->addLinkColumn(index, tag, readOnly, colour, colour2, x, width, true);
    addHeading(heading, index, false, -1, headingAlignment, x, width, kHeadingColour);
}

void nTableContainer::addMenuColumn(const char* heading, int index, int64_t tag, const char* menuText, bool sortable,
                                    int32_t headingTag, uint32_t colour, float x, float width, int alignment,
                                    bool tagPlusRow)
{
    if (!table) return;
    table->addMenuColumn(index, tag, menuText, colour, alignment, x, width, tagPlusRow);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::addButtonColumn(const char* heading, int index, int64_t tag, const char* buttonText,
                                      bool sortable, int32_t headingTag, uint32_t colour, float x, float width,
                                      int alignment, bool tagPlusRow)
{
    if (!table) return;
    table->addButtonColumn(index, tag, buttonText, colour, alignment, x, width, tagPlusRow);
    addHeading(heading, index, sortable, headingTag, alignment, x, width, kHeadingColour);
}

void nTableContainer::removeColumn(int index)
{
    // The table drops the column even when index has no heading; the heading side stops at the
    // range check.
    if (table) table->removeColumn(index);
    if (index < 0 || index >= int(headings.size())) return;
    nTableHeading* heading = headings[size_t(index)];
    headings.erase(headings.begin() + index);
    // The heading leaves the table's scrolled views before removeView releases it, so the table
    // holds no pointer to a released view.
    if (table) table->removeScrolledView(heading);
    removeView(heading, true);
}

void nTableContainer::setHeadingPosition(int index, float x, float width)
{
    if (index < 0 || index >= int(headings.size())) return;
    nTableHeading* heading = headings[size_t(index)];
    const float left = (table ? table->getMarginLeft() : 0.0f) + x;
    CRect r = heading->getViewSize();
    r.left = left;
    r.right = left + width;
    // The resize does not invalidate, so invalid() asks for the redraw.
    heading->setViewSize(r, false);
    heading->invalid();
}

void nTableContainer::setColumnPosition(int index, float x, float width)
{
    // The index is checked against the headings, not the table's columns.
    if (index < 0 || index >= int(headings.size())) return;
    if (table) table->setColumnPosition(index, x, width);
    // A moved column's heading takes presses where it is now drawn.
    setHeadingPosition(index, x, width);
    nTableHeading* heading = headings[size_t(index)];
    heading->setMouseableArea(heading->getViewSize());
}

void nTableContainer::setSortColumn(int column, bool descending)
{
    // Any column with no heading, such as -1, hides every indicator. The descending flag matters
    // only for the one heading shown.
    for (size_t i = 0; i < headings.size(); ++i) headings[i]->setSortIndicator(int(i) == column, descending);
}

void nTableContainer::setHeadingText(int index, const char* text)
{
    if (index >= 0 && index < int(headings.size())) headings[size_t(index)]->setText(text);
}

nTableHeading* nTableContainer::findHeading(int32_t tag) const
{
    for (nTableHeading* heading : headings)
        if (heading->getTag() == tag) return heading;
    return nullptr;
}

void nTableContainer::setViewSize(const CRect& rect, bool)
{
    // Only records the size: checkUpdate then asks for a drawing pass, and drawHeaderBackground
    // applies it.
    pendingSize = rect;
    resizePending = true;
}

bool nTableContainer::checkUpdate(const CRect& updateRect) const
{
    // A pending resize makes every update rectangle count, so the pass that applies it is never
    // skipped.
    return resizePending || updateRect.rectOverlap(size);
}

void nTableContainer::drawHeaderBackground(CDrawContext* context)
{
    if (resizePending) {
        resizePending = false;
        // The base class is called directly, because this class's own setViewSize only records the
        // size.
        CGViewContainer::setViewSize(pendingSize, true);
        CGViewContainer::setMouseableArea(pendingSize);
    }
    // An empty rectangle paints nothing, but a pending resize has already been applied.
    if (getWidth() <= 0 || getHeight() <= 0) return;
    const CRect band(size.left, size.top, size.right, size.top + headerHeight);
    context->setFillColor(colorFromWord(headerColour));
    context->fillRect(band);
}

void nTableContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    drawHeaderBackground(context);
    // The band and any pending resize are handled even when the container is hidden.
    if (!hidden) CViewContainer::drawRect(context, updateRect);
}
