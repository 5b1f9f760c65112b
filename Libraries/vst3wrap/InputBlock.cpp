/*
 * Gathers MIDI and sysex records into slots made at construction, then sorts pointers to them and
 * fills a VstEvents header for the effect's processEvents.
 */
#include "Libraries/vst3wrap/InputBlock.h"

#include <algorithm>
#include <cstddef>

#include "Libraries/PlugBase/PlugBase.h"

// A capacity below 1 still gets one slot; the header holds at least two event pointers, and the
// trailing () zeroes its bytes.
InputBlock::InputBlock(PlugBase& target, int32_t capacity)
    : effect(target),
      slots(size_t(std::max(capacity, 1))),
      sorted(slots.size()),
      blockBytes(new char[offsetof(VstEvents, events) + sizeof(VstEvent*) * std::max<size_t>(slots.size(), 2)]())
{
}

InputBlock::Slot& InputBlock::next(int32_t frame, Rank rank)
{
    // When every slot is taken, the gathered records go to the effect first and the slots are
    // reused from 0.
    if (size_t(count) == slots.size()) deliver();
    Slot& slot = slots[size_t(count)];
    slot.frame = frame;
    slot.rank = rank;
    slot.order = count;
    sorted[size_t(count)] = &slot;
    ++count;
    return slot;
}

void InputBlock::addMidi(const VstMidiEvent& event, Rank rank) { next(event.deltaFrames, rank).midi = event; }

void InputBlock::addSysex(const VstMidiSysexEvent& event, int32_t frame) { next(frame, Rank::Note).sysex = event; }

void InputBlock::deliver()
{
    if (count == 0) return;
    const auto end = sorted.begin() + count;
    std::sort(sorted.begin(), end, [](const Slot* a, const Slot* b) {
        if (a->frame != b->frame) return a->frame < b->frame;
        if (a->rank != b->rank) return a->rank < b->rank;
        return a->order < b->order;
    });
    auto* block = reinterpret_cast<VstEvents*>(blockBytes.get());
    block->numEvents = count;
    block->reserved = 0;
    // The pointer to the midi member also serves sysex records, as the union's members share its
    // address.
    for (int32_t i = 0; i < count; ++i) eventSlots(block)[i] = reinterpret_cast<VstEvent*>(&sorted[size_t(i)]->midi);
    count = 0;
    effect.processEvents(block);
}
