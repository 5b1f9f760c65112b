/*
 * Picks the status line's text and colour from the facts, in priority order: the update notice,
 * then the not-holding notice, then the client counts. It writes to the line only when the facts
 * or the resulting text change.
 */
#include "master/editor/StatusLine/StatusLine.h"

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"

#include <cstdio>

namespace rareri {

namespace {

constexpr uint32_t kUpdatingColour = textColour(139, 58, 15);
constexpr uint32_t kClientsColour = textColour(190, 143, 87);

const char* plural(int count) { return count == 1 ? "" : "S"; }

}  // namespace

StatusText statusLineText(const StatusFacts& facts)
{
    if (facts.resourcesUpdating) {
        // One more dot each second, from none to three.
        const auto dots = size_t((facts.milliseconds / 1000) % 4);
        return {"UPDATING PRESETS AND RESOURCES" + std::string(dots, '.'), kUpdatingColour};
    }
    if (!facts.registered) {
        // Another master holds the tuning: in any program of this user when
        // the library shares it between processes, else in this program.
        return {facts.sharedAcrossProcesses
                    ? "ANOTHER ORVIX RARERI OF THIS USER HOLDS THE TUNING : THIS ONE REACHES NO CLIENT"
                    : "ANOTHER ORVIX RARERI IN THIS PROGRAM HOLDS THE TUNING : THIS ONE REACHES NO CLIENT",
                kUpdatingColour};
    }
    char text[128];
    // plural gives "S" for every count but 1, so 0 reads "CLIENTS".
    std::snprintf(text, sizeof text, "%d ORVIX CLIENT%s CONNECTED : %d MIDI CLIENT%s CONNECTED", facts.orvixClients,
                  plural(facts.orvixClients), facts.midiClients, plural(facts.midiClients));
    return {text, kClientsColour};
}

void StatusLine::show(nToolTips* line, const StatusFacts& facts)
{
    if (!line) return;
    StatusFacts telling = facts;
    // The clock is zeroed outside the update notice and cut to whole seconds during it, so only a
    // new dot makes the facts differ.
    telling.milliseconds = facts.resourcesUpdating ? facts.milliseconds / 1000 : 0;
    if (shownFor == telling) return;
    shownFor = telling;
    StatusText wanted = statusLineText(facts);
    if (wanted == shown) return;
    line->setTextColour(wanted.colour);
    line->setText(wanted.text.c_str());
    shown = std::move(wanted);
}

}  // namespace rareri
