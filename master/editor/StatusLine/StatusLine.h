#pragma once
// The status line under the keyboard: whom the published tuning reaches.
// While a new editor's presets and resources are still being set up it says
// so; a master that holds the tuning counts its Orvix and MIDI clients (in
// every process the library reaches); a master that does not hold it says
// that its tuning reaches no client, and why.
//
// UI thread. The line is rewritten only when what it says changes.

#include <cstdint>
#include <optional>
#include <string>

class nToolTips;

namespace rareri {

struct StatusFacts {
    bool resourcesUpdating = false;
    bool registered = false;  // this master holds the tuning
    bool sharedAcrossProcesses = false;  // the library's Orvix_HasIPC
    int orvixClients = 0;
    int midiClients = 0;
    int64_t milliseconds = 0;  // the editor's clock, for the dots of the update notice
    bool operator==(const StatusFacts&) const = default;
};

struct StatusText {
    std::string text;
    uint32_t colour = 0;  // packed text colour
    bool operator==(const StatusText&) const = default;
};

// What the line says for the facts.
StatusText statusLineText(const StatusFacts& facts);

class StatusLine {
public:
    // Shows the facts on the line (null: nothing to show them on).
    void show(nToolTips* line, const StatusFacts& facts);
    // The editor's views were made again: the next show writes the line.
    void forget()
    {
        shown = {};
        shownFor.reset();
    }
    const StatusText& lastShown() const { return shown; }

private:
    StatusText shown;
    // The facts the line was last made from (the clock only to the second
    // the dots count): unchanged facts make no text.
    std::optional<StatusFacts> shownFor;
};

}  // namespace rareri
