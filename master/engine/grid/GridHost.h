#pragma once
// What a grid controller needs of the master: the edit queue for what the
// device sends, the active scale, the held keys, the note rings, and the
// editor's port menus. The master implements it; tests use a fake.

#include "master/engine/MasterEDLEntries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rareri {

using GridMessage = std::vector<uint8_t>;

class GridHost {
public:
    virtual ~GridHost() = default;

    // Hands a record to the master's edit queue (any thread).
    virtual void postGridEntry(EDLEntryPtr entry) = 0;
    // The active scale; lock it for every use.
    virtual ScaleHandle& gridScale() = 0;
    // Whether incoming MIDI holds the key on any channel.
    virtual bool isKeyHeld(int key) = 0;
    // The grid's note output: (1) to the device's note port when it is open,
    // else to the host; (2) for a note-on of a held key a note-off, and (3) the
    // message itself, into the ring of the grid's notes; (4) that ring drained.
    // outputGridNote is step 1 alone, queueGridNote steps 1 to 3, and
    // sendGridNote all four.
    virtual void outputGridNote(const GridMessage& message) = 0;
    virtual void queueGridNote(const GridMessage& message) = 0;
    virtual void sendGridNote(const GridMessage& message) = 0;
    virtual void drainGridNotes() = 0;
    // The editor's port menus, role 0 in, 1 LED out, 2 MIDI out.
    virtual bool hasGridEditor() = 0;
    virtual std::string gridPortName(int role) = 0;
    // name null: no port. True when the editor took the change.
    virtual bool selectGridPortInEditor(int role, const char* name) = 0;
};

}  // namespace rareri
