#pragma once
// The records of the scale-list commands, made from the engine's list as it
// stands and posted by the caller. Nothing here changes the engine.
//
// Threads: UI thread; scales and macro lists are locked while read.

#include "master/engine/MasterEDLEntries.h"

#include <string>
#include <vector>

namespace rareri {

class Plug;

// The macro settings that name scales (morph targets, drift scales) as they
// must read once the given scales are removed: each index follows its scale
// down the list exactly as the engine moves its own active and morph
// indexes; an index whose scale goes falls to the scale before it. With no
// scale left the morph target is cleared (fixed-scale switch and index 0)
// and the drift scale becomes "none" (-3). Empty when nothing changes.
EDLEntryList macroIndexFollowUps(Plug& plug, const std::vector<int32_t>& removed);

// "Load folder...": the folder's scale files (not its sub-folders, no names
// beginning with '.'), sorted by bytes. Empty when it has none.
std::vector<std::string> scaleFilesOfFolder(const std::string& folder);
// The whole list replaced by the first 128 files as one undo step; the load's
// alert names how many files that leaves out, and the first of them.
EDLEntryPtr makeLoadFolderRecord(Plug& plug, const std::vector<std::string>& files);

// New scales from files inserted from row target on; the engine inserts as
// many as the list has room for and names the rest in an alert. Null when
// there are no files.
std::unique_ptr<ScaleListEDLEntry> makeInsertFilesRecord(Plug& plug, const std::vector<std::string>& files,
                                                         int target);

// The name a copy of a scale named name takes.
std::string copiedScaleName(const std::string& name);

// Copies of the scales (saved as they stand, " (copy)" after the name)
// inserted from row target on; the engine inserts as many as the list has
// room for and names the rest in an alert. Null when none.
std::unique_ptr<ScaleListEDLEntry> makeCopiesRecord(Plug& plug, const std::vector<int32_t>& sources, int target);

// "Save to new scale" of the active scale's menu (items 1-4 of its "Save"
// submenu): a saved copy of scale inserted right after it, and for items
// 2-4 the scale itself returned to its saved intervals (2), mapping (3) or
// both (4), as one undo step. Null when the list is full (the scale keeps
// its edits) or the item is not one of them.
EDLEntryPtr makeSaveToNewScaleRecord(Plug& plug, int scale, int item);

// The new order of count scales when the rows sources go before row
// destination: position k takes the scale that was at order[k].
std::vector<int32_t> movedOrder(int count, const std::vector<int32_t>& sources, int destination);

}  // namespace rareri
