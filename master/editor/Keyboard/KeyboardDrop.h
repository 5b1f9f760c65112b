#pragma once
// What a drag over the keyboard carries: one Scala keyboard map (.kbm), the
// tuning table's private row data, or nothing the keyboard takes.

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/Keyboard/KeyMenu.h"

#include <string>
#include <vector>

class CDragContainer;

namespace rareri {

class Plug;

enum class DragKind { none, kbmFile, tuningRows };

DragKind keyboardDragKind(CDragContainer* drag, Plug& plug);
// One .kbm file read with the scale's step count: the records that apply it,
// or an alert ("Error reading kbm file.") and none.
EDLEntryList kbmDropRecords(CDragContainer* drag, const KeyMenuScale& scale);
EDLEntryList kbmFileRecords(const std::string& path, const KeyMenuScale& scale);

}  // namespace rareri
