#pragma once
// Drag and drop between the window system and the frames of this process,
// over a pasteboard. A drag that carries both private and other entries
// keeps only its private data on the pasteboard while it is over one of our
// editors (so our views get the exact bytes) and only the files and texts
// once it leaves (so other applications see ordinary data). The window back
// end calls these from its drag callbacks, on the UI thread.

#include "Platform/kit/KitTypes.h"

#include <cstddef>
#include <string>

class CDropSource;
class CFrame;
class PasteboardDragContainer;
struct Pasteboard;

// What the window system shows for a drag over the editor.
enum DragOperation : int32_t {
    kDragOperationNone = 0,
    kDragOperationMove = 1,
    kDragOperationCopy = 2,
    kDragOperationGeneric = 3,
};

namespace DragSession {

// Which entries of a drag go on the pasteboard.
enum class Entries { kAll, kPrivateOnly, kOthersOnly };

// A drag of source starts from frame: its items go on the pasteboard (only
// the private ones when it has both kinds). Raw data entries become files in
// a new folder of the temporary directory (mode 0700), named by the last path
// component of the entry's name, with " 2", " 3" ... before its extension
// when an earlier entry took that name; an entry whose file cannot be made
// new there is left out. Each is written once a drag: leaving the editor
// again offers the same file.
void dragStarted(CDropSource* source, Pasteboard& pasteboard);
// The window system ended our drag: 0 no operation, 1 move, else another.
void dragEnded(CFrame* frame, int32_t operation);

// A drag over frame. Each answers the operation and sets the frame's cursor:
// none and not-allowed when the view refuses (0) or no item is valid; copy
// for 2; move for 1; any other answer (-1 included) is a generic operation;
// the default cursor for move and generic. modifiers are the keys
// held now (kShift, kControl, kAlt): the drag container reports them, so a
// view can change its answer (copy or move) while the drag goes on.
int32_t dragEntered(CFrame* frame, Pasteboard& pasteboard, const CPoint& where, int32_t modifiers = 0);
int32_t dragUpdated(CFrame* frame, Pasteboard& pasteboard, const CPoint& where, int32_t modifiers = 0);
void dragExited(CFrame* frame, Pasteboard& pasteboard, const CPoint& where);
bool performDrop(CFrame* frame, Pasteboard& pasteboard, const CPoint& where, int32_t modifiers = 0);
// The window under the drag closes: the drop ends without telling its views,
// which may be gone already.
void dropTargetClosed();

// The cursor a drag shows for operation: not-allowed for none, copy for a
// copy, the default cursor for a move or any other operation.
CCursorType dragCursor(int32_t operation);

// Puts the chosen entries of source on the pasteboard; answers the number
// of items written.
size_t writeEntries(const CDropSource& source, Entries which, Pasteboard& pasteboard);

CDropSource* currentDragSource();
PasteboardDragContainer* currentDropContainer();
int32_t validItemCount();

}  // namespace DragSession

// The temporary directory with a trailing '/' ("/tmp/" when the system names
// none). False, with an empty buffer, when it does not fit in size bytes;
// false and nothing written for a null buffer or size 0.
bool copyTemporaryDirectory(char* buffer, size_t size);
