#pragma once
// Faders drawn as rows of thin stripes from two pre-rendered bitmaps: the
// filled part shows the stripes in the state colour, the rest in grey;
// marker lines cross both.
// - LineFader: bitmaps at the control's size, one stripe every 2 pixels.
// - SLineFader: bitmaps in display pixels (zoom and backing scale), one
//   stripe every two stripe heights; bipolar faders fill from the middle.
// Size changes are recorded and applied by the next drawing, so that the
// bitmaps are only remade on the drawing thread.

#include "Libraries/UI/Widgets/Faders/nFader.h"

class CDIB;

class LineFader : public nFader, public nCanDisable, public nCanLink {
public:
    static constexpr uint32_t kDefaultFill = 0x4e9acc, kDefaultMarker = 0x4a210c;

    LineFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markersText, bool centreDetent,
              bool vertical, bool markersNeedAlt);
    ~LineFader() override;

    void draw(CDrawContext* context) override;
    bool checkUpdate(const CRect& updateRect) const override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using nFader::onWheel;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const CRect& getViewSize() const override { return pendingSize; }
    bool isTypeOf(std::string_view name) const override { return name == "LineFader" || nFader::isTypeOf(name); }

    virtual void rebuildBitmaps();
    // Disabling ends a drag in progress (its gesture, the hidden pointer).
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    // Appends marker lines (a markers text); they show once the bitmaps are
    // rebuilt.
    void addMarkers(const char* text);
    // The stripe colour for the current state (0xRRGGBB).
    uint32_t stripeColour() const;
    CDIB* getFillBitmap() const { return fillBitmap; }

protected:
    // Applies a recorded size; true when one was applied.
    bool applyPendingSize();
    void deleteBitmaps();

    CDIB* emptyBitmap = nullptr;
    CDIB* fillBitmap = nullptr;
    bool bitmapsStale = true;
    bool resizePending = false;
    CRect pendingSize;
    uint32_t fillColour = kDefaultFill;
    uint32_t markerColour = kDefaultMarker;
    std::vector<float> markerPositions;
};

class SLineFader : public LineFader {
public:
    // backgroundPixel: 0xAARRGGBB for every empty pixel (0: clear).
    SLineFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markersText,
               uint32_t backgroundPixel, bool vertical, bool bipolar, uint32_t fillRgb, bool centreDetent);

    void draw(CDrawContext* context) override;
    void rebuildBitmaps() override {}
    bool isTypeOf(std::string_view name) const override { return name == "SLineFader" || LineFader::isTypeOf(name); }
    // Bipolar: the default becomes the middle and the fill runs from there.
    void setNeutral(bool on);
    bool isBipolar() const { return bipolar; }
    // The filled span along the length for value v (display pixels, floored).
    std::pair<int, int> filledSpan(float v, int length) const;

private:
    void buildStripes(int width, int height, float scale, uint32_t colour);

    uint32_t bitmapsColour = 0;
    uint32_t backgroundColour;
    bool bitmapsBipolar = false;
    bool bipolar;
    float savedDefault;
};
