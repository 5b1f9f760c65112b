#pragma once
// The master's own layout type names that the editor itself makes: the
// table containers (each kept, so the table made after it goes into it),
// the generator list, the labelled kick button, the status and macro info
// lines, the plain text display and the scale-creator section (one page
// per creator, page 0 shown until kGUIScaleCreator chooses another). The views of the tables, lists, graphs
// and keyboard register their names from their own areas and put their
// tables into these containers. Names match in any letter case.

#include "master/editor/TableColumns.h"

#include <array>
#include <functional>
#include <vector>

class WidgetRegistry;
class nTable;
class nTableContainer;
class nPage;
class nToolTips;

namespace rareri {

class PlugEd;
class nVaneTuningControlText;

// The views the rest of the editor reaches; they do not own them (the view
// tree does) and all are null while the editor is closed.
struct MasterViews {
    std::array<nTableContainer*, size_t(TableBox::count)> containers{};
    nToolTips* connectionInfoText = nullptr;
    nToolTips* macroInfoText = nullptr;
    // The period row of current and saved period, where a layout has one.
    nVaneTuningControlText* dualTuningControlText = nullptr;

    // The scale-creator section's page of each creator; the creators' area
    // fills a page with that creator's controls when it is made.
    std::vector<nPage*> creatorPages;
    std::function<void(nPage& page, int creator)> fillCreatorPage;

    nTableContainer*& container(TableBox table) { return containers[size_t(table)]; }
    // The table inside a container; null when either is missing.
    nTable* table(TableBox which) const;
};

void registerMasterViews(WidgetRegistry& registry, PlugEd& editor);

// Hands a table made by the layout to the container made before it; a
// table without its container is left alone (the layout keeps it).
void putTableInto(MasterViews& views, TableBox box, nTable* table);

}  // namespace rareri
