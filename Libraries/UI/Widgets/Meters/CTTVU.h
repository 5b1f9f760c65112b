#pragma once
// The stereo bar meter with TrueType texts: the scale's ticks come from a
// bitmap, the bars from two segment bitmaps (lit and unlit) made at the
// context's resolution, markers and gain-reduction bars are drawn in the
// context, and every label is a cached TrueType text. Levels, holds, laws
// and options are the plain meter's.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Meters/CVU.h"

// The segment line thickness in bitmap pixels from the context's backing
// scale, coordinate scale and base scale; never less than one pixel, so
// that unset or zero scales still give a segment loop that ends.
float meterSegmentThickness(float backingScale, float scale, float baseScale);
// Horizontal segments thickness high every second thickness, in the colour
// 0xRRGGBB; answers how many were drawn.
int drawMeterSegments(CDIB* bitmap, uint32_t rgb, float thickness);

class CTTVU : public CVU {
public:
    static constexpr int kLabelSlots = 20;

    CTTVU(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font, int64_t zoomTag,
          bool gainReductionMode);
    ~CTTVU() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CTTVU" || CVU::isTypeOf(name); }
    CDIB* getLitSegments() const { return litSegments.get(); }
    // A read-out of a level in dB: whole numbers at -100 dB and below.
    static std::string readout(float value, int offset);

protected:
    void rebuildScale() override;

private:
    void makeSegments(float pixelsPerUnit, float thickness);
    void drawBars(CDrawContext* context, const Shown& shown);
    void drawMarkers(CDrawContext* context, const Shown& shown);
    void drawTexts(CDrawContext* context, const Shown& shown);
    void text(CDrawContext* context, int slot, const CRect& box, const std::string& text, uint32_t colour);

    const stbtt_fontinfo* font;
    std::unique_ptr<CDIB> litSegments, unlitSegments;
    float segmentThickness = 0;
    TextLabelSlot labels[kLabelSlots];
};
