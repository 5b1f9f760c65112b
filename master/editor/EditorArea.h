#pragma once
// One part of the master's editor (the tuning table, the scale list, the
// macros, ...): its controls, the groups of views it refreshes when records
// leave them behind, its idle work and its saved view state. The editor owns
// its areas and hands each event to them in the order they were added;
// everything runs on the UI thread.

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/Control/RecordViews.h"

#include <cJSON.h>

#include <optional>

class WidgetRegistry;

namespace rareri {

class PlugEd;

class EditorArea {
public:
    explicit EditorArea(PlugEd& editor) : editor(editor) {}
    virtual ~EditorArea() = default;
    EditorArea(const EditorArea&) = delete;
    EditorArea& operator=(const EditorArea&) = delete;

    // The layout names of the area's own views.
    virtual void registerWidgets(WidgetRegistry& /*registry*/) {}
    // A control changed: true when the tag is this area's and was handled.
    virtual bool controlChanged(int /*tag*/, float /*value*/) { return false; }
    // Text typed into a control: true when the tag is this area's and the
    // text was taken.
    virtual bool takeTypedText(int /*tag*/, const char* /*text*/) { return false; }
    // A record the engine applied, handed back to the editor: for what its
    // content says beyond the views it leaves behind (the rows it selects,
    // the steps it moved). Which views it leaves behind is the record views
    // table's (RecordViews.h), never the area's.
    virtual void recordApplied(const EDLEntry& /*entry*/) {}
    // A parameter or editor value changed (automation, the engine, the echo
    // of an edit): the area shows it on the views the framework does not
    // reach by the tag (rows a table builds as it scrolls).
    virtual void parameterShown(int /*tag*/, float /*value*/) {}
    // The groups of views the area shows and refreshes.
    virtual Views shownViews() const { return {}; }
    // The idle step took the groups marked since the last step (the
    // records' and the editor's own changes): the area refreshes those it
    // shows from the model. Runs before idle().
    virtual void refreshViews(Views /*stale*/) {}
    virtual void idle() {}
    // After the views were built, and before they go.
    virtual void viewsOpened() {}
    // After every layout, which gave each control the effect's default of
    // its tag: an area gives its own controls the defaults they have instead.
    virtual void laidOut() {}
    virtual void viewsClosing() {}
    // The area's settings and its part of the saved view state (its own
    // object in "uiState" under "settings").
    virtual void readSettings(const cJSON* /*state*/) {}
    virtual void writeSettings(cJSON* /*state*/) {}

protected:
    PlugEd& editor;
};

// Sets object's member name to item (owned), removing every member of that
// name first: a view's state is written in place, never beside an older
// one. A null item only removes.
void replaceMember(cJSON* object, const char* name, cJSON* item);
// Of members that share a name, in object and the objects inside it, only
// the last stays: states saved while each save added the views' members
// again hold some names many times, the last written last.
void keepLastMembers(cJSON* object);
// The views' states of a saved state: "uiState" under "settings", or, in
// older states, beside it. Null when there is none.
const cJSON* savedViewStates(const cJSON* state);
// An area's own object inside them: read (null when missing), and made
// afresh for writing (replacing the old one) under "settings".
const cJSON* savedViewState(const cJSON* state, const char* name);
cJSON* freshViewState(cJSON* state, const char* name);
// The "uiState" object under "settings", made when missing.
cJSON* viewStatesForWriting(cJSON* state);
// A list's scroll position as {"scroll": fraction} under name in a
// "uiState" object; reading answers none for a missing or bad one.
void writeScrollState(cJSON* uiState, const char* name, float scroll);
std::optional<float> readScrollState(const cJSON* uiState, const char* name);

}  // namespace rareri
