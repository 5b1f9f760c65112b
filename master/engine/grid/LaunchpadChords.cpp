// Chord memories and the chord shape: side buttons and chord-area pads play
// the 24 chord slots of the active scale, held side buttons record chords and
// are cut, copied, pasted and transposed, and the chord shape adds intervals
// above every pad note. Edit worker only.
#include "master/engine/grid/LaunchpadControl.h"

#include "master/model/Scale.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rareri {

// Returns a copy taken under the scale's lock, so the caller may use it after the lock is gone. A
// slot out of range gives an empty chord. There are 8 slots per page, so slot 13 is
// chordMem[1][5].
std::vector<uint8_t> LaunchpadControl::chordOf(int slot)
{
    if (slot < 0 || slot >= kChordSlots) return {};
    ScaleHandle& scale = host.gridScale();
    std::lock_guard<Scale> lock(*scale);
    return scale->chordMem[static_cast<size_t>(slot / 8)][static_cast<size_t>(slot % 8)];
}

// Every chord the grid writes is an active slot's, which then sounds it.
void LaunchpadControl::setChord(int slot, const std::vector<uint8_t>& notes)
{
    // There is no range check here; callers pass slots built from row + 8 * chordPage. The stored
    // memory and the sounding copy are written together, so a later release uses the notes just
    // stored.
    ScaleHandle& scale = host.gridScale();
    std::lock_guard<Scale> lock(*scale);
    scale->chordMem[static_cast<size_t>(slot / 8)][static_cast<size_t>(slot % 8)] = notes;
    soundingChords[static_cast<size_t>(slot)] = notes;
}

void LaunchpadControl::toggleChordNote(int row, int note, bool remove)
{
    ScaleHandle& scale = host.gridScale();
    std::lock_guard<Scale> lock(*scale);
    // The toggle changes the current page's row, and the result is then copied back as that slot's
    // sounding chord.
    scale->toggleChordMemoryNote(chordPage, row, note, remove);
    const int slot = row + 8 * chordPage;
    soundingChords[static_cast<size_t>(slot)] =
        scale->chordMem[static_cast<size_t>(slot / 8)][static_cast<size_t>(row)];
}

int LaunchpadControl::chordSlotOf(int note) const
{
    // Side buttons map to their row on the current page. Pads map to the slot of their pad index
    // only when the chord area is shown. Bypass maps nothing.
    if (bypassMode()) return -1;
    const int row = sideRowOf(note);
    if (row >= 0) return row + 8 * chordPage;
    const int index = padIndexOf(note);
    if (index >= 0 && index < kChordSlots && chordAreaShown()) return index;
    return -1;
}

bool LaunchpadControl::isChordSlotActive(int slot) const
{
    if (bypassMode()) return false;
    const uint64_t pads = heldPads.load();
    const uint32_t sides = heldSideButtons.load();
    const bool area = chordAreaShown();
    // Slot -1 asks whether any slot is active. The low 24 bits of heldPads are the chord-area
    // pads, and they count only while that area is shown.
    if (slot < 0) return area ? (sides != 0 || (pads & 0xFFFFFFu) != 0) : sides != 0;
    if (slot >= kChordSlots) return false;
    // A held side button activates only the slot of its row on the current page.
    if (slot / 8 == chordPage && ((sides >> (slot % 8)) & 1u)) return true;
    return area && ((pads >> slot) & 1u);
}

bool LaunchpadControl::inOtherActiveChord(int note, int excludedSlot)
{
    if (bypassMode()) return false;
    // excludedSlot lets the caller ignore its own slot; -1 checks every active slot, including one
    // the caller is itself holding.
    for (int slot = 0; slot < kChordSlots; ++slot) {
        if (slot == excludedSlot || !isChordSlotActive(slot)) continue;
        const std::vector<uint8_t>& chord = soundingChords[static_cast<size_t>(slot)];
        if (std::find(chord.begin(), chord.end(), note) != chord.end()) return true;
    }
    return false;
}

bool LaunchpadControl::isSoundingFromPads(int note) const
{
    // This is a quick bound before the pad scan. No held pad's note is below layoutOffset or above
    // the last column of the top playing row, which is three rows lower with the chord area shown.
    const int top = layoutOffset + 7 * columnStep + (chordAreaShown() ? 4 : 7) * rowStep;
    if (note < layoutOffset || note > top) return false;
    // Shape intervals add notes above each held pad only outside bypass and while no side button
    // is held.
    const bool withShape = !bypassMode() && !anySideButtonHeld();
    for (int i = firstPlayablePad(); i < kPads; ++i) {
        const GridPad& p = pads[static_cast<size_t>(i)];
        // Pads that are unmapped (note above 127) or have a negative kind sound nothing.
        if (!isPadHeld(i) || p.note > 127 || p.kind < 0) continue;
        if (p.note == note) return true;
        if (withShape)
            for (uint8_t interval : chordShape)
                if (p.note + interval == note) return true;
    }
    return false;
}

void LaunchpadControl::updateHeldState(int note, int velocity)
{
    // The caller marks a release by setting bit 0x80 of the velocity.
    const bool release = (velocity & 0x80) != 0;
    const int index = padIndexOf(note);
    if (index >= 0) {
        if (release) {
            setPadHeld(index, false);
            return;
        }
        setPadHeld(index, true);
        // An unmapped pad's velocity too: a layout move that maps the held
        // pad sounds it at the velocity it was pressed with.
        const GridPad& pressed = pads[static_cast<size_t>(index)];
        if (index >= firstPlayablePad() && pressed.note <= 127)
            padVelocities[static_cast<size_t>(pressed.note)] = static_cast<uint8_t>(velocity);
        // Chord editing below runs only while a side button is held, outside bypass, and for a pad
        // outside the shown chord area.
        if (bypassMode() || !anySideButtonHeld() || (index < kChordSlots && chordAreaShown())) return;
        const GridPad& p = pads[static_cast<size_t>(index)];
        if (p.note > 127 || p.kind == -1) return;
        // Presence is decided across all held rows, and then the same change goes to each of them.
        // If the note is in any held row's chord, it is removed from all of them; otherwise it is
        // added to all.
        bool present = false;
        for (int row = 0; row < kSideButtons && !present; ++row) {
            if (!isSideButtonHeld(row)) continue;
            const std::vector<uint8_t> chord = chordOf(row + 8 * chordPage);
            present = std::find(chord.begin(), chord.end(), p.note) != chord.end();
        }
        for (int row = 0; row < kSideButtons; ++row) {
            if (!isSideButtonHeld(row)) continue;
            toggleChordNote(row, p.note, present);
            drawChordSlot(row + 8 * chordPage);
        }
        return;
    }
    const int row = sideRowOf(note);
    if (row < 0 || bypassMode()) return;
    if (release) {
        setSideButtonHeld(row, false);
    } else {
        // The first side button pressed while playable pads are held records those pads' notes as
        // its slot's chord. Holding 60, 64 and 67, then pressing row 2 on page 1, stores
        // {60,64,67} in slot 10 and releases the pad notes with their shape.
        const bool first = !anySideButtonHeld();
        setSideButtonHeld(row, true);
        if (first && (heldPads.load() >> firstPlayablePad()) != 0) {
            std::vector<uint8_t> notes;
            for (int i = firstPlayablePad(); i < kPads; ++i) {
                const GridPad& p = pads[static_cast<size_t>(i)];
                if (isPadHeld(i) && p.note <= 127 && p.kind != -1) notes.push_back(p.note);
            }
            const int slot = row + 8 * chordPage;
            setChord(slot, notes);
            drawChordSlot(slot);
            // Duplicates are removed so that two pads on the same note give one release.
            std::vector<int> released(notes.begin(), notes.end());
            std::sort(released.begin(), released.end());
            released.erase(std::unique(released.begin(), released.end()), released.end());
            for (int n : released) releaseWithShape(n, true);
        }
    }
    // Both presses and releases redraw that row's side button.
    drawSideButtons(row);
}

void LaunchpadControl::soundChordSlot(int slot, bool wasActive, const GridMessage& message, bool press)
{
    // A release while the slot is still held another way, for example as both side button and
    // chord-area pad, changes nothing.
    if (!press && isChordSlotActive(slot)) return;
    // Unless the slot was already active before this press, its own notes are not counted as
    // shared.
    const int excluded = wasActive ? -1 : slot;
    std::vector<uint8_t>& sounding = soundingChords[static_cast<size_t>(slot)];
    // A press sounds the chord as the scale has it now; a slot held already
    // (as side button and chord-area pad) keeps sounding its earlier notes too.
    const std::vector<uint8_t> notes = press ? chordOf(slot) : std::exchange(sounding, {});
    if (press) {
        // A fresh press starts the sounding copy over. A repeat press adds the new notes without
        // duplicating the ones already there.
        if (!wasActive) sounding.clear();
        for (uint8_t note : notes)
            if (std::find(sounding.begin(), sounding.end(), note) == sounding.end()) sounding.push_back(note);
    }
    GridMessage played = message;
    for (uint8_t note : notes) {
        // A note that another chord or a pad also sounds is left on at release. At a press it is
        // first turned off, so the queued note-on starts it again.
        const bool shared = inOtherActiveChord(note, excluded) || isSoundingFromPads(note);
        if (shared && !press) continue;
        if (shared) host.outputGridNote({static_cast<uint8_t>(0x80 | noteChannel), note, 0});
        // Only the note byte is replaced; the status and velocity come from the incoming message,
        // which must hold at least two bytes.
        played[1] = note;
        host.queueGridNote(played);
    }
    // One drain after the whole chord sends all the queued notes together.
    host.drainGridNotes();
}

// Held rows on the current page are shifted by amount semitones. A note that leaves 0..127 is
// dropped, so the chord can shrink. The old sounding notes are released and the new ones sounded
// at velocity 100.
void LaunchpadControl::transposeChordSlots(bool up, int amount)
{
    if (setupPageShown()) return;
    std::vector<int> oldNotes, newNotes;
    for (int row = 0; row < kSideButtons; ++row) {
        if (!isSideButtonHeld(row)) continue;
        const int slot = row + 8 * chordPage;
        std::vector<uint8_t> moved;
        const std::vector<uint8_t>& sounding = soundingChords[static_cast<size_t>(slot)];
        oldNotes.insert(oldNotes.end(), sounding.begin(), sounding.end());
        for (uint8_t note : chordOf(slot)) {
            const int shifted = up ? note + amount : note - amount;
            if (shifted >= 0 && shifted <= 127) moved.push_back(static_cast<uint8_t>(shifted));
        }
        newNotes.insert(newNotes.end(), moved.begin(), moved.end());
        setChord(slot, moved);
    }
    releaseNotes(oldNotes);
    soundNotes(newNotes, 100);
}

void LaunchpadControl::showChordArea()
{
    // Held pads among the first kChordSlots become chord pads, so their notes and shape are
    // released first.
    if (bypassMode() || setupPageShown() || chordAreaShown()) return;
    chordArea.store(true);
    const bool withShape = !anySideButtonHeld();
    for (int i = 0; i < kChordSlots; ++i) {
        const GridPad& p = pads[static_cast<size_t>(i)];
        if (!isPadHeld(i)) continue;
        if (p.note <= 127) releaseWithShape(p.note, withShape);
        setPadHeld(i, false);
    }
    // The layout moves up three rows' worth of notes, and hideChordArea reverses this.
    setLayoutOffset(layoutOffset + 3 * rowStep);
    drawChordAreaButton();
}

void LaunchpadControl::hideChordArea()
{
    // Hiding releases the sounding chords of held chord-area pads and lowers the layout by the
    // same three rows.
    if (setupPageShown() || !chordAreaShown()) return;
    chordArea.store(false);
    std::vector<int> notes;
    for (int i = 0; i < kChordSlots; ++i)
        if (isPadHeld(i))
            for (uint8_t note : soundingChords[static_cast<size_t>(i)]) notes.push_back(note);
    releaseNotes(notes);
    setLayoutOffset(layoutOffset - 3 * rowStep);
    drawChordAreaButton();
}

void LaunchpadControl::selectChordPage(int page, bool forced)
{
    // Only pages 0 to 2 exist, 8 slots each.
    if (bypassMode() || setupPageShown() || page < 0 || page > 2) return;
    // Unless forced, a page change is ignored while a side button is held or when the page is
    // already shown.
    if (!forced && (anySideButtonHeld() || page == chordPage)) return;
    // Held rows swap their sound: the old page's chords stop and the same rows on the new page
    // sound their stored chords.
    if (anySideButtonHeld()) {
        std::vector<int> oldNotes, newNotes;
        for (int row = 0; row < kSideButtons; ++row) {
            if (!isSideButtonHeld(row)) continue;
            for (uint8_t note : soundingChords[static_cast<size_t>(row + 8 * chordPage)]) oldNotes.push_back(note);
            std::vector<uint8_t>& sounding = soundingChords[static_cast<size_t>(row + 8 * page)];
            sounding = chordOf(row + 8 * page);
            newNotes.insert(newNotes.end(), sounding.begin(), sounding.end());
        }
        releaseNotes(oldNotes);
        soundNotes(newNotes, 100);
    }
    chordPage = page;
    drawPageButtons();
    drawSideButtons(-1);
}

void LaunchpadControl::copyChordSlots(bool cut)
{
    if (bypassMode()) return;
    // Notes of all held rows are gathered, sorted and deduplicated into the clipboard. A cut also
    // empties each slot and releases only the notes that no other active chord or held pad still
    // sounds.
    std::vector<uint8_t> collected;
    std::vector<int> release;
    for (int row = 0; row < kSideButtons; ++row) {
        if (!isSideButtonHeld(row)) continue;
        const int slot = row + 8 * chordPage;
        const std::vector<uint8_t> chord = chordOf(slot);
        collected.insert(collected.end(), chord.begin(), chord.end());
        if (!cut) continue;
        for (uint8_t note : soundingChords[static_cast<size_t>(slot)])
            if (!inOtherActiveChord(note, slot) && !isSoundingFromPads(note)) release.push_back(note);
        setChord(slot, {});
        drawChordSlot(slot);
    }
    releaseNotes(release);
    // When nothing was gathered the clipboard keeps its old contents, but the cut's releases have
    // already gone out.
    if (collected.empty()) return;
    std::sort(collected.begin(), collected.end());
    collected.erase(std::unique(collected.begin(), collected.end()), collected.end());
    chordClipboard = collected;
    flashButton(cut ? 4 : 5);
}

void LaunchpadControl::pasteChordSlots()
{
    // Each held row's notes not kept on elsewhere are released, and the row takes the clipboard
    // chord. The whole clipboard then sounds at velocity 100.
    if (bypassMode() || chordClipboard.empty()) return;
    flashButton(6);
    std::vector<int> release;
    for (int row = 0; row < kSideButtons; ++row) {
        if (!isSideButtonHeld(row)) continue;
        const int slot = row + 8 * chordPage;
        for (uint8_t note : soundingChords[static_cast<size_t>(slot)])
            if (!inOtherActiveChord(note, slot) && !isSoundingFromPads(note)) release.push_back(note);
        setChord(slot, chordClipboard);
        drawChordSlot(slot);
    }
    // A clipboard note sounded both by another active chord and by a pad is released too, before
    // soundNotes sounds it again.
    for (uint8_t note : chordClipboard)
        if (inOtherActiveChord(note, -1) && isSoundingFromPads(note)) release.push_back(note);
    releaseNotes(release);
    soundNotes(std::vector<int>(chordClipboard.begin(), chordClipboard.end()), 100);
}

// Needs the chord area shown or a side button held.
void LaunchpadControl::captureChordShape()
{
    if (bypassMode() || setupPageShown()) return;
    if (!chordAreaShown() && !anySideButtonHeld()) return;
    std::vector<int> notes;
    for (int slot = 0; slot < kChordSlots; ++slot)
        if (isChordSlotActive(slot))
            for (uint8_t note : chordOf(slot)) notes.push_back(note);
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    chordShape.clear();
    // The shape is each note's distance above the lowest note of all active chords. Chords
    // {60,64,67} and {67,71} give {4,7,11}. Fewer than two distinct notes leave the shape empty.
    for (size_t i = 1; i < notes.size(); ++i) chordShape.push_back(static_cast<uint8_t>(notes[i] - notes[0]));
    drawShapeButtons();
}

void LaunchpadControl::clearChordShape()
{
    if (setupPageShown() || bypassMode()) return;
    std::vector<int> release;
    // For each held playable pad, notes added by the shape are released unless an active chord
    // holds them or a held pad plays them directly.
    for (int i = firstPlayablePad(); i < kPads; ++i) {
        const GridPad& p = pads[static_cast<size_t>(i)];
        if (!isPadHeld(i) || p.note > 127 || p.kind == -1) continue;
        for (uint8_t interval : chordShape) {
            const int note = p.note + interval;
            if (note > 127 || inOtherActiveChord(note, -1)) continue;
            bool heldPadNote = false;
            for (int j = 0; j < kPads && !heldPadNote; ++j)
                heldPadNote = isPadHeld(j) && pads[static_cast<size_t>(j)].note == note;
            if (!heldPadNote) release.push_back(note);
        }
    }
    chordShape.clear();
    // The shape is already empty when these note-offs go out, at velocity 0.
    for (int note : release) sendNote(0x80, note, 0);
    drawShapeButtons();
}

}  // namespace rareri
