// LED drawing that every model shares: arrows, page, chord-area and side
// buttons, single pads and chord slots, in the model's numbering and palette.
#include "master/engine/grid/LaunchpadControl.h"

namespace rareri {

using C = GridColour;

// A playing pad always shows padPlaying, whatever its mapping; otherwise a note above 127 or kind
// 0 gives padKind0, a negative kind padUnmapped and a positive kind padKind1. The index is not
// range-checked, so it must be a valid pad index.
GridColour LaunchpadControl::padColour(int index, bool playing) const
{
    if (playing) return C::padPlaying;
    const GridPad& p = pads[static_cast<size_t>(index)];
    if (p.note > 127 || p.kind == 0) return C::padKind0;
    return p.kind < 0 ? C::padUnmapped : C::padKind1;
}

// Bypass turns every side LED off before a held button is checked. Otherwise a held button shows
// as held even when its chord is empty. The row picks a chord on the current page: row 2 on page 1
// reads chord 2 + 8 = 10.
GridColour LaunchpadControl::sideColour(int row)
{
    if (bypassMode()) return C::sideOff;
    if (isSideButtonHeld(row)) return C::sideHeld;
    return chordOf(row + 8 * chordPage).empty() ? C::sideOff : C::sideFull;
}

// The slot is an absolute chord index, already offset by the page.
GridColour LaunchpadControl::chordSlotColour(int slot)
{
    return chordOf(slot).empty() ? C::chordSlotEmpty : C::chordSlotFull;
}

void LaunchpadControl::drawButtons()
{
    drawChordAreaButton();
    drawPageButtons();
    // -1 selects all eight rows.
    drawSideButtons(-1);
    drawShapeButtons();
}

void LaunchpadControl::drawArrows()
{
    // Each arrow is lit only while a move in its direction is possible.
    for (int button : {upButton, downButton, leftButton, rightButton})
        sendLedMessage({ledControlStatus(), static_cast<uint8_t>(button),
                        colour(isArrowMovePossible(button) ? C::arrowOn : C::arrowOff)});
}

void LaunchpadControl::drawSetupArrows()
{
    for (int button : {upButton, downButton, leftButton, rightButton}) {
        const bool upDown = button == upButton || button == downButton;
        sendLedMessage(
            {ledControlStatus(), static_cast<uint8_t>(button), colour(upDown ? C::setupUpDown : C::setupLeftRight)});
    }
}

void LaunchpadControl::drawPageButtons()
{
    // There are three page buttons numbered up from firstPageButton. In bypass none shows as
    // current.
    for (int i = 0; i < 3; ++i)
        sendLedMessage({ledControlStatus(), static_cast<uint8_t>(firstPageButton + i),
                        colour(i == chordPage && !bypassMode() ? C::pageCurrent : C::pageOther)});
}

void LaunchpadControl::drawChordAreaButton()
{
    sendLedMessage({ledControlStatus(), static_cast<uint8_t>(chordAreaButton),
                    colour(chordAreaShown() && !bypassMode() ? C::chordAreaOn : C::chordAreaOff)});
}

void LaunchpadControl::drawSideButtons(int row)
{
    // Any row outside 0..7, such as -1 or 8, redraws all eight side LEDs.
    const bool all = row < 0 || row > 7;
    for (int r = all ? 0 : row; r <= (all ? 7 : row); ++r)
        sendLedMessage({ledNoteStatus(), sideLedNote(r), colour(sideColour(r))});
}

void LaunchpadControl::drawPad(int index, bool playing)
{
    // Pad index to column and row, eight pads per row: index 19 is column 3, row 2.
    sendLedMessage({ledNoteStatus(), padLedNote(index % 8, index / 8), colour(padColour(index, playing))});
}

void LaunchpadControl::drawChordSlot(int slot)
{
    // With the chord area hidden, nothing is drawn.
    if (!chordAreaShown()) return;
    // The LED goes on the pad row equal to chordPage, and its colour comes from the chord on that
    // page. For example, slot 13 on page 1 gives position 5, chord 13 and the pad at column 5, row
    // 1.
    const int position = slot % 8;
    sendLedMessage(
        {ledNoteStatus(), padLedNote(position, chordPage), colour(chordSlotColour(position + 8 * chordPage))});
}

}  // namespace rareri
