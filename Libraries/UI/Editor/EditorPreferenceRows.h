#pragma once
// The rows of an editor's global-preference page: which schema entry a tag
// stands for, what each entry's row shows, the default row widgets, the
// write-back of a row's change into the preferences, and the queue of
// preference values the editor's tick hands to the views.
//
// The editor's overridable steps (building a row, the page size, a row's
// change, queuing a value) stay the editor's entry points; this part keeps
// the queue and does the work they forward to it. UI thread only, except
// queue, which any thread may call.

#include "Libraries/UI/Editor/PendingValues.h"
#include "Libraries/UI/Preferences/VanePreferences.h"

#include <optional>
#include <utility>

class CControl;
class CControlListener;
class CView;
class VaneEd;
struct CRect;

class EditorPreferenceRows {
public:
    // The data type of a schema entry.
    enum DataType { kIntegerEntry = 0, kDoubleEntry = 1, kTextEntry = 2 };

    explicit EditorPreferenceRows(VaneEd& editor) : editor(editor) {}

    int entryCount() const;
    int pageOf(int entry) const;
    // The entry of a preference tag; -1 for any other tag.
    int entryOf(int tag) const;
    // Entries on the page and their height (22 pixels each).
    std::pair<int, float> pageSize(int page) const;
    // What the row of a schema entry shows; none for an unknown control type.
    std::optional<PreferenceRowSpec> describe(int entry) const;
    // The default row of an entry: a labelled value, switch or menu.
    CView* buildRow(int entry, const CRect& rowRect, CControlListener* listener, int tag);
    // Writes a row control's value into its preference and queues it for
    // the views.
    void controlChanged(CControl* control);

    // Sizes the queue to the schema (once, while no writer runs).
    void sizeQueue();
    void queue(int entry, float value) { pending.record(entry, value); }
    // Tick: apply(entry, value) for every queued entry.
    template <typename Apply>
    void drainQueue(Apply&& apply)
    {
        pending.drain(static_cast<Apply&&>(apply));
    }

private:
    VaneEd& editor;
    PendingValues pending;
};
