// The notes clients must not sound: the control notes (keys that select
// scales or drive macros) and, by preference, the keys the active scale
// leaves unmapped; and the held-key count of every step.
#include "master/engine/KeyMapping.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {

constexpr int kChannels = 16;
constexpr int kWordsPerChannel = kNumKeys / 32;

void setKey(std::array<uint32_t, 64>& filter, int channel, int key)
{
    if (key < 0 || key >= kNumKeys) return;
    filter[static_cast<size_t>(channel * kWordsPerChannel + key / 32)] |= 1u << (key % 32);
}

bool hasKey(const std::array<uint32_t, 64>& filter, int channel, int key)
{
    return (filter[static_cast<size_t>(channel * kWordsPerChannel + key / 32)] >> (key % 32)) & 1u;
}

// Keys low..high on one channel (0..15) or, for -1, on every channel. A
// channel past 15 unpacked from a stored word names no channel: skipped.
void setKeys(std::array<uint32_t, 64>& filter, int channel, int low, int high)
{
    if (channel < -1 || channel >= kChannels) return;
    for (int c = channel < 0 ? 0 : channel; c < (channel < 0 ? kChannels : channel + 1); ++c)
        for (int k = low; k <= high; ++k) setKey(filter, c, k);
}

// A note-range control word: start key in bits 0-6, end key in bits 8-14
// (raised to the start), channel + 1 in bits 16-22 (0 any channel).
void setNoteRange(std::array<uint32_t, 64>& filter, int32_t word)
{
    const auto w = static_cast<uint32_t>(word);
    const int low = static_cast<int>(w & 0x7F);
    const int high = std::max(low, static_cast<int>((w >> 8) & 0x7F));
    setKeys(filter, static_cast<int>((w >> 16) & 0x7F) - 1, low, high);
}

// A single trigger key: the key in the low 7 bits, channel + 1 from bit 16
// up (0 any channel).
void setTriggerKey(std::array<uint32_t, 64>& filter, int32_t word)
{
    const auto w = static_cast<uint32_t>(word);
    const int key = static_cast<int>(w & 0x7F);
    setKeys(filter, static_cast<int>(w >> 16) - 1, key, key);
}

void addMacroControlNotes(std::array<uint32_t, 64>& filter, const Macros& list)
{
    for (const auto& macro : list.macros) {
        if (macro->midiControl == 5) setNoteRange(filter, macro->midiCC);
        if (macro->bypass) continue;
        if (macro->type == kMacroTypeRandomise && macro->regenTrigger == 2) setTriggerKey(filter, macro->regenMidi);
        if (macro->type == kMacroTypeTranspose && macro->transposeType >= 2 && macro->allowDrift &&
            macro->resetDriftTrigger == 2)
            setTriggerKey(filter, macro->resetDriftMidi);
    }
}

}  // namespace

void Plug::rebuildControlNoteFilter()
{
    std::array<uint32_t, 64> filter{};
    for (const ScaleSelectMidi& shared : scaleSelectMidi) {
        const ScaleSelectWords select = shared.load();
        if (select.control == 5) setNoteRange(filter, select.word);
    }
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        std::lock_guard<std::mutex> listLock(active->macros.mutex);
        addMacroControlNotes(filter, active->macros);
    }
    {
        std::lock_guard<std::mutex> listLock(macros.mutex);
        addMacroControlNotes(filter, macros);
    }
    controlNoteFilter = filter;
    for (size_t i = 0; i < filter.size(); ++i) controlNoteBits[i].store(filter[i]);
    if (!filterControlNotes.load()) return;

    // Keys held now that became control notes are released once, on the
    // lowest channel that holds them.
    std::vector<std::pair<int, int>> released;
    for (int k = 0; k < kNumKeys; ++k) {
        const uint16_t held = heldKeys[static_cast<size_t>(k)].load();
        if (held == 0) continue;
        bool filtered = false;
        for (int c = 0; c < kChannels && !filtered; ++c) filtered = hasKey(filter, c, k);
        if (!filtered) continue;
        int channel = 0;
        while (!((held >> channel) & 1u)) ++channel;
        released.emplace_back(k, channel);
    }
    EDLEntryList scratch;
    releaseKeys(released, scratch);
}

void Plug::publishNoteFilter()
{
    std::array<uint32_t, 64> filter{};
    if (filterControlNotes.load()) filter = controlNoteFilter;
    if (filterUnmappedNotes.load()) {
        ScaleHandle& active = activeScale();
        for (int k = 0; k < kNumKeys; ++k) {
            std::lock_guard<Scale> lock(*active);
            if (mapPosition(active->definition, k) >= 0 && stepOfKey(active->definition, k) == -1)
                setKeys(filter, -1, k, k);
        }
    }
    if (masterRegistered.load() && !bypassed.load()) callSetNoteFilter(filter.data());
}

void Plug::countHeldSteps()
{
    // Counted aside and then stored: the editor never sees a step at zero
    // that is held throughout.
    std::array<int, kMaxStepsPerPeriod + 1> counts{};
    ScaleHandle& active = activeScale();
    for (int k = 0; k < kNumKeys; ++k) {
        if (heldKeys[static_cast<size_t>(k)].load() == 0) continue;
        std::lock_guard<Scale> lock(*active);
        const int s = stepOfKey(active->definition, k);
        if (s >= 0 && s <= kMaxStepsPerPeriod) ++counts[static_cast<size_t>(s)];
    }
    for (size_t s = 0; s < counts.size(); ++s) heldStepCounts[s].store(counts[s], std::memory_order_relaxed);
}

}  // namespace rareri
