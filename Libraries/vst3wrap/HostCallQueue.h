#pragma once
// Parameter edits the effect reports to the host (begin-edit, the value,
// end-edit) and restart requests, carried to the host's UI thread, the only
// thread on which the host takes them. The effect reports from wherever the
// change happens: the UI thread, its edit worker, its own timer thread and
// the audio thread (MIDI-learned controllers, parameters coupled to the one
// the host automates).
//
// Each parameter has one slot: the gestures begun and ended and the latest
// value, so that nothing is lost however many reports come before the UI
// thread takes them, and reporting takes neither a lock nor memory. The UI
// thread hands a slot to the host as begin-edit (when no gesture of the
// parameter is open at the host), the value, and end-edit (once every
// gesture begun has ended). Values reported within one wait reach the host
// as the last of them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class HostCallQueue {
public:
    // What the UI thread hands to the host, slot by slot.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void hostBeginEdit(size_t slot) = 0;
        virtual void hostPerformEdit(size_t slot, double value) = 0;
        virtual void hostEndEdit(size_t slot) = 0;
        virtual void hostRestart(int32_t flags) = 0;
    };

    explicit HostCallQueue(size_t slotCount);

    // Any thread; slots outside the count are ignored.
    void beginEdit(size_t slot);
    void performEdit(size_t slot, double value);
    void endEdit(size_t slot);
    void restart(int32_t flags);

    // The UI thread: hands everything that waits to the host.
    void deliver(Host& host);

private:
    struct Slot {
        std::atomic<uint32_t> begun{0};
        std::atomic<uint32_t> ended{0};
        std::atomic<bool> valueWaits{false};
        std::atomic<double> value{0.0};
        // UI thread only: the gestures open at the host.
        int64_t openAtHost = 0;
    };
    void mark() { waiting.store(true, std::memory_order_release); }

    std::unique_ptr<Slot[]> slots;
    size_t count;
    std::atomic<int32_t> restartFlags{0};
    std::atomic<bool> waiting{false};
};
