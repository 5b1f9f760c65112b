/*
 * Builds and keeps one table row as a container of cell widgets, one slot per column record of the
 * owning table, with null slots where a column has no width so that cells[i] always pairs with
 * columns[i]. buildCells makes the cells from scratch, updateCells keeps them and only re-derives
 * what depends on the row number, and the setters reach cells by tag or by column index. Pushes of
 * values into cells run with this row marked as the table's building row, and the mark is reset to
 * -1 afterwards. drawRect paints the selection fill, separator and drop band in row-local
 * coordinates before the cells draw over them.
 */
#include "Libraries/UI/Widgets/Tables/nTableRow.h"

#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/TablePress.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CSlider.h"

#include <algorithm>
#include <string>

namespace {

// Second colour for text fields and menus that are not lit; read-only text fields built by
// buildCells take their column colour instead.
constexpr uint32_t kGrey128 = 0xff808080;

// A menu cell whose two text colours (its text's and the second, which a
// disabled menu shows) follow the row's selection.
class nCellMenu : public nOptionMenu {
public:
    using nOptionMenu::nOptionMenu;
    // Marks the menu dirty so that a colour change from selection shows on the next draw.
    void setTextColours(uint32_t first, uint32_t second)
    {
        textColour = first;
        disabledColour = second;
        setDirty(true);
    }
};

// Runs fn with row set as the table's building row, then sets the mark back to -1; with no table,
// fn still runs but nothing is marked.
template <typename Fn>
void withBuildingRow(nTable* table, int row, Fn&& fn)
{
    if (table) table->setBuildingRow(row);
    fn();
    if (table) table->setBuildingRow(-1);
}

}  // namespace

// The row number is kept in the iControl value, so it has to be stored before buildCells, which
// reads it for cell tags and row-number labels.
nTableRow::nTableRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                     float rowHeight, float cellInset, nTable* table, const stbtt_fontinfo* font, int rowNumber)
    : CGViewContainer(rect, frame), iControl(tag, rect), listener(listener), editor(editor), font(font),
      rowHeight(rowHeight), cellInset(cellInset), table(table)
{
    setTransparency(true);
    value = float(rowNumber);
    buildCells(tag);
}

void nTableRow::setViewSize(const CRect& rect, bool invalidate) { CGViewContainer::setViewSize(rect, invalidate); }

void nTableRow::setMouseableArea(const CRect& rect) { CGViewContainer::setMouseableArea(rect); }

// Tag rule: -1 means the column's cells carry no tag; otherwise the column tag is used, plus the
// row number when tagPlusRow is set, so tag 100 in row 3 gives 103.
long nTableRow::cellTag(const TableColumn& column) const
{
    if (column.tag == -1) return -1;
    return long(column.tag) + (column.tagPlusRow ? getRowNumber() : 0);
}

// With a null table only the read-only flag counts.
bool nTableRow::cellDisabled(const TableColumn& column) const
{
    return column.readOnly || (table && table->isDisabled());
}

// The held press is dropped before the old cells are removed, so no press still points at a
// removed view.
void nTableRow::buildCells(long newTag)
{
    tag = newTag;
    abandonPress();
    removeAll(true);
    cells.clear();
    // Without a table the row stays empty and getCell answers null for every column.
    if (!table) return;
    table->setBuildingRow(getRowNumber());
    for (const TableColumn& column : table->getColumns()) {
        // A zero-width column still takes a null slot, because updateCells, colourCells and
        // setDisabled index cells and columns together.
        if (column.width <= 0) {
            cells.push_back(nullptr);
            continue;
        }
        // Cells span the column and the row height less cellInset; buttons use a rect inset by 2
        // on each side, so x 40, width 60, rowHeight 20 and cellInset 1 give (40,0,100,19) and
        // inner (42,2,98,17).
        const CRect r(column.x, 0, column.x + column.width, rowHeight - cellInset);
        CRect inner = r;
        inner.inset(2, 2);
        const auto t = int32_t(cellTag(column));
        CView* cell = nullptr;
        switch (column.type) {
            case kNameCell: {
                auto* field = new CNameTTText(r, listener, t, editor, font, 1, 0.1, 0, column.alignment, smallFontSize,
                                              0xff8bafc6, false, 0xff2e6288, 0, true);
                field->setValueColour(column.colour);
                cell = field;
                break;
            }
            case kValueCell:
                cell = new CTTText(r, listener, t, editor, font, 1, 0.1, 0, column.alignment, smallFontSize,
                                   column.colour, false, column.colour2, 0, true);
                break;
            case kSelectorCell:
                cell = new nSelector(r, listener, t, editor, 2, font, smallFontSize, column.alignment, column.colour);
                break;
            case kOnOffCell:
                cell = new nBypassButton(inner, listener, t, nBypassButton::kBypassGlyph, nullptr, font, 1,
                                         column.colour, column.colour2, 0, 0, mediumFontSize);
                break;
            case kLinkCell: cell = new nLinkIconButton(inner, listener, t, font, column.colour, column.colour2); break;
            // Entries come from the column text, one per line; a menu without text gets no entries
            // and keeps the colours it was built with.
            case kMenuCell: {
                auto* menu = new nCellMenu(r, listener, t, font, column.alignment, float(mediumFontSize), column.colour,
                                           0x8000, editor, kDisabledRed, accentTextColour, false);
                if (column.text) {
                    for (const std::string& entry : splitAtLineBreaks(column.text)) menu->addEntry(entry.c_str());
                    menu->setTextColours(column.colour, kGrey128);
                }
                cell = menu;
                break;
            }
            case kButtonCell:
                cell = new nTTKickButton(r, listener, t, font, column.text, float(mediumFontSize), column.colour,
                                         column.colour, 1);
                break;
            // Any other type is a fixed label showing the row number plus one, the row number, or
            // the column text (empty when null); its tag is set through CControl because the
            // constructor takes none.
            default: {
                const std::string text = column.type == kRowNumberPlusOneCell ? std::to_string(getRowNumber() + 1)
                                         : column.type == kRowNumberCell      ? std::to_string(getRowNumber())
                                                                         : std::string(column.text ? column.text : "");
                cell = new nCellLabel(r, text.c_str(), font, column.alignment, smallFontSize, 0, 0, column.colour);
                static_cast<CControl*>(cell)->setTag(t);
                break;
            }
        }
        // Only text fields get a disabled colour here: a read-only column keeps its own colour,
        // others take kGrey128; other cell types are disabled through setDisabled below.
        if (auto* field = dynamic_cast<CTTText*>(cell)) {
            field->setDisabledColour(column.readOnly ? column.colour : kGrey128);
            field->setDisabled(cellDisabled(column));
        }
        cells.push_back(cell);
    }
    // The cells are added to the container only after the loop and after the table's wheel,
    // pointer and disabled settings have reached them.
    table->setBuildingRow(-1);
    setWheelIncrement(table->getWheelIncrement());
    setPointerHiding(table->getPointerHiding());
    setDisabled(table->isDisabled());
    for (CView* cell : cells) {
        if (!cell) continue;
        addView(cell);
        cell->setDirty(true);
    }
    // A row rebuilt while selected gives its new cells the lit colours again.
    if (selected) setSelected(true);
}

// Keeps the existing cells and only updates label text, tags and disabled states for the current
// row number; the loop stops at the shorter of cells and columns.
void nTableRow::updateCells(long newTag)
{
    tag = newTag;
    if (!table) return;
    const auto& columns = table->getColumns();
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
        CView* cell = cells[i];
        if (!cell) continue;
        const TableColumn& column = columns[i];
        // Labels keep their tag; only a row-number-plus-one label gets new text here.
        if (auto* label = dynamic_cast<nCellLabel*>(cell)) {
            if (column.type == kRowNumberPlusOneCell) label->setText(std::to_string(getRowNumber() + 1).c_str());
            continue;
        }
        if (column.width <= 0) continue;
        if (auto* control = dynamic_cast<CControl*>(cell)) control->setTag(int32_t(cellTag(column)));
        if (auto* disable = dynamic_cast<nCanDisable*>(cell)) disable->setDisabled(cellDisabled(column));
    }
    // Each non-label control is given its own value again under this row's building-row mark, so
    // its setValue runs once more for the new row number.
    withBuildingRow(table, getRowNumber(), [this] {
        for (CView* cell : cells)
            if (auto* control = dynamic_cast<CControl*>(cell); control && !dynamic_cast<nCellLabel*>(cell))
                control->setValue(control->getValue());
    });
}

// This is what setValue on the row forwards to; it sends v to every control cell, labels included,
// and leaves the row's own value (its row number) as it is.
void nTableRow::setRowValue(float v)
{
    withBuildingRow(table, getRowNumber(), [this, v] {
        for (CView* cell : cells)
            if (auto* control = dynamic_cast<CControl*>(cell)) control->setValue(v);
    });
}

// Must only be called with a table, which colourCells checks. Lit cells take the table's selected
// text colour, unlit cells their column's colour; kick buttons get it as both on and off colour,
// bypass buttons only as on colour.
void nTableRow::colourCell(CView* cell, const TableColumn& column, bool lit)
{
    const uint32_t selectedColour = table->getSelectedTextColour();
    const uint32_t colour = lit ? selectedColour : column.colour;
    if (auto* field = dynamic_cast<CTTText*>(cell)) {
        field->setValueColour(colour);
        field->setDisabledColour(lit ? selectedColour : kGrey128);
    } else if (auto* label = dynamic_cast<nCellLabel*>(cell)) {
        label->setColour(colour);
    } else if (auto* button = dynamic_cast<nTTKickButton*>(cell)) {
        button->setOnColour(colour);
        button->setOffColour(colour);
    } else if (auto* bypass = dynamic_cast<nBypassButton*>(cell)) {
        bypass->setOnColour(colour);
    } else if (auto* menu = dynamic_cast<nCellMenu*>(cell)) {
        menu->setTextColours(colour, lit ? selectedColour : kGrey128);
    }
}

// Without a table the flag is only stored. In selection mode 0 the call is ignored and the flag
// keeps its old value. Cells are recoloured on every call, even when the state is unchanged.
void nTableRow::setSelected(bool state)
{
    if (!table) {
        selected = state;
        return;
    }
    if (table->getSelectionMode() == 0) return;
    // Calls the container's setDirty directly, because this class's own setDirty ignores true.
    if (selected != state) CGViewContainer::setDirty(true);
    selected = state;
    colourCells(selected);
}

void nTableRow::colourCells(bool lit)
{
    if (!table || table->getSelectedTextColour() == 0) return;
    const auto& columns = table->getColumns();
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i)
        if (cells[i]) colourCell(cells[i], columns[i], lit);
}

void nTableRow::setDropIndicator(int kind)
{
    dropIndicator = kind;
    // Dirty through the container, since setDirty(true) on the row is ignored; the band itself is
    // drawn by drawRowDecoration.
    CGViewContainer::setDirty(true);
}

void nTableRow::setShowSeparator(bool state) { showSeparator = state; }

// Every control cell whose tag equals cellTag gets v; tags carry the row offset from cellTag, so
// callers pass this row's tag.
void nTableRow::setCellValue(long cellTag, float v)
{
    withBuildingRow(table, getRowNumber(), [this, cellTag, v] {
        for (CView* cell : cells)
            if (auto* control = dynamic_cast<CControl*>(cell); control && control->getTag() == cellTag)
                control->setValue(v);
    });
}

// Unlike setCellValue, defaults are set without the building-row mark.
void nTableRow::setCellDefault(long cellTag, float v)
{
    for (CView* cell : cells)
        if (auto* control = dynamic_cast<CControl*>(cell); control && control->getTag() == cellTag)
            control->setDefaultValue(v);
}

// Only VaneTextLabel cells match; cells of other types with this tag are left alone.
void nTableRow::setCellText(long cellTag, const char* text)
{
    for (CView* cell : cells)
        if (auto* label = dynamic_cast<VaneTextLabel*>(cell); label && label->getTag() == cellTag) label->setText(text);
}

// Nothing happens with a null control, and if no cell has the tag, control is never set.
void nTableRow::setControlValueForTag(CControl* control, long cellTag, float v)
{
    if (!control) return;
    withBuildingRow(table, getRowNumber(), [this, control, cellTag, v] {
        for (CView* cell : cells)
            if (auto* c = dynamic_cast<CControl*>(cell); c && c->getTag() == cellTag) control->setValue(v);
    });
}

// Linear search over the slots; null never matches, although null slots exist.
bool nTableRow::hasCell(const CView* view) const
{
    return view && std::find(cells.begin(), cells.end(), view) != cells.end();
}

void nTableRow::setPointerHiding(bool on)
{
    for (CView* cell : cells)
        if (auto* mouse = dynamic_cast<nControlMouse*>(cell)) mouse->setEnabled(on);
}

// Sliders take a hundredth of the increment, so 0.5 becomes 0.005; other controls take it
// unchanged.
void nTableRow::setWheelIncrement(float increment)
{
    for (CView* cell : cells)
        if (auto* control = dynamic_cast<CControl*>(cell))
            control->setWheelInc(dynamic_cast<CSlider*>(cell) ? increment * 0.01f : increment);
}

// Read-only columns stay disabled even when on is false.
void nTableRow::setDisabled(bool on)
{
    if (!table) return;
    const auto& columns = table->getColumns();
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i)
        if (auto* disable = dynamic_cast<nCanDisable*>(cells[i])) disable->setDisabled(on || columns[i].readOnly);
}

// The table's top-left corner converted to frame coordinates, plus its width and height; an empty
// rect without a table.
CRect nTableRow::getVisibleArea() const
{
    if (!table) return {};
    const CPoint a = table->localToFrame(CPoint(table->getViewSize().left, table->getViewSize().top));
    return CRect(a.x, a.y, a.x + table->getWidth(), a.y + table->getHeight());
}

// mouseDownView is cleared before the cancel, so anything that reaches back into the row during
// the cancel finds no press held.
void nTableRow::abandonPress()
{
    if (!mouseDownView) return;
    CView* holder = mouseDownView;
    mouseDownView = nullptr;
    cancelHeldPress(holder);
}

// Needs a table and row-local coordinates, which drawRect provides. x0 and d are the left and
// right ends of the fill and lines. With no bars, table width 300 and margins of 5 and 5, d is
// 290.
void nTableRow::drawRowDecoration(CDrawContext* context)
{
    const CCoord L = size.left;
    const float marginLeft = table->getMarginLeft();
    const float vb = table->isVerticalBarShown() ? float(table->getScrollBarWidth()) : 0.0f;
    // The row's left edge shifted by the margin, but never below -L; L 10 and margin 4 give
    // max(-10, 6) = 6.
    const float x0 = float(std::max(-L, L - CCoord(marginLeft)));
    float d;
    if (table->isHorizontalBarShown())
        d = std::min(float(getWidth()),
                     float(table->getWidth()) + x0 - vb - float(std::max(CCoord(0), 2 * L - marginLeft)));
    else
        d = float(table->getWidth()) - marginLeft - table->getMarginRight() - vb;
    // The fill starts at y 0.5, or at 1 when the row above shows a bottom band, since that band
    // reaches 1 pixel into this row; row 0 and the first child have no row above to check.
    if (selected && table->getSelectionColour() != 0) {
        float t = 0.5f;
        const auto& siblings = table->getChildren();
        auto me = std::find(siblings.begin(), siblings.end(), this);
        if (getRowNumber() != 0 && me != siblings.begin() && me != siblings.end()) {
            auto* before = dynamic_cast<nTableRow*>(*(me - 1));
            if (before && before->getDropIndicator() == 2) t = 1;
        }
        context->setFillColor(colorFromWord(table->getSelectionColour()));
        context->fillRect(CRect(x0, t, d, rowHeight));
    }
    const float barHeight = table->isHorizontalBarShown() ? float(table->getScrollBarWidth()) : 0.0f;
    // No separator for a row whose bottom reaches into or past the horizontal scroll bar area.
    if (showSeparator && float(size.bottom) < float(table->getHeight()) - barHeight) {
        context->setFrameColor(colorFromWord(table->getSeparatorColour()));
        context->drawLine(CPoint(x0, rowHeight), CPoint(d, rowHeight));
    }
    if (dropIndicator != 0) {
        // A top band starts 1 pixel above the row, or at 0 for row 0; a bottom band starts 1 above
        // the row's bottom, so rowHeight 20 gives 19 to 21.
        const float top = dropIndicator == 1 ? (getRowNumber() == 0 ? 0.0f : -1.0f) : rowHeight - 1;
        // The selected-text colour is a text colour (0xAARRGGBB).
        const uint32_t argb = table->getSelectedTextColour();
        context->setFillColor(CColor{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
        // The band straddles the edge between two rows: the table cuts it,
        // not this row.
        const CRect rowClip = context->getClipRect();
        context->setClipRect(getVisibleArea());
        context->fillRect(CRect(x0, top, d, top + 2));
        context->setClipRect(rowClip);
    }
}

// A hidden row draws nothing, not even its cells. The context offset is moved to the row's origin
// only for the decoration and is put back before the container draws the cells over it.
void nTableRow::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (hidden) return;
    if (table) {
        const CPoint saved = context->offset;
        context->offset.offset(size.left, size.top);
        drawRowDecoration(context);
        context->offset = saved;
    }
    CGViewContainer::drawRect(context, updateRect);
}
