#pragma once
// The port menu's view of the effect's MIDI output: it lists the ports the
// effect's own port object sees, so that a menu entry's index is the index
// the effect opens. Listing only: the effect opens, sends and closes.
// It lists nothing until asked to start: the effect makes its connection to
// the MIDI system only once ports are wanted (the editor opens, or a state
// names a port), not for every instance a host makes.

#include "Platform/midiport/MidiPort.h"

namespace midiclient {

class Plug;

class EffectPortLister : public MidiPort {
public:
    explicit EffectPortLister(Plug& effect) : effect(effect) {}

    void startListing() { listing = true; }
    int portCount() override;
    std::string portName(int index) override;
    // A lister opens nothing and sends nothing.
    bool open(int, const std::string&) override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    bool send(const unsigned char*, std::size_t) override { return false; }

private:
    Plug& effect;
    bool listing = false;
};

}  // namespace midiclient
