/*
 * Turns one applied engine record into a Reflection for the editor's control layer. refreshesOf
 * first sets the tuning-view dirty flags and the scale-selector refresh by record kind, then
 * reflectRecord's own switch adds tag values, harmonic requests and the statistics and learn-mark
 * flags. Every harmonic request goes through request(), so harmonics are asked for only while the
 * graph page is shown, while the other parts are filled on any page. Step, map, creator and
 * harmonic-step records touch the active scale's harmonics only when they name the active scale.
 * Nothing is kept between calls: each call reads the record and context and returns a fresh value.
 */
#include "master/editor/Control/RecordReflection.h"

#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"

#include <algorithm>

namespace rareri {

namespace {

constexpr int kScaleTag = 2;
constexpr int kMorphScaleTag = 3;
constexpr int kScaleNameTag = 563;
constexpr int kScaleInfoTag = 564;
constexpr int kLinkTonicKeyTag = 573;
constexpr int kIntervalTag = 720;
constexpr int kTransposeDriftTag = 700;

// Harmonic requests name table steps: 0 the tonic, step index i as i + 1.
void request(Reflection& out, const ReflectionContext& c, int a, int b, int kind)
{
    // A request made on any other page is dropped outright, not deferred, so nothing of it reaches
    // the graphs later.
    if (c.page == 2) out.harmonics.push_back({a, b, kind});
}

void reflectScaleSelect(const ScaleEDLEntry& e, const ReflectionContext& c, Reflection& out)
{
    // Only a record for the active scale that carries update asks for a rebuild, and that rebuild
    // ignores the current selection.
    const bool active = e.whichScale == 0;
    if (active && e.update) request(out, c, kAllHarmonicNumbers, -1, kRebuildIgnoringSelection);
    if (active || (e.whichScale == 1 && !c.referenceIsMorph)) {
        // The selector shows the scale the record chose, never one past the list.
        const int shown = std::clamp(e.scale, 0, std::max(0, c.scaleCount - 1));
        const float last = static_cast<float>(std::max(1, c.scaleCount - 1));
        out.values.push_back({active ? kScaleTag : kMorphScaleTag, c.scaleCount > 1 ? shown / last : 0.0f});
    }
    // The transpose drift tag is marked for every scale record, whichever scale it chose.
    out.values.push_back({kTransposeDriftTag, 0.0f});
    // The line graph's reference chooser names the reference scale.
    if (e.whichScale == 2 || (e.whichScale == 1 && c.referenceIsMorph)) out.values.push_back({kRefScale, 0.0f});
}

// The refreshes of the tuning views a kind of record asks for.
void refreshesOf(const EDLEntry& entry, const ReflectionContext& c, Reflection& out)
{
    // Flags are only ever set to true here, never cleared, so a kind can ask for several refreshes
    // at once.
    TuningRefresh& t = out.tuning;
    auto activeScale = [&](int scale) { return scale == c.activeScale; };
    switch (entry.kind) {
        case kEDLUndo:
        case kEDLRedo:
        case kEDLGroup:
        case kEDLGroupUndo:
        case kEDLScaleList:
            t.rows = t.derived = true;
            out.scaleSelectors = true;
            break;
        case kEDLScale:
            // Only choosing the active scale resets the table's rows and the creator display;
            // choosing the morph or reference scale leaves the rows as they are.
            if (static_cast<const ScaleEDLEntry&>(entry).whichScale == 0) t.reset = t.derived = t.creatorDisplay = true;
            t.values = true;  // the morph or reference scale moves the derived cells too
            break;
        case kEDLScaleName: out.scaleSelectors = true; break;
        case kEDLSteps:
            // Steps or mapping of a scale other than the active one leave the table alone.
            if (activeScale(static_cast<const StepsEDLEntry&>(entry).scale)) t.rows = t.derived = true;
            break;
        case kEDLMap:
            if (activeScale(static_cast<const MapEDLEntry&>(entry).scale)) t.values = t.derived = true;
            break;
        case kEDLTonicLink:
        case kEDLRefFreq:
        case kEDLRefKey:
        case kEDLKeyboardMenu:
        case kEDLKeyboardDrop:
        case kEDLReorderScale:
        case kEDLCreatorMode: t.values = t.derived = true; break;
        case kEDLPeriod:
        case kEDLRatio:
        case kEDLAdjusterRatio: t.values = true; break;
        case kEDLReset:
        case kEDLTuningTable:
        case kEDLScaleCreator: t.rows = t.derived = t.creatorDisplay = true; break;
        case kEDLKeyboard: {
            const int action = static_cast<const KeyboardEDLEntry&>(entry).action;
            // Note on and off only light keys; any other keyboard action remaps keys, which moves
            // the values and the derived cells.
            if (action != KeyboardEDLEntry::kNoteOn && action != KeyboardEDLEntry::kNoteOff) t.values = t.derived = true;
            break;
        }
        case kEDLMacroList:
        case kEDLMacro:
        case kEDLMacroParam:
        case kEDLMacroIntervalParam:
        case kEDLPublishRequest:
        case kEDLForcedPublishRequest: t.derived = true; break;
        case kEDLFreqMacroReset: t.reset = t.derived = true; break;
        case kEDLEditorStateNotice:
        case kEDLLoadFromJSON:
            t.reset = t.derived = t.creatorDisplay = true;
            out.scaleSelectors = true;
            break;
        default: break;
    }
}

}  // namespace

Reflection reflectRecord(const EDLEntry& entry, const ReflectionContext& c)
{
    Reflection out;
    // The refresh flags come first; the switch below adds only values, requests and notice flags,
    // so both switches may act on the same kind.
    refreshesOf(entry, c, out);
    switch (entry.kind) {
        case kEDLScale: reflectScaleSelect(static_cast<const ScaleEDLEntry&>(entry), c, out); break;
        case kEDLScaleName: out.values.push_back({kScaleNameTag, 1.0f}); break;
        case kEDLScaleDescription: out.values.push_back({kScaleInfoTag, 1.0f}); break;
        case kEDLSteps:
            if (static_cast<const StepsEDLEntry&>(entry).scale == c.activeScale)
                request(out, c, -1, -1, kReevaluateSteps);
            break;
        case kEDLMap:
            if (static_cast<const MapEDLEntry&>(entry).scale == c.activeScale) request(out, c, -1, -1, kReevaluateSteps);
            break;
        case kEDLTonicLink:
            out.values.push_back({kLinkTonicKeyTag, static_cast<const TonicLinkEDLEntry&>(entry).linked ? 1.0f : 0.0f});
            break;
        // A period change moves every harmonic reduced into the period, so all harmonic numbers
        // are asked for rather than one step.
        case kEDLPeriod: request(out, c, kAllHarmonicNumbers, -1, kStepRatioChanged); break;
        // The record's step index is shifted to a table step: step 0 becomes table step 1, because
        // table step 0 is the tonic.
        case kEDLRatio: request(out, c, -1, static_cast<const RatioEDLEntry&>(entry).step + 1, kStepRatioChanged); break;
        case kEDLAdjusterRatio:
            for (const AdjusterStep& s : static_cast<const AdjusterRatioEDLEntry&>(entry).steps)
                request(out, c, -1, s.step + 1, kStepRatioChanged);
            break;
        case kEDLReset:
        case kEDLTuningTable:
        case kEDLReorderScale:
        // Each of these kinds replaces or reorders the whole table, so every harmonic is rebuilt
        // while the selection is kept.
        case kEDLFreqMacroReset: request(out, c, kAllHarmonicNumbers, -1, kRebuild); break;
        case kEDLScaleCreator: {
            const auto& e = static_cast<const ScaleCreatorEDLEntry&>(entry);
            // Only leaving the creator, accepted or cancelled, on the active scale rebuilds the
            // harmonics; any other creator action asks for none here.
            if (e.scale == c.activeScale && (e.action == ScaleCreatorEDLEntry::kExitScaleCreatorOk ||
                                             e.action == ScaleCreatorEDLEntry::kExitScaleCreatorCancel))
                request(out, c, kAllHarmonicNumbers, -1, kRebuild);
            break;
        }
        case kEDLHarmonicStep: {
            const auto& e = static_cast<const HarmonicStepEDLEntry&>(entry);
            if (e.scale != c.activeScale) break;
            // A negative step stands for every step, so the whole set is rebuilt; otherwise that
            // one step is shown or hidden.
            if (e.step < 0)
                request(out, c, kAllHarmonicNumbers, -1, kRebuild);
            else
                request(out, c, -1, e.step, e.enable ? kShowStep : kHideStep);
            break;
        }
        case kEDLPublishRequest:
        case kEDLForcedPublishRequest: out.values.push_back({kTransposeDriftTag, 0.0f}); break;
        // Only the flag is raised; what the indicator shows is read again by whoever handles the
        // flag.
        case kEDLStatsBusyNotice: out.statisticsBusyChanged = true; break;
        case kEDLScaleSelectMidi:
        case kEDLScaleSelectMidiNotice: out.learnMarksChanged = true; break;
        case kEDLKeyboard: {
            // A key pressed or let go: the held chord's read-out takes its new text.
            const int action = static_cast<const KeyboardEDLEntry&>(entry).action;
            if (action == KeyboardEDLEntry::kNoteOn || action == KeyboardEDLEntry::kNoteOff)
                out.values.push_back({kIntervalTag, 0.0f});
            break;
        }
        case kEDLHeldNotesNotice: out.values.push_back({kIntervalTag, 0.0f}); break;
        default: break;
    }
    return out;
}

}  // namespace rareri
