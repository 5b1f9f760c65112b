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
    static constexpr int kSteps = 2048;

    EditGestures(Plug& plug, RecordTemplates& templates);

    // The tuning table's row selection (by step index); no rows until a table
    // sets it.
    std::function<bool(int stepIndex)> isStepSelected;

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

private:
    void snapshotRows(int tag, int row, bool period);
    void addRowRecords(int tag, int scaleIndex, EDLGroupEntry& group);
    // A creator parameter's value at its gesture's start; at the end a
    // changed value becomes the undo record of the whole gesture.
    void snapshotCreatorValue(int tag, Scale& s);
    void postCreatorUndo(int tag, int scaleIndex);
    // The records a drag of a scale setting or a creator parameter posts
    // form one undo step: one engine edit group while any such gesture is
    // open. (The tuning table's cells group their gestures themselves, host
    // parameters have theirs, and a button's click is no drag.)
    static bool groupsRecords(int tag);

    Plug& plug;
    RecordTemplates& templates;
    HoldSignal signal;
    std::vector<int> open;
    int scale = 0;
    bool tracking = true;
    std::array<float, kSteps> startUnits{};
    // The rows each open gesture recorded at its start.
    std::map<int, std::vector<int>> gestureRows;
    struct CreatorStart {
        int scale;
        CreatorValue value;
    };
    std::map<int, CreatorStart> creatorStarts;
    int groupedGestures = 0;
};

}  // namespace rareri
