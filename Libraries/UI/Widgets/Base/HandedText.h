#pragma once
// A text handed from the thread that sets it to the thread that draws it:
// the setter exchanges in a new copy (freeing one still waiting), the drawer
// takes it out. Neither side ever writes a text the other may be reading.

#include <atomic>
#include <memory>
#include <string>

class HandedText {
public:
    HandedText() = default;
    HandedText(const HandedText&) = delete;
    HandedText& operator=(const HandedText&) = delete;
    ~HandedText() { delete pending.exchange(nullptr); }

    void hand(std::string text) { delete pending.exchange(new std::string(std::move(text))); }
    // The newest handed text, or null when none came since the last take.
    std::unique_ptr<std::string> take() { return std::unique_ptr<std::string>(pending.exchange(nullptr)); }
    // Whether a text waits to be taken: its widget needs drawing.
    bool waiting() const { return pending.load() != nullptr; }

private:
    std::atomic<std::string*> pending{nullptr};
};
