#pragma once
// The read-out under the graphs: the step the pointer is on (else the step
// the tuning table has selected), a step of the reference scale, or a
// harmonic, as labelled fields whose texts are the editor's display texts of
// the fields' tags.

#include "master/editor/Graphs/GraphGeometry.h"
#include "master/editor/Graphs/GraphTooltipFields.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/CControl.h"

#include <functional>
#include <string>

namespace rareri {

class GraphTooltip : public CControl {
public:
    // text(tag): the editor's display text of a tag.
    GraphTooltip(const CRect& rect, const stbtt_fontinfo* font, std::function<std::string(int)> text);

    void setUnitLabel(const std::string& unitName);
    // The step the table has selected (-1: none), shown while the pointer is elsewhere.
    void setRequestedStep(int step, int stepCount, bool macrosExist, bool creatorMode);
    void showRequestedStep();
    void showStep(int step, int stepCount, bool macrosExist, bool creatorMode);
    void showReferenceStep(int step, int referenceCount);
    void showHarmonic(const Harmonic& harmonic, int entry, int entryCount);

    const std::vector<TooltipField>& fields() const { return shown; }
    // The harmonic and step shown (for the harmonic fields' texts).
    int shownHarmonicEntry() const { return harmonicEntry; }
    int shownStep() const { return step; }

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "GraphTooltip" || CControl::isTypeOf(name); }

private:
    void show(std::vector<TooltipField> fields);

    const stbtt_fontinfo* font;
    std::function<std::string(int)> text;
    std::string unitLabel = "CENTS";
    std::vector<TooltipField> shown;
    std::vector<TooltipField> requested;
    int step = -1;
    int harmonicEntry = -1;
};

}  // namespace rareri
