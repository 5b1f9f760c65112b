// The keys held through the keyboard records: their chord for the editor's
// interval text, and their release when a mapping change leaves them without
// a step.
#include "master/engine/KeyMapping.h"
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <mutex>

namespace rareri {

void Plug::updateHeldNotesDisplay()
{
    // The editor reads whole-number chords only while it shows ratios.
    const int chordMode = editorLink && editorLink->intervalDisplayMode.load() == 0 ? editorLink->chordDisplayMode.load() : 0;
    // Computed before the scale is locked, so the lock covers only the definition read.
    const int keyOffset = macroKeyOffset(false, true, nullptr);
    std::unique_ptr<HeldChord> record;
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        record = std::make_unique<HeldChord>(makeHeldChord(active->definition, heldNotes, keyOffset, chordMode));
    }
    // Published after the lock is released, so readers of the chord never wait on the scale.
    heldChord.publish(std::move(record));
}

bool Plug::isStepSounding(int k)
{
    const int offset = macroKeyOffset(false, true, nullptr);
    int n = 0;
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        n = active->definition.octsize;
    }
    return isStepSounding(k, offset, n);
}

bool Plug::isStepSounding(int k, int shift, int n) const
{
    // Also keeps the modulo below from dividing by zero when the scale has no steps.
    if (k < 0 || k >= n) return false;
    // The double modulo keeps the step in 0..n-1 for a negative shift: k = 2, shift = −5, n = 12
    // gives −3, then 9.
    const int s = ((k + shift) % n + n) % n;
    return s < static_cast<int>(heldStepCounts.size()) &&
           heldStepCounts[static_cast<size_t>(s)].load(std::memory_order_relaxed) > 0;
}

bool Plug::isKeyHeld(int key) const
{
    if (key < 0 || key >= kNumKeys) return false;
    // Each key holds a bit per MIDI channel; any set bit means held.
    return heldKeys[static_cast<size_t>(key)].load() != 0;
}

void Plug::releaseHeldNotes(EDLEntryList& inverse)
{
    std::vector<std::pair<int, int>> unmapped;
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        for (const uint8_t key : heldNotes) {
            // Skips a key already listed, since a key held on several channels appears once per
            // channel in heldNotes.
            const bool listed =
                std::any_of(unmapped.begin(), unmapped.end(), [key](auto& k) { return k.first == key; });
            // A step of −1 means the new mapping gives the key no step; it is released on channel
            // 0.
            if (!listed && stepOfKey(active->definition, key) == -1) unmapped.emplace_back(key, 0);
        }
    }
    // Released after the lock is dropped, since applying entries works on the scale again.
    releaseKeys(unmapped, inverse);
}

void Plug::releaseKeys(const std::vector<std::pair<int, int>>& keys, EDLEntryList& inverse)
{
    if (keys.empty()) return;
    // All note-offs go in one group, so they apply as one entry and add one inverse to the list
    // given.
    auto group = std::make_unique<EDLGroupEntry>(false);
    for (const auto& [key, channel] : keys) {
        auto noteOff =
            std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOff, activeIndex.load(), key, -1, false);
        noteOff->refKey = -1;
        noteOff->update = true;
        group->children.push_back(std::move(noteOff));
        // The preview synth, when one is attached, stops the voice on the key's own channel.
        if (synthNoteOff) synthNoteOff(channel, key);
    }
    EDLEntryPtr entry = std::move(group);
    applyEntry(entry, inverse);
}

}  // namespace rareri
