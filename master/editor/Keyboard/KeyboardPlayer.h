#pragma once
// Mouse play on the on-screen keyboard: which note the pointer holds and
// which notes it left sounding (latched with Alt), and the mouse note records
// that start and stop them. Every note this keyboard started is released
// again when the views close, so a latched note can never keep sounding in
// the preview synth or reach the clients after the editor is gone.

#include "Libraries/PlugBase/EDLEntry.h"

#include <functional>
#include <set>

namespace rareri {

class KeyboardPlayer {
public:
    using Post = std::function<void(EDLEntryPtr)>;
    // scaleIndex: the current scale index for the records.
    KeyboardPlayer(Post post, std::function<int()> scaleIndex);

    // The pointer is over note (-1: none) with the left button down. A new
    // note releases the held one unless latching, then starts the new one.
    void moveTo(int note, bool latch);
    // The button went up: the held note stops unless latching.
    void release(bool latch);
    // Stops every note still sounding from this keyboard.
    void releaseAll();

    const std::set<int>& soundingNotes() const { return sounding; }

private:
    void noteOn(int note);
    void noteOff(int note);

    Post post;
    std::function<int()> scaleIndex;
    int held = -1;
    std::set<int> sounding;
};

}  // namespace rareri
