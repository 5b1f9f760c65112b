#pragma once
// A ring of messages that one producing thread fills and one draining thread
// (the audio thread) empties at the start of each block. A full ring grows
// instead of dropping messages; growth happens on the producing thread and
// waits only for the drain in progress, and a drain that starts while the
// ring grows reads nothing (its messages stay for the next drain). A drain
// takes no lock and allocates nothing.
//
// Slots keep their storage when reused: pushing and popping copy into
// existing objects, so the steady state allocates nothing.
//
// Each drain registers a reader through a ReaderProxy on the stack:
//   { ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(ring);
//     while (reader.pop(event)) ...; }

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "Libraries/PlugBase/AtomicFlag.h"

template <typename T>
class ResizingRingBuffer {
public:
    class Reader {
    public:
        explicit Reader(ResizingRingBuffer* ring) : ring(ring) { ring->registerReader(this); }
        virtual ~Reader() = default;
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // Unregisters the reader; closing twice does nothing.
        void close()
        {
            if (closed.exchange(true)) return;
            ring->unregister(this);
        }
        bool isClosed() const { return closed.load(); }

    private:
        friend class ResizingRingBuffer;
        ResizingRingBuffer* ring;
        std::atomic<bool> closed{false};
    };

    // The owner handle of one registered reader, for one drain. The reader
    // lives inside it, so a drain allocates nothing.
    class ReaderProxy {
    public:
        explicit ReaderProxy(ResizingRingBuffer& ring) : reader(&ring) {}
        virtual ~ReaderProxy() { reader.close(); }
        ReaderProxy(const ReaderProxy&) = delete;
        ReaderProxy& operator=(const ReaderProxy&) = delete;

        // Copies the oldest unread message into event and removes it; false when
        // the reader is closed or blocked, or nothing is unread.
        bool pop(T& event)
        {
            if (reader.isClosed()) return false;
            return reader.ring->popOne(event);
        }
        void close() { reader.close(); }

    private:
        Reader reader;
    };

    explicit ResizingRingBuffer(uint32_t slotCount = 32) : slots(std::max<uint32_t>(slotCount, 2)) {}

    virtual ~ResizingRingBuffer()
    {
        for (auto& slot : readers)
            if (Reader* reader = slot.exchange(nullptr)) reader->closed.store(true);
        readerBlocked.store(false);
        // A growth waiting for the closed drains goes on.
        activeReaders.store(0);
        activeReaders.notify_all();
    }
    ResizingRingBuffer(const ResizingRingBuffer&) = delete;
    ResizingRingBuffer& operator=(const ResizingRingBuffer&) = delete;

    // Copies the message into the ring; never drops it (grows when full).
    void push(const T& event)
    {
        while (!tryPush(event)) grow();
    }
    void push(T&& event) { push(static_cast<const T&>(event)); }

    uint32_t slotCount() const { return static_cast<uint32_t>(slots.size()); }
    // True from the moment a full ring starts to grow (it may still be
    // waiting for the drain in progress) until the growth is done.
    bool isGrowing() { return resizing.isSet(); }

private:
    bool tryPush(const T& event)
    {
        if (unread.load() >= static_cast<int32_t>(slots.size()) - 1) return false;
        slots[writePos] = event;
        unread.fetch_add(1);
        writePos = (writePos + 1) % static_cast<uint32_t>(slots.size());
        return true;
    }

    bool popOne(T& event)
    {
        if (readerBlocked.load() || unread.load() == 0) return false;
        event = slots[readPos];
        unread.fetch_sub(1);
        readPos = (readPos + 1) % static_cast<uint32_t>(slots.size());
        return true;
    }

    // Runs on the producing thread with the ring full: waits until no drain
    // is registered, then adds room (to the next multiple of 32) and keeps the
    // unread messages contiguous in reading order.
    void grow()
    {
        // Raised before the count is read, and a drain counts itself before it
        // reads the flag: either this sees the drain, or the drain is blocked.
        resizing.set();
        for (int active; (active = activeReaders.load()) != 0;) activeReaders.wait(active);
        const uint32_t oldSize = static_cast<uint32_t>(slots.size());
        const uint32_t newSize = (oldSize + 32) / 32 * 32;
        const uint32_t added = newSize - oldSize;
        slots.resize(newSize);
        if (writePos < readPos) {
            // The unread run wraps: move its tail part to the end of the ring.
            for (uint32_t i = oldSize; i-- > readPos;) std::swap(slots[i], slots[i + added]);
            readPos += added;
        }
        resizing.clear();
    }

    // Lock-free, for the audio thread: the drains of a ring all run on its one
    // draining thread, so only that thread changes the count and the slots.
    void registerReader(Reader* reader)
    {
        if (activeReaders.fetch_add(1) == 0) readerBlocked.store(resizing.isSet());
        for (auto& slot : readers) {
            Reader* none = nullptr;
            if (slot.compare_exchange_strong(none, reader)) break;
        }
    }

    void unregister(Reader* reader)
    {
        for (auto& slot : readers) {
            Reader* expected = reader;
            if (slot.compare_exchange_strong(expected, nullptr)) break;
        }
        if (activeReaders.load() == 1) readerBlocked.store(false);
        activeReaders.fetch_sub(1);
        activeReaders.notify_all();  // a futex wake: no lock
    }

    std::vector<T> slots;
    uint32_t readPos = 0;   // the draining side's
    uint32_t writePos = 0;  // the producing side's
    std::atomic<int32_t> unread{0};

    AtomicFlag resizing;
    std::atomic<int> activeReaders{0};       // drains registered now
    std::atomic<bool> readerBlocked{false};  // set by the first drain, read by pop
    // Each lives in its drain's ReaderProxy; the ring closes them when destroyed.
    std::array<std::atomic<Reader*>, 8> readers{};
};
