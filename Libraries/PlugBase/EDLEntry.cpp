/*
 * Names the framework's record kinds and builds a record's one-line log text.
 */
#include "Libraries/PlugBase/EDLEntry.h"

#include <cstdio>

const char* EDLEntry::kindName(int32_t kind)
{
    static const char* const names[] = {"none",           "undo",         "redo",      "undo group start",
                                        "undo group end", "param change", "edl group", "edl group undo"};
    // Negative and product kinds get an empty name, so the eight-entry table is never read past
    // its end.
    if (kind < 0 || kind >= kEDLFirstProductKind) return "";
    return names[kind];
}

std::string EDLEntry::describe() const
{
    char text[64];
    std::snprintf(text, sizeof text, "EDLEntry: %s, index=%d\n", kindName(kind), static_cast<int>(index));
    return text;
}
