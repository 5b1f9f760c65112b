#pragma once
// Which of the editor's views an applied engine record leaves behind the
// model: one table, with a row for every record kind (and for each action
// where a kind's actions leave different views behind) and a column for
// every group of views the editor shows. The editor marks the groups of each
// record it takes (and of the changes it makes without a record); at its
// next idle step every area refreshes the groups it shows from the model, so
// several records between two steps cost one refresh.

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/Control/HarmonicsRequests.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace rareri {

// The groups of views, each refreshed as a whole.
enum class View : uint8_t {
    tableRows,         // the tuning table's rows (count, order), keeping selection and scroll
    tableReset,        // the tuning table of another scale: nothing of the old rows is kept
    tableValues,       // every row's values
    tableSteps,        // the rows of the steps the record moved (a drag, a typed value)
    tableDerived,      // frequencies, keys and macro adjustments: what publishing recomputes
    sounding,          // the lit keys, the table's sounding dots, the tuning lines' marks
    scaleSelectors,    // the header's Scale and Morph Scale
    learnMarks,        // the MIDI-learn marks of the controls (the scale selectors' too)
    scaleInfo,         // the scale information box (name, description, settings)
    scaleList,         // the scale list's rows, the active scale's mark among them
    macroList,         // the macro list
    macroSettings,     // the shown macro's settings, step and discrete lists, title line
    macroPrimeTable,   // the shown macro's prime table (818)
    setupPrimeTable,   // the setup's prime table (819)
    creatorPanel,      // the scale creator's settings and table
    graphs,            // the line and circle graphs, the tuning lines and the graphs' read-out
    tableSelection,    // what follows the tuning table's selection (the read-out's step)
    statistics,        // the statistics and the generator list
    midiFilePickers,   // the MIDI files' scale pickers (789, 792)
    keyboard,          // the keyboard's keys, names and mapping
    transposeDrift,    // the Transpose macro's drift read-out (700)
    heldChord,         // the held chord's read-out (720)
    referenceChooser,  // the line graph's reference scale chooser (736)
    layout,            // the editor laid out again
    count
};

class Views {
public:
    constexpr Views() = default;
    constexpr Views(std::initializer_list<View> views)
    {
        for (View v : views) bits |= bit(v);
    }
    static constexpr Views all() { return fromBits((uint64_t{1} << int(View::count)) - 1); }
    static constexpr Views fromBits(uint64_t bits)
    {
        Views v;
        v.bits = bits;
        return v;
    }
    constexpr bool has(View v) const { return (bits & bit(v)) != 0; }
    constexpr bool any() const { return bits != 0; }
    constexpr bool anyOf(Views other) const { return (bits & other.bits) != 0; }
    constexpr Views operator|(Views other) const { return fromBits(bits | other.bits); }
    constexpr Views operator&(Views other) const { return fromBits(bits & other.bits); }
    constexpr Views without(Views other) const { return fromBits(bits & ~other.bits); }
    constexpr bool operator==(const Views&) const = default;
    constexpr uint64_t toBits() const { return bits; }

private:
    static constexpr uint64_t bit(View v) { return uint64_t{1} << int(v); }
    uint64_t bits = 0;
};

// Groups marked from any thread and taken by the idle step.
class StaleViews {
public:
    void mark(Views views) { bits.fetch_or(views.toBits()); }
    Views take() { return Views::fromBits(bits.exchange(0)); }

private:
    std::atomic<uint64_t> bits{0};
};

// What a record asks of the harmonics the graphs mark.
enum class HarmonicsAsk : uint8_t {
    none,
    played,                   // while played harmonics show: the sounding steps judged again
    selected,                 // while selected harmonics show: the selected steps judged again
    reevaluate,               // every step judged again, every shown step's harmonics made again
    movedSteps,               // the harmonics of the steps the record moved
    shownStep,                // the step the record pins or unpins
    rebuild,                  // everything made again
    rebuildWithoutSelection,  // everything, without the table's selection (it belongs to the old scale)
    loadedActive,             // as rebuildWithoutSelection, when the record loaded the active scale
};

inline constexpr int32_t kAnyAction = INT32_MIN;
// The row action of a selection naming the scale that is already the active
// one (a MIDI selection of it, a controller moving within its range): the
// engine changed nothing, so only the selectors and the read-outs follow.
inline constexpr int32_t kActiveScaleNamedAgain = -1;

struct RecordViewsRow {
    int32_t kind;
    int32_t action;  // kAnyAction: every action of the kind without a row of its own
    Views views;
    HarmonicsAsk harmonics;
};

// Every row, in kind order.
std::span<const RecordViewsRow> recordViewsTable();
// The action that chooses a record's row: its action, or for a scale
// selection which scale it selects (kActiveScaleNamedAgain when it leaves the
// active scale as it was); kAnyAction for kinds without actions.
int32_t rowActionOf(const EDLEntry& entry);
// The record's row (its kind's row for its action, else its kind's row for
// every action); null for a kind without a row.
const RecordViewsRow* recordViewsRow(const EDLEntry& entry);
Views viewsOf(const EDLEntry& entry);
// The views a record leaves behind while activeScale is the active scale:
// a record that shows another scale afresh keeps the tuning table's
// selection and scroll and the line graph's view, which are the active
// scale's.
Views viewsOf(const EDLEntry& entry, int activeScale);

// The steps a record moved, as step indices of the scale; kPeriodMoved for
// the period, kReferenceMoved for the reference frequency (the tonic row's
// frequency).
inline constexpr int kReferenceMoved = -1;
inline constexpr int kPeriodMoved = -2;
std::vector<int> movedStepsOf(const EDLEntry& entry);

struct HarmonicsContext {
    int activeScale = 0;
    int stepCount = 0;  // the active scale's
    bool showPlayed = false;
    bool showSelected = false;
    // Whether the tuning table selects a step, and whether a step sounds
    // (harmonics name table steps, the tonic 0).
    std::function<bool(int step)> selected;
    std::function<bool(int step)> sounding;
};
// The harmonics requests of a record, by its row.
std::vector<UpdateHarmonicsRequest> harmonicsRequestsOf(const EDLEntry& entry, const HarmonicsContext& context);

}  // namespace rareri
