/*
 * Sends mouse note-on and note-off records through post, each tagged with the current scale index,
 * and keeps the set of notes it started so releaseAll can stop each.
 */
#include "master/editor/Keyboard/KeyboardPlayer.h"

#include "master/engine/MasterEDLEntries.h"

#include <memory>
#include <utility>

namespace rareri {

KeyboardPlayer::KeyboardPlayer(Post post, std::function<int()> scaleIndex)
    : post(std::move(post)), scaleIndex(std::move(scaleIndex))
{}

void KeyboardPlayer::noteOn(int note)
{
    post(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOn, scaleIndex(), note, -1, false));
    sounding.insert(note);
}

void KeyboardPlayer::noteOff(int note)
{
    post(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOff, scaleIndex(), note, -1, false));
    sounding.erase(note);
}

void KeyboardPlayer::moveTo(int note, bool latch)
{
    // A drag that stays on the same key sends nothing.
    if (note == held) return;
    // A latched note stays in sounding, where only releaseAll stops it.
    if (held >= 0 && !latch) noteOff(held);
    if (note >= 0) noteOn(note);
    held = note;
}

void KeyboardPlayer::release(bool latch)
{
    if (held >= 0 && !latch) noteOff(held);
    held = -1;
}

void KeyboardPlayer::releaseAll()
{
    while (!sounding.empty()) noteOff(*sounding.begin());
    held = -1;
}

}  // namespace rareri
