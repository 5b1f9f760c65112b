#pragma once
// Two small gain-reduction meters sharing one hold rule: a gain below the
// held one becomes the held gain for 5 seconds; after that the first
// drawing lets it follow the gain again, and a left click does so at once.
// - clipGRmeter: a horizontal bar with the held reduction in dB beside it.
// - miniGRmeter: a vertical bar with a dB scale, sized by two scale
//   factors (1 unless set).

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/CControl.h"

#include <string>

class GainHoldMeter : public CControl {
public:
    static constexpr double kHoldSeconds = 5;
    using Clock = double (*)();

    GainHoldMeter(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font);

    void setValue(float gain) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setClock(Clock c) { clock = c; }
    float heldGain() const { return held; }

protected:
    // Lets the held gain follow once its hold is over.
    void expireHold();

    const stbtt_fontinfo* font;
    float held = 1;
    double expiry;
    Clock clock;
};

class clipGRmeter : public GainHoldMeter {
public:
    using GainHoldMeter::GainHoldMeter;
    void draw(CDrawContext* context) override;
    // The bar's length for a gain, in a control width pixels wide.
    static int barLength(float gain, CCoord width);
    // The read-out of a held gain: "6.0dB", or "infdB" for 0.
    static std::string readout(float gain);
};

class miniGRmeter : public GainHoldMeter {
public:
    using GainHoldMeter::GainHoldMeter;
    void draw(CDrawContext* context) override;
    void setScale(float x, float y)
    {
        scaleX = x;
        scaleY = y;
    }
    // Where a gain lies down the control (relative to its top).
    int position(float gain) const;

private:
    float scaleX = 1;
    float scaleY = 1;
};
