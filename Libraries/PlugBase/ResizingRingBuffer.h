#pragma once
// A ring of messages that one producing thread fills and one draining thread
// (the audio thread) empties at the start of each block. A full ring grows
// instead of dropping messages; growth happens on the producing thread and
// waits only for the drain in progress, and a drain that starts while the
// ring grows reads nothing (its messages stay for the next drain).
//
// Slots keep their storage when reused: pushing and popping copy into
// existing objects, so the steady state allocates nothing.
//
// Each drain registers a reader through a ReaderProxy on the stack:
//   { ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(ring);
//     while (reader.pop(event)) ...; }

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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

    explicit ResizingRingBuffer(uint32_t slotCount = 32) : slots(std::max<uint32_t>(slotCount, 2))
    {
        readers.reserve(8);  // registering a drain stays free of allocation
    }

    virtual ~ResizingRingBuffer()
    {
        std::lock_guard<std::mutex> guard(markMutex);
        for (auto& reader : readers) reader->closed.store(true);
        readers.clear();
        readerActive = false;
        readerBlocked.store(false);
        readersGone.notify_all();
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
    int32_t unreadCount() const { return unread.load(); }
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
        resizing.set();
        {
            std::unique_lock<std::mutex> lock(markMutex);
            readersGone.wait(lock, [this] { return !readerActive; });
        }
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

    void registerReader(Reader* reader)
    {
        std::lock_guard<std::mutex> guard(markMutex);
        readerActive = true;
        if (readers.empty()) readerBlocked.store(resizing.isSet());
        readers.push_back(reader);
    }

    void unregister(Reader* reader)
    {
        std::lock_guard<std::mutex> guard(markMutex);
        auto found = std::find(readers.begin(), readers.end(), reader);
        if (found != readers.end()) readers.erase(found);
        if (readers.empty()) {
            readerBlocked.store(false);
            readerActive = false;
            readersGone.notify_one();
        }
    }

    std::vector<T> slots;
    uint32_t readPos = 0;   // the draining side's
    uint32_t writePos = 0;  // the producing side's
    std::atomic<int32_t> unread{0};

    AtomicFlag resizing;
    std::mutex markMutex;  // guards readerActive, readers and the wait
    std::condition_variable readersGone;
    bool readerActive = false;
    std::atomic<bool> readerBlocked{false};  // set under markMutex, read by pop
    std::vector<Reader*> readers;            // each lives in its drain's ReaderProxy
};
