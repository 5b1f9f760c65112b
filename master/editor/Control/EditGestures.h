#pragma once
// Edit gestures of the master's editor: a control's beginEdit and endEdit
// around a drag, a reset or a typed entry. While a gesture runs the editor
// changes the scale at once (under the engine hold, without undo); when it
// ends, every value that differs from the gesture's start becomes one undo
// step: a group of records carrying the old values with update clear, which
// the engine files as the undo step instead of applying.
//
// When the active scale changes while gestures are open, the next control
// change ends each open gesture with its own tag against the old scale and
// begins it again on the new one, so no undo record is lost or mixed.
//
// UI thread only.

#include "master/editor/Control/EngineHold.h"
#include "master/editor/Control/MarkerSnap.h"
#include "master/editor/RecordTemplates.h"
#include "master/model/CreatorValue.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace rareri {

class Plug;
class Scale;

class EditGestures {
public:
    // Step indexes a gesture may record (not the STEPS field's tag).
    static constexpr int kStepIndexes = 2048;

    EditGestures(Plug& plug, RecordTemplates& templates);

    // The tuning table's row selection (by step index); no rows until a table
    // sets it.
    std::function<bool(int stepIndex)> isStepSelected;

    // A move of step index s to ratio r dragged on a graph's marker: where
    // it snaps; no snapping until a graph sets it.
    std::function<MarkerMove(int s, double r)> markerSnap;

    // A gesture on a step's row (a table cell or a graph's marker) begins
    // (true) or ends: the tuning table keeps the steps it started from, so
    // the other selected rows move from there. None until the table sets it.
    std::function<void(bool begin)> rowGesture;

    // The macro rows (0..145) the macro list selects; none until a list
    // sets it.
    std::function<std::vector<int>()> selectedMacroRows;

    void beginEdit(int tag);
    void endEdit(int tag);
    // Before a control change or a typed entry: restarts the open gestures
    // when the active scale changed under them.
    void followActiveScale();

    // A hold on the edit worker for one operation (see EngineHold).
    EngineHold hold();

    bool editing() const { return !open.empty(); }
    const std::vector<int>& openGestures() const { return open; }
    // The scale the open gestures edit; records made by the editor carry it.
    int gestureScale() const { return scale; }
    // Step index i's value in interval units when its gesture began.
    const float* gestureStartUnits() const { return startUnits.data(); }
    // A macro's value changed (tag 8..299): every other selected macro row
    // of its list moves by the same amount from where its gesture began.
    void moveSelectedMacros(int tag, float value);
    // A typed period was written into the scale directly (under the hold),
    // not through records the engine files: the gesture's end records the
    // period it replaced.
    void periodWritten() { periodWrittenDirectly = true; }

private:
    void snapshotRows(int tag, int row);
    void addRowRecords(int tag, int scaleIndex, EDLGroupEntry& group);
    // A creator's state at the start of a gesture on one of its settings
    // (or on the period of a scale it made): every setting and the keyboard
    // map. At the end what differs becomes records of the gesture's undo
    // step.
    void snapshotCreatorState(int tag, Scale& s);
    // movesPending: records of the gesture may still wait for the worker.
    void addCreatorUndoRecords(int tag, int scaleIndex, EDLGroupEntry& group, bool movesPending);
    // The gestures during which the engine starts no statistics.
    static bool suspendsStatistics(int tag);
    // A gesture on a macro's value takes the other selected macro rows with
    // it: their host gestures, or, for priority adjusters, their editing
    // marks. The tag's own host gesture begins here too, except for a global
    // priority adjuster, which is marked, not automated.
    void beginMacroRows(int tag);
    void endMacroRows(int tag);
    struct MacroKind {
        bool adjuster = false;        // a priority adjuster in use
        bool driftingTranspose = false;  // a Transpose in use that may drift
    };
    MacroKind macroKind(int parameter);
    // The records a drag (or a wheel run) of a scale setting, a creator
    // parameter, a tuning-table cell, a graph's step marker, a macro's step
    // value or a prime-table cell posts form one undo step: one engine edit
    // group while any such gesture is open; gestures overlap only when the
    // wheel turns over a control while the mouse drags another. (Host
    // parameters have their own undo group, and a button's click is no drag.)
    static bool groupsRecords(int tag);

    Plug& plug;
    RecordTemplates& templates;
    HoldSignal signal;
    std::vector<int> open;
    int scale = 0;
    bool tracking = true;
    std::array<float, kStepIndexes> startUnits{};
    std::array<float, 146> startMacroValues{};
    // The macro rows each open macro gesture took along.
    std::map<int, std::vector<int>> macroGestureRows;
    // What each open macro gesture began: host gestures and editing marks
    // (parameters), in order. Its end closes exactly these, whatever the
    // macros or the views became meanwhile; with several gestures open on the
    // tag (gestures counts them), the end of the last one.
    struct MacroGestureHolds {
        std::vector<int> hostGestures;
        std::vector<int> editingMarks;
        int gestures = 0;
    };
    std::map<int, MacroGestureHolds> macroGestureHolds;
    // The rows each open gesture recorded at its start.
    std::map<int, std::vector<int>> gestureRows;
    struct CreatorStart {
        int scale = 0;
        int creator = 0;
        std::vector<CreatorValue> values;
        bool automaticMap = false;
        int mapStart = 0, mapSize = 0, refKey = 0;
        double refFreq = 0.0;
        std::vector<int32_t> mapping;
        // The open gestures that share this start, by tag.
        std::vector<int> gestures;
    };
    // By creator: one start while any gesture on the creator is open.
    std::map<int, CreatorStart> creatorStarts;
    int groupedGestures = 0;
    bool periodWrittenDirectly = false;
};

}  // namespace rareri
