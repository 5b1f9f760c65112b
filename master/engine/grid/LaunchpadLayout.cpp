// The grid's layout and what its records do: the scale laid out over the
// pads, pad presses through the note output, layout moves, the setup page
// for the steps, bypass mode and scale changes. Edit worker only.
#include "master/engine/grid/LaunchpadControl.h"

#include "master/model/Scale.h"

#include <algorithm>
#include <mutex>

namespace rareri {

namespace {
// With the default steps 1 and 8 the top-right pad sounds offset + 7 + 7 * 8 = offset + 63, so an
// offset of -63 still leaves that pad on note 0.
constexpr int kLowestOffset = -63;
// With the chord area the layout starts at row 3, so the top-right pad sounds offset + 7 + 4 * 8 =
// offset + 39 with the default steps; -39 keeps it on note 0.
constexpr int kLowestOffsetWithChordArea = -39;

// Sorts ascending and drops repeats, so two pads or shape notes that land on the same note send it
// only once.
void sortUnique(std::vector<int>& notes)
{
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
}
}  // namespace

// ---- Geometry ----

int LaunchpadControl::padIndexOf(int note) const
{
    // Example: column 2, row 3 gives index 26; the side column 8 and anything off the grid give
    // -1.
    const int column = padColumn(note);
    const int row = padRow(note);
    if (column < 0 || column > 7 || row < 0 || row > 7) return -1;
    return column + 8 * row;
}

int LaunchpadControl::sideRowOf(int note) const
{
    const int row = padRow(note);
    return padColumn(note) == 8 && row >= 0 && row <= 7 ? row : -1;
}

// Two lookups: the role picks one of the nine palette slots, and that slot holds the colour byte
// sent to the device.
uint8_t LaunchpadControl::colour(GridColour role) const { return palette[roleEntries[static_cast<size_t>(role)]]; }

// ---- The active scale ----

LaunchpadControl::LayoutScale LaunchpadControl::layoutScale()
{
    // Bypass ignores the scale and answers period 12, key 60 and an empty mapping, so every
    // in-range pad is mapped. Otherwise the scale is copied under its lock, so callers can use the
    // copy without holding it. The period is at least 1 because layoutPad divides by it.
    LayoutScale layout;
    if (bypassMode()) return layout;
    ScaleHandle& scale = host.gridScale();
    std::lock_guard<Scale> lock(*scale);
    layout.period = std::max(1, scale->definition.mapsize);
    layout.key = scale->definition.tonickey;
    layout.mapping = scale->definition.mapping;
    return layout;
}

int LaunchpadControl::mapSize()
{
    ScaleHandle& scale = host.gridScale();
    std::lock_guard<Scale> lock(*scale);
    return std::max(1, scale->definition.mapsize);
}

// Up and down move by a whole period, left by one step; any other button is treated as right.
// Example: offset 120 with period 12 cannot go up, since 132 > 127. The bounds match
// setLayoutOffset's.
bool LaunchpadControl::isArrowMovePossible(int button)
{
    const int period = bypassMode() ? 12 : mapSize();
    const int lowest = chordAreaShown() ? kLowestOffsetWithChordArea : kLowestOffset;
    if (button == upButton) return layoutOffset + period <= 127;
    if (button == downButton) return layoutOffset - period >= lowest;
    if (button == leftButton) return layoutOffset - 1 >= lowest;
    return layoutOffset + 1 <= 127;
}

// The chord area takes rows 0..2, so the offset then lands on row 3 instead of row 0. Example:
// offset 60, steps 1 and 8, no chord area, column 2, row 1 gives 60 + 2 + 8 = 70.
GridPad LaunchpadControl::layoutPad(int column, int row, const LayoutScale& scale) const
{
    const int r0 = chordAreaShown() ? 3 : 0;
    const int note = layoutOffset + column * columnStep + (row - r0) * rowStep;
    if (note < 0 || note > 127) return {255, -1};
    // The second modulo keeps notes below the key non-negative: note 58, key 60, period 12 gives
    // -2, then 10.
    const int position = ((note - scale.key) % scale.period + scale.period) % scale.period;
    const int kind = position == 0 ? 1 : 0;
    if (!bypassMode()) {
        // Positions past the end of the mapping count as mapped.
        const bool unmapped =
            position < static_cast<int>(scale.mapping.size()) && scale.mapping[static_cast<size_t>(position)] == -1;
        if (unmapped) return {static_cast<uint8_t>(note), -1};
    }
    return {static_cast<uint8_t>(note), kind};
}

// Chord-area pads (indices below 24 while it is shown) are refused. An unmapped pad still rewrites
// the note but answers false.
bool LaunchpadControl::padNote(int& note) const
{
    if (note < lowestPadNote || note > highestPadNote) return false;
    const int index = padIndexOf(note);
    if (index < 0 || index < firstPlayablePad()) return false;
    const GridPad& p = pads[static_cast<size_t>(index)];
    note = p.note;
    return p.kind >= 0;
}

void LaunchpadControl::setPadHeld(int index, bool held)
{
    const uint64_t bit = uint64_t{1} << index;
    if (held)
        heldPads.fetch_or(bit);
    else
        heldPads.fetch_and(~bit);
}

void LaunchpadControl::setSideButtonHeld(int row, bool held)
{
    const uint32_t bit = 1u << row;
    if (held)
        heldSideButtons.fetch_or(bit);
    else
        heldSideButtons.fetch_and(~bit);
}

// ---- Note output ----

void LaunchpadControl::sendNote(uint8_t status, int note, int velocity)
{
    // Shape notes pushed past 127 are dropped here. The status gets the grid's note channel ORed
    // in.
    if (note < 0 || note > 127) return;
    host.sendGridNote(
        {static_cast<uint8_t>(status | noteChannel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}

void LaunchpadControl::releaseWithShape(int note, bool withShape)
{
    sendNote(0x80, note, 0);
    if (withShape)
        for (uint8_t interval : chordShape) sendNote(0x80, note + interval, 0);
}

void LaunchpadControl::releaseNotes(std::vector<int> notes)
{
    sortUnique(notes);
    for (int note : notes) sendNote(0x80, note, 0);
}

void LaunchpadControl::soundNotes(std::vector<int> notes, int velocity)
{
    sortUnique(notes);
    for (int note : notes) sendNote(0x90, note, velocity);
}

// ---- Layout ----

void LaunchpadControl::setLayoutOffset(int offset)
{
    // An out-of-range offset is ignored and leaves the layout unchanged.
    const int lowest = chordAreaShown() ? kLowestOffsetWithChordArea : kLowestOffset;
    if (offset > 127 || offset < lowest) return;
    layoutOffset = offset;
    // The setup page keeps its own lights; leaving it draws the layout.
    if (!setupPageShown()) drawArrows();
    updateLayout();
}

// Lays out all 64 pads again. A held pad whose note or kind changes is released from its old note.
// If its new place is mapped, it sounds again at its old velocity; otherwise it is let go.
void LaunchpadControl::updateLayout()
{
    const LayoutScale scale = layoutScale();
    std::vector<int> release, letGo;
    // Notes to sound again, with the velocity their pad was pressed with.
    std::vector<std::pair<int, uint8_t>> again;
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < 8; ++column) {
            const int j = 8 * row + column;
            GridPad& p = pads[static_cast<size_t>(j)];
            const bool held = isPadHeld(j);
            if (chordAreaShown() && row < 3) {
                // Chord-area pads become empty. Any note a held pad there still sounded is
                // released.
                if (p.note <= 127 && held) release.push_back(p.note);
                p = {255, -1};
                continue;
            }
            const GridPad next = layoutPad(column, row, scale);
            if (p.note <= 127 && held && (p.note != next.note || p.kind != next.kind)) {
                release.push_back(p.note);
                if (next.note > 127 || next.kind == -1)
                    letGo.push_back(j);
                else
                    again.emplace_back(next.note, padVelocities[p.note]);
            }
            p = next;
        }
    }
    // While a side button is held, a chord is being recorded and pads sound without the shape, so
    // no shape notes are released or sounded here either.
    const bool withShape = !anySideButtonHeld();
    sortUnique(release);
    for (int note : release) releaseWithShape(note, withShape);
    // A pad's velocity is kept under its new note, so that the next move
    // sounds it again as loud (the new note's own entry may be stale or 0).
    std::sort(again.begin(), again.end());
    again.erase(
        std::unique(again.begin(), again.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        again.end());
    for (auto [note, velocity] : again) {
        padVelocities[static_cast<size_t>(note)] = velocity;
        sendNote(0x90, note, velocity);
        if (withShape)
            for (uint8_t interval : chordShape) sendNote(0x90, note + interval, velocity);
    }
    // Cleared only after the releases above, so later moves no longer treat these pads as
    // sounding.
    for (int j : letGo) setPadHeld(j, false);
    // The setup page keeps its lights; leaveSetupPage redraws the pads.
    if (!setupPageShown()) drawPads();
}

// ---- Records ----

void LaunchpadControl::applyCode(int32_t code, const GridMessage& message)
{
    // In bypass the side buttons do not edit chords, so arrows and page buttons keep their plain
    // meaning.
    const bool sideHeld = !bypassMode() && anySideButtonHeld();
    switch (code) {
        case kGridPadOn:
        case kGridPadOff: pressPad(code, message); break;
        case kGridHostNoteOn:
        case kGridHostNoteOff:
            // A host note lights every playable pad carrying it, since overlapping steps can
            // repeat notes. A note off also unlights unmapped pads, a note on only mapped ones.
            if (message.size() != 3 || setupPageShown()) break;
            for (int i = firstPlayablePad(); i < kPads; ++i) {
                const GridPad& p = pads[static_cast<size_t>(i)];
                if (p.note == message[1] && (code == kGridHostNoteOff || p.kind >= 0))
                    drawPad(i, code == kGridHostNoteOn);
            }
            break;
        case kGridLayoutUpPeriod:
        case kGridLayoutDownPeriod: {
            const int period = bypassMode() ? 12 : mapSize();
            if (sideHeld)
                transposeChordSlots(code == kGridLayoutUpPeriod, period);
            else
                setLayoutOffset(layoutOffset + (code == kGridLayoutUpPeriod ? period : -period));
            break;
        }
        case kGridLayoutUpStep:
        case kGridLayoutDownStep:
            if (sideHeld)
                transposeChordSlots(code == kGridLayoutUpStep, 1);
            else
                setLayoutOffset(layoutOffset + (code == kGridLayoutUpStep ? 1 : -1));
            break;
        // The scale's lock is released before setLayoutOffset, which locks the scale again through
        // layoutScale.
        case kGridLayoutHome: {
            ScaleHandle& scale = host.gridScale();
            int key;
            {
                std::lock_guard<Scale> lock(*scale);
                key = scale->definition.tonickey;
            }
            setLayoutOffset(key);
            break;
        }
        case kGridSetupPageOpen: enterSetupPage(); break;
        case kGridSetupPageClose: leaveSetupPage(); break;
        // The steps are stored on the scale and drawn on the setup page; the pads are laid out
        // anew when leaveSetupPage calls setLayoutOffset.
        case kGridLayoutSteps: {
            if (message.size() < 2) break;
            const int x = std::clamp<int>(message[0], 1, 8);
            const int y = std::clamp<int>(message[1], 1, 8);
            {
                ScaleHandle& scale = host.gridScale();
                std::lock_guard<Scale> lock(*scale);
                scale->overlapX = x;
                scale->overlapY = y;
            }
            setLayoutSteps(x, y);
            break;
        }
        case kGridChordAreaOn: showChordArea(); break;
        case kGridChordAreaOff: hideChordArea(); break;
        // With a side button held, values 0, 1 and 2 mean cut, copy and paste; otherwise the value
        // is the page.
        case kGridChordPageButton:
            if (message.empty()) break;
            if (sideHeld) {
                if (message[0] == 0) copyChordSlots(true);
                if (message[0] == 1) copyChordSlots(false);
                if (message[0] == 2) pasteChordSlots();
            } else {
                selectChordPage(message[0], false);
            }
            break;
        case kGridPressure: pressure(message); break;
        case kGridChordShapeCapture: captureChordShape(); break;
        case kGridChordShapeClear: clearChordShape(); break;
        default: break;
    }
}

void LaunchpadControl::pressPad(int32_t code, const GridMessage& message)
{
    if (message.size() != 3) return;
    const bool press = code == kGridPadOn;
    const int slot = chordSlotOf(message[1]);
    // Read before updateHeldState changes the held state, so soundChordSlot learns whether this
    // press or release starts or ends the slot.
    const bool wasActive = slot >= 0 && isChordSlotActive(slot);
    updateHeldState(message[1], press ? message[2] : 255);
    GridMessage played = message;
    // A release is sent as a note off on the message's own channel, whatever status it came with.
    if (!press) played[0] = static_cast<uint8_t>(0x80 | (message[0] & 0x0F));
    if (slot >= 0) {
        soundChordSlot(slot, wasActive, played, press);
        return;
    }
    int n = message[1];
    if (!padNote(n)) return;
    const bool sideHeld = anySideButtonHeld();
    if (!bypassMode() && sideHeld) {
        // A chord is being recorded: only the pad's own note, to hear it.
        if (!press) return;
        // Pressing a pad toggles its note on the host: a note the host already holds is turned off
        // with velocity 0.
        const bool held = host.isKeyHeld(n);
        played[0] = static_cast<uint8_t>((held ? 0x80 : 0x90) | (message[0] & 0x0F));
        played[1] = static_cast<uint8_t>(n);
        if (held) played[2] = 0;
        host.queueGridNote(played);
        host.drainGridNotes();
        return;
    }
    std::vector<int> notes{n};
    for (uint8_t interval : chordShape)
        if (n + interval <= 127) notes.push_back(n + interval);
    // On release, notes still held by another active chord are kept sounding; if none remain,
    // nothing is sent.
    if (!press) {
        notes.erase(
            std::remove_if(notes.begin(), notes.end(), [this](int note) { return inOtherActiveChord(note, -1); }),
            notes.end());
        if (notes.empty()) return;
    }
    for (int note : notes) {
        // On a press, a shape note already sounding from a chord or another pad first gets a note
        // off straight to the output, ahead of the queued note on. The pad's own note is exempt.
        if (press && note != n && (inOtherActiveChord(note, -1) || isSoundingFromPads(note)))
            host.outputGridNote({static_cast<uint8_t>(0x80 | noteChannel), static_cast<uint8_t>(note), 0});
        played[1] = static_cast<uint8_t>(note);
        host.queueGridNote(played);
    }
    host.drainGridNotes();
}

void LaunchpadControl::pressure(const GridMessage& message)
{
    if (message.empty()) return;
    GridMessage sent = message;
    // Only polyphonic pressure carries a note to translate; other messages pass through unchanged.
    // An unmapped pad's pressure is dropped.
    if ((message[0] & 0xF0) == 0xA0 && message.size() >= 3) {
        const int slot = chordSlotOf(message[1]);
        if (slot >= 0) {
            // The notes the slot sounds, which a scale change since its
            // press leaves as they were.
            for (uint8_t note : soundingChords[static_cast<size_t>(slot)]) {
                sent[1] = note;
                host.outputGridNote(sent);
            }
            return;
        }
        int n = message[1];
        if (!padNote(n)) return;
        sent[1] = static_cast<uint8_t>(n);
    }
    host.outputGridNote(sent);
}

// ---- Setup page ----

// Releases every note the grid sounds: held pads (chord-area pads by their
// chords; others with their shape notes unless padNotes is false), then the
// chords of held side buttons not released already.
void LaunchpadControl::releaseSounding(bool padNotes)
{
    const bool withShape = !anySideButtonHeld();
    // Marks slots already released through their chord-area pad, so a held side button for the
    // same slot sends no second note off.
    std::array<bool, kChordSlots> released{};
    for (int i = 0; i < kPads; ++i) {
        if (!isPadHeld(i)) continue;
        if (chordAreaShown() && i < kChordSlots) {
            for (uint8_t note : soundingChords[static_cast<size_t>(i)]) sendNote(0x80, note, 0);
            released[static_cast<size_t>(i)] = true;
            continue;
        }
        const GridPad& p = pads[static_cast<size_t>(i)];
        if (p.note > 127) continue;
        if (padNotes) sendNote(0x80, p.note, 0);
        if (withShape)
            for (uint8_t interval : chordShape) sendNote(0x80, p.note + interval, 0);
    }
    for (int row = 0; row < kSideButtons; ++row) {
        // Side buttons address the eight slots of the current page: row 2 on page 1 is slot 10.
        const int slot = row + 8 * chordPage;
        if (!isSideButtonHeld(row) || released[static_cast<size_t>(slot)]) continue;
        for (uint8_t note : soundingChords[static_cast<size_t>(slot)]) sendNote(0x80, note, 0);
    }
}

void LaunchpadControl::enterSetupPage()
{
    if (bypassMode()) return;
    setupPage.store(true);
    releaseSounding(true);
    // The notes were released above, so the held sets start empty; pads under the setup page sound
    // nothing.
    heldPads.store(0);
    heldSideButtons.store(0);
    clearLeds();
    drawSetupPage();
}

void LaunchpadControl::leaveSetupPage()
{
    setupPage.store(false);
    drawButtons();
    // Re-applying the current offset draws the arrows and lays out and draws the pads, both
    // skipped while the page was shown.
    setLayoutOffset(layoutOffset);
}

void LaunchpadControl::setLayoutSteps(int x, int y)
{
    // Bypass keeps steps 1 and 8 until setBypassMode restores the saved ones.
    if (bypassMode()) return;
    columnStep = std::clamp(x, 1, 8);
    rowStep = std::clamp(y, 1, 8);
    drawSetupPage();
}

// ---- Bypass and scale changes ----

void LaunchpadControl::setBypassMode(bool on)
{
    if (bypassMode() == on) return;
    // Captured before entering bypass resets rowStep to 8, for the offset shift below.
    const int oldRowStep = rowStep;
    if (on) {
        setupPage.store(false);
        releaseSounding(false);
    }
    heldSideButtons.store(0);
    int offset = layoutOffset;
    if (on) {
        savedChordShape = chordShape;
        savedColumnStep = columnStep;
        savedRowStep = rowStep;
        columnStep = 1;
        rowStep = 8;
        savedChordArea = chordAreaShown();
        // Without the chord area the offset moves from row 3 to row 0, so the offset drops by
        // three rows to keep each note on its pad. Example: offset 60 with row step 5 becomes 45,
        // and leaving bypass with step 5 restored gives 60 again.
        if (savedChordArea) offset = layoutOffset - 3 * oldRowStep;
        chordArea.store(false);
        chordShape.clear();
    } else {
        columnStep = savedColumnStep;
        rowStep = savedRowStep;
        if (savedChordArea) {
            chordArea.store(true);
            // Held pads in rows 0..2 are about to become chord slots, so their notes are released
            // and the pads let go.
            for (int i = 0; i < kChordSlots; ++i) {
                const GridPad& p = pads[static_cast<size_t>(i)];
                if (!isPadHeld(i) || p.note > 127) continue;
                releaseWithShape(p.note, !anySideButtonHeld());
                setPadHeld(i, false);
            }
            offset = layoutOffset + 3 * rowStep;
        }
        // Only now: the pads let go above sounded without the shape.
        chordShape = savedChordShape;
    }
    // Stored before redrawing and relaying, so layoutScale, the offset bounds and the buttons all
    // see the new mode.
    bypass.store(on);
    drawButtons();
    setLayoutOffset(offset);
}

void LaunchpadControl::refreshForScale(int x, int y)
{
    if (bypassMode()) return;
    // Port rechecks asked for meanwhile wait for recheckIfRequested, as this runs under the
    // scale's lock.
    rechecksDeferred.store(true);
    // Forced, so the current page is drawn again with the new scale's chords. Re-applying the
    // offset then lays the pads out with the new mapping.
    selectChordPage(chordPage, true);
    setLayoutSteps(x, y);
    setLayoutOffset(layoutOffset);
    rechecksDeferred.store(false);
}

}  // namespace rareri
