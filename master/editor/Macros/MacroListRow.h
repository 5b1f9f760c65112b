#pragma once
// A row of the macro list. Its VALUE cell follows the macro's type: a
// number for the stepped types (Switch, Transpose, Reference frequency
// step), a line fader for the continuous ones, drawn from a neutral middle
// while the operator is "+/-". A bypassed macro, or one with no type, lies
// under a grey veil. The TYPE and MIDI cells only show their texts: a press
// on them goes to the list (which opens their menus), and they draw in
// their column's colour, or in the MIDI-learn look while their macro learns.

#include "Libraries/UI/Widgets/Tables/nTableRow.h"

namespace rareri {

class MacroList;

// Whether a macro of the type shows its value as a fader.
bool macroTypeShowsFader(int type);

class MacroListRow : public nTableRow {
public:
    static constexpr uint32_t kVeilColour = 0x8c505050;

    MacroListRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                 float rowHeight, float cellInset, MacroList& list, const stbtt_fontinfo* font, int row);

    void buildCells(long tag) override;
    void updateCells(long tag) override;
    // Keeps the state for the selection fill; the list gives the cells their
    // colours (only the selected macro's row is lit).
    void setSelected(bool state) override;
    // Lit (the selected macro's row) or in their columns' colours: the
    // cells that only show, the number and the OP selector. The VALUE cell,
    // which the user sets, always keeps its column's colour.
    void lightShownCells(bool lit);
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // The cells take the press first; a double-click none of them took
    // toggles the macro's bypass.
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "MacroListRow" || nTableRow::isTypeOf(name);
    }
    bool isVeiled() const { return veiled; }
    // Whether the row's cells carry the MIDI-learn blink (new cells do not).
    bool learnMarked() const { return learnMark; }
    void setLearnMarked(bool on) { learnMark = on; }

private:
    // Makes the VALUE cell a fader when the type wants one (after the
    // table's cells are built) and sets its neutral middle and the veil.
    void fitToMacro();
    bool valueCellMatchesType() const;
    // The TYPE and MIDI cells let the pointer through and take no typing.
    void makeTextCellsDisplayOnly();

    MacroList& list;
    bool veiled = false;
    bool learnMark = false;
};

}  // namespace rareri
