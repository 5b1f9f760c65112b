#pragma once
// The window manager's view of an embedded window: the top-level window a
// host put it in, and the window another program of ours (a dialog) shows,
// brought to the front through the window manager.

struct _XDisplay;

// The highest ancestor of window that the window manager manages (it
// carries WM_STATE), else the ancestor just below the root; 0 when the
// window is gone.
unsigned long findTopLevelWindow(struct _XDisplay* display, unsigned long window);
// Whether the window manager shows the window as an icon (minimised): its
// WM_STATE says IconicState. A window the host withdrew is not iconic.
bool windowIsIconic(struct _XDisplay* display, unsigned long window);
// Makes the window of the process transient for parent, so that the window
// manager keeps it in front of parent; false while the process shows none.
bool makeWindowOfProcessTransientFor(struct _XDisplay* display, int processId, unsigned long parent);
// Asks the window manager to raise and focus the window it manages for the
// process (by _NET_WM_PID); nothing when it lists none.
void activateWindowOfProcess(struct _XDisplay* display, int processId);
