#pragma once
// What the client effect asks of its editor. The editor lives in a layer
// above the engine, so the effect knows it only through this interface; the
// bundle hands the effect a maker that builds the editor while the effect is
// being constructed, before its startup state is read, so that the state's
// editor settings reach the editor even while no window is open.

#include <cJSON.h>

#include <string>

namespace midiclient {

class Plug;

class ClientEditorLink {
public:
    virtual ~ClientEditorLink() = default;
    // The output port the editor's port menu shows ("HOST" for the host).
    virtual std::string selectedPortName() = 0;
    // Selects the port menu's entry of that name (null: "HOST"); false while
    // the menu cannot take it (a port refresh is running, or there is no menu).
    virtual bool selectPortByName(const char* name) = 0;
    // The editor's keys of the saved state, written into and read from the
    // state's top-level object.
    virtual void writeEditorSettings(cJSON* tree) = 0;
    virtual void readEditorSettings(cJSON* tree) = 0;
};

// Builds the editor of the effect, installs it as the effect's editor and
// answers it.
using ClientEditorMaker = ClientEditorLink* (*)(Plug& plug);

}  // namespace midiclient
