#pragma once
// The master's own layout type names that the editor itself makes: the
// table containers (each kept, so the table made after it goes into it),
// the generator list, the labelled kick button, the status and macro info
// lines and the plain text display. The views of the tables, lists, graphs
// and keyboard register their names from their own areas and put their
// tables into these containers. Names match in any letter case.

#include "master/editor/TableColumns.h"

#include <array>

class WidgetRegistry;
class nTable;
class nTableContainer;
class nToolTips;

namespace rareri {

class PlugEd;

// The views the rest of the editor reaches; they do not own them (the view
// tree does) and all are null while the editor is closed.
struct MasterViews {
    std::array<nTableContainer*, size_t(TableBox::count)> containers{};
    nToolTips* connectionInfoText = nullptr;
    nToolTips* macroInfoText = nullptr;

    nTableContainer*& container(TableBox table) { return containers[size_t(table)]; }
    // The table inside a container; null when either is missing.
    nTable* table(TableBox which) const;
};

void registerMasterViews(WidgetRegistry& registry, PlugEd& editor);

// Hands a table made by the layout to the container made before it; a
// table without its container is left alone (the layout keeps it).
void putTableInto(MasterViews& views, TableBox box, nTable* table);

}  // namespace rareri
