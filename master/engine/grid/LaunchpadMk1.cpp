// The original Launchpad: modes and reset by control changes B0 00 xx, LED
// velocity codes as colours, side buttons as notes, and a rapid update that
// redraws all 64 pads in 33 messages.
#include "master/engine/grid/LaunchpadModels.h"

namespace rareri {

namespace {
using C = GridColour;
// Palette entries in the order of the colour roles.
constexpr std::array<uint8_t, static_cast<size_t>(GridColour::count)> kMk1Roles{0, 1, 3, 5, 5, 2, 5, 6, 0, 3, 0, 5,
                                                                                0, 1, 0, 0, 5, 1, 4, 5, 3, 0, 0, 0};
}  // namespace

// Mk1 button codes, with pad notes spanning 0..119 (16 per row). Then the palette and the role
// table that maps each colour role to a palette entry.
Launchpad::Launchpad(GridHost& host, const MidiPortFactory& factory) : LaunchpadControl(host, factory)
{
    setButtons({104, 105, 106, 107, 108, 111, 104, 105});
    lowestPadNote = 0;
    highestPadNote = 119;
    palette = {12, 15, 13, 60, 28, 63, 29, 0, 0};
    roleEntries = kMk1Roles;
}

// Each model's destructor calls exitOnce itself. In a base-class destructor, virtual calls reach
// only the base versions, not this model's exitDevice and clearLeds.
Launchpad::~Launchpad() { exitOnce(); }

int Launchpad::padX(int note) const
{
    // The low four bits of a note are its column, counted from 1. Columns 9..16 give -1, so note
    // 24 (column bits 8, the side LED) gives -1.
    const int x = (note & 15) + 1;
    return x <= 8 ? x : -1;
}

// Rows are counted from the top. Notes 0..15 give 8, notes 112..127 give 1, and anything from 128
// up gives -1.
int Launchpad::padY(int note) const { return note / 16 <= 7 ? 8 - note / 16 : -1; }

void Launchpad::clearLeds() { sendLedMessage({0xB0, 0x00, 0x00}); }

void Launchpad::initDevice()
{
    clearLeds();
    // After clearing, the two mode messages go out unqueued, in this order.
    sendStraight({0xB0, 0x00, 0x01});
    sendStraight({0xB0, 0x00, 0x43});
}

void Launchpad::sendRapidUpdate(const std::array<uint8_t, kPads>& colours)
{
    // Each of the 32 messages on status 0x92 carries two consecutive colours. A final note message
    // for note 0 then re-sends the first colour, making 33 messages.
    for (int k = 0; k < kPads / 2; ++k)
        sendLedMessage({0x92, colours[static_cast<size_t>(2 * k)], colours[static_cast<size_t>(2 * k + 1)]});
    sendLedMessage({0x90, 0x00, colours[0]});
}

void Launchpad::drawSetupPage()
{
    if (!setupPageShown()) return;
    drawSetupArrows();
    std::array<uint8_t, kPads> colours{};
    for (int i = 0; i < kPads; ++i) {
        const int column = i % 8, row = i / 8;
        // Steps are 1-based. With columnStep 3 and rowStep 1, pad i = 2 is marked.
        const bool current = column == columnStep - 1 && row == rowStep - 1;
        // The rapid update runs top row first while row 0 is the bottom, so rows are flipped. Pad
        // 2 lands in slot 2 + 8 × 7 = 58.
        colours[static_cast<size_t>(column + 8 * (7 - row))] =
            colour(current ? C::setupCurrentSteps : C::setupOtherPad);
    }
    sendRapidUpdate(colours);
}

void Launchpad::flashButton(int code)
{
    // Codes 0..3 are offsets from upButton and use the arrow colour. Higher codes use the page
    // colour.
    sendLedMessage({0xB0, static_cast<uint8_t>(upButton + code), colour(code < 4 ? C::flashArrow : C::flashPage)});
}

void Launchpad::drawPads()
{
    std::array<uint8_t, kPads> colours{};
    // In bypass, the chord area never covers the pads.
    const bool area = chordAreaShown() && !bypassMode();
    for (int i = 0; i < kPads; ++i) {
        const GridPad& p = pad(i);
        const GridColour role =
            area && i < kChordSlots ? chordSlotColour(i) : padColour(i, p.note <= 127 && host.isKeyHeld(p.note));
        colours[static_cast<size_t>(i % 8 + 8 * (7 - i / 8))] = colour(role);
    }
    sendRapidUpdate(colours);
}

}  // namespace rareri
