#pragma once
// A scale creator's grid of parameters (one row per generator, a column per
// parameter kind) as a table: the cell of row r in a column with parameter
// offset o edits parameter o + r of its creator through the creator tag
// 100000 + 1000 c + o + r. Parameter cells take their kind, range, default
// and drag steps from the parameter's description, and take no edit while
// the creator reports their parameter inactive (a tempered generator's
// ratio, the coefficients of the relation not in force). Ratio cells that
// follow the value display show sizes in the interval measure or ratios as
// it does, and the value column's heading names what they show.

#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class nTableContainer;

namespace rareri {

class ScaleCreators;
struct CreatorTableLayout;

class ScaleCreatorTable : public nTable {
public:
    static constexpr float kRowHeight = 24;

    // fineAdjust answers the current "Default Tuning Adjust" choice.
    ScaleCreatorTable(const CRect& rect, CFrame* frame, CControlListener* listener, VGEditor* editor,
                      const stbtt_fontinfo* font, ScaleCreators& creators, int creator,
                      std::function<bool()> fineAdjust);

    // Rows and columns (with their headings in the table's container) from
    // the creator's grid description.
    void applyLayout(nTableContainer& container, const CreatorTableLayout& layout);
    nTableRow* createRow(const CRect& rect, long tag, int row) override;
    // Gives every ratio cell the drag steps (under the table mutex).
    void setAdjustSteps(double coarse, double fine);
    // The cells follow whether the creator takes each of its parameters
    // (under the table mutex); cells built later follow it too.
    void followEnabled(const std::function<bool(int parameter)>& enabled);
    // Whether the cell of the creator's parameter p takes edits.
    bool parameterEnabled(int p) const;
    // The ratio cells that follow the value display show sizes in the
    // interval measure (inUnits) or ratios, and the heading of the value
    // column reads upperUnit or "RATIO" (under the table mutex); cells built
    // later follow it too.
    void showRatiosInUnits(bool inUnits, const std::string& upperUnit);
    // Whether a ratio cell of the display kind shows a size in the measure.
    bool showsInUnits(int32_t ratioDisplay) const;
    // The creator's parameter a cell tag edits, -1 for another tag.
    int parameterOfTag(long tag) const;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "ScaleCreatorTable" || nTable::isTypeOf(name);
    }

    ScaleCreators& creators;
    const int creator;
    const std::function<bool()> fineAdjust;

private:
    std::vector<bool> disabledParameters;
    bool ratiosInUnits = false;
};

// A grid's on/off link cell that shows a word instead of the chain icon:
// its own text, "-" while it is disabled, in its on colour while on and its
// off colour while off.
class ScaleCreatorTableLinkButton : public nLinkIconButton {
public:
    ScaleCreatorTableLinkButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                const stbtt_fontinfo* font, const char* text, uint32_t onColour, uint32_t offColour);

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "ScaleCreatorTableLinkButton" || nLinkIconButton::isTypeOf(name);
    }
    // The word drawn now.
    std::string shownText() const { return disabled ? "-" : offText; }

private:
    uint32_t wordOffColour;
};

class ScaleCreatorTableRow : public nTableRow {
public:
    ScaleCreatorTableRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                         float rowHeight, float cellInset, ScaleCreatorTable* table, const stbtt_fontinfo* font,
                         int rowNumber);
    // The table's cells, with each parameter cell made for its value type.
    void buildCells(long tag) override;
    // The base's update gives every cell its column's state: the parameter
    // cells take their parameters' again.
    void updateCells(long tag) override;
    void setDisabled(bool on) override;
    void setAdjustSteps(double coarse, double fine);
    // Disables the cells whose parameters the creator does not take.
    void followEnabled();
    // The ratio cells show sizes or ratios as the table says.
    void followRatioDisplay();

private:
    CView* parameterCell(const CRect& rect, int32_t tag, const TableColumn& column);
    // The cell the grid makes for a column of its own kinds (name, link);
    // null keeps the table's cell.
    CView* gridCell(CView* made, const TableColumn& column);
    ScaleCreatorTable* owner;
};

}  // namespace rareri
