#pragma once
// The stereo bar meter: a scale with pixel-font labels between two bars of
// segments, held peaks, dB read-outs under the bars and, in gain-reduction
// mode, gain-reduction bars and their held extremes. The scale is drawn
// once into a lit and an unlit bitmap; each frame copies rows of those into
// one output bitmap. Held values fall back to the current ones at the first
// drawing after their 5-second hold (not in hold mode 1), or at a left
// click. A meter with a zoom tag switches its law on a right click, a
// double click or a Control click and reports the new law under that tag.
// Size changes are recorded and applied by the next drawing.

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Platform/kit/CControl.h"

#include <memory>

class CDIB;

class CVU : public CControl {
public:
    static constexpr int kBarWidth = 19, kRightReserve = 10, kTopMargin = 18, kVerticalReserve = 38;
    static constexpr double kHoldSeconds = 5;
    // Seconds on the clock the holds are measured with.
    using Clock = double (*)();

    // fontStrip: the pixel-font strip (owned; may be null or without
    // pixels, then no texts are drawn).
    CVU(const CRect& rect, CControlListener* listener, int32_t tag, CDIB* fontStrip, int64_t zoomTag,
        bool gainReductionMode);
    ~CVU() override;

    void draw(CDrawContext* context) override;
    bool checkUpdate(const CRect& updateRect) const override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const CRect& getViewSize() const override { return pendingSize; }
    bool isTypeOf(std::string_view name) const override { return name == "CVU" || CControl::isTypeOf(name); }

    void setLevels(int channels, float left, float right, float grLeft, float grRight, float peakLeft,
                   float peakRight);
    void setOptions(int optionWord);
    virtual void setLaw(int newLaw);
    int getLaw() const { return law; }
    // The gain-reduction range in dB, grown by auto range, under law 1; 0
    // under law 0.
    float getGRRange() const { return law == 1 ? float(grownRange) : 0.0f; }
    double valueToPixel(double value) const;
    // The value at a distance in pixels below the bar's top.
    double pixelToValue(double distance) const;
    void setClock(Clock c) { clock = c; }

    int barLength() const { return int(barLengthPixels); }
    float heldPeak(int channel) const { return peaks[channel]; }
    CDIB* getOutput() const { return output.get(); }
    // The labels of the scale, top to bottom ("-inf" last).
    std::vector<std::string> scaleLabels() const;

protected:
    // The values one drawing shows: a mono meter shows its left channel in
    // both bars.
    struct Shown {
        float level[2], peak[2], reduction[2], extreme[2];
    };
    // Held values fall back to the current ones once their hold ran out
    // (not in hold mode 1).
    void expireHolds();
    Shown shownValues() const;
    virtual void rebuildScale();
    // The scale's tick pairs into the unlit scale; the right tick of a pair
    // runs from rightInset beyond the middle gap to rightEnd.
    void drawTicks(int rightInset, int rightEnd);
    // Where each label of scaleLabels() sits, in pixels below the bar top.
    std::vector<double> labelPositions() const;
    void applyViewSize();
    void makeBitmaps();
    void drawText(const char* text, int x, int y, uint32_t packedColour);
    int textWidth(const char* text) const;

    int channels = 2;
    float levels[2] = {0, 0};
    float peaks[2] = {0, 0};
    float reductions[2] = {1, 1};
    float extremes[2] = {1, 1};
    int options = 0;
    int scaleOffset = 0;
    int holdMode = 0;
    double holdExpiry;
    bool rebuild = true;
    bool gainReductionMode;
    int law = 0;
    int64_t zoomTag;
    double exponent = 5.6;
    double optionRange = 1.5;
    double grownRange = 1.5;
    int64_t widthPixels = 0;
    int64_t barLengthPixels = 0;
    std::unique_ptr<CDIB> background, litScale, unlitScale, output;
    std::unique_ptr<CDIB> fontStrip;
    BitmapStripFont font;
    bool brightPeak = false;
    bool autoRange = false;
    bool resizePending = false;
    CRect pendingSize;
    Clock clock;
};
