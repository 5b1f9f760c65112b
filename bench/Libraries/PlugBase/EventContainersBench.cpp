// The outgoing event containers in their steady state: one block's worth of
// messages pushed and drained, and one block's events copied into the list
// and cleared. Both should run without allocating once warmed up.

#include <benchmark/benchmark.h>
#include <vector>

#include "Libraries/PlugBase/InternalMidiEvent.h"
#include "Libraries/PlugBase/ResizingRingBuffer.h"
#include "Libraries/PlugBase/VstEventList.h"

static void RingPushAndDrainBlock(benchmark::State& state)
{
    const int messages = static_cast<int>(state.range(0));
    ResizingRingBuffer<InternalMidiEvent> ring(32);
    InternalMidiEvent event;
    const InternalMidiEvent note{0x90, 60, 100};
    for (auto _ : state) {
        for (int i = 0; i < messages; ++i) ring.push(note);
        ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(ring);
        while (reader.pop(event)) benchmark::DoNotOptimize(event.data());
    }
    state.SetItemsProcessed(state.iterations() * messages);
}
BENCHMARK(RingPushAndDrainBlock)->Arg(16)->Arg(256);

static void EventListFillAndClearBlock(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    VstEventList list(0, 0x7FFFFFFF);
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof midi;
    std::vector<char> dump(64, 0x10);
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;
    sysex.dumpBytes = static_cast<int32_t>(dump.size());
    sysex.sysexDump = dump.data();
    for (auto _ : state) {
        list.clear();
        for (int i = 0; i < events; ++i)
            list.add(i % 8 == 0 ? reinterpret_cast<VstEvent*>(&sysex) : reinterpret_cast<VstEvent*>(&midi));
        benchmark::DoNotOptimize(list.getEvents());
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(EventListFillAndClearBlock)->Arg(16)->Arg(256);
