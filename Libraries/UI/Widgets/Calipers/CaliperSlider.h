#pragma once
// A vertical gain slider in decibels whose handle is a labelled pointer
// box carrying its own value field. The handle's position p (0 at the
// bottom of the travel, 1 at the top) and the linear gain g (0..8) follow
// the meter scale with exponent 5.6 (g = 8 p^5.6 on the default curve); the
// parameter value v maps to minDb + v (maxDb - minDb) decibels. After
// setValue the kit value holds the handle position; after a drag or a wheel
// notch it holds the parameter value reported.

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Faders/nFader.h"

#include <string>
#include <vector>

class CTTText;
class VGEditor;

class CaliperSlider : public nFader, public nCanLink {
public:
    static constexpr float kExponent = 5.6f;
    static constexpr int kBoxWidth = 44, kBoxHeight = 13;

    CaliperSlider(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                  const stbtt_fontinfo* font, float minDb, float maxDb, bool rightToLeft, const char* label,
                  int32_t zoomTag, int style, bool centreDetent);
    ~CaliperSlider() override;

    // The handle position of a parameter value, and the value of a position
    // (0 when the slider spans no decibels or the gain is 0).
    float positionOf(float parameterValue) const;
    float valueAt(float position) const;

    void setValue(float v) override;
    void setDefaultValue(float v) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // The views that took the press with the slider let go of it too.
    void forgetPress() override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using nFader::onWheel;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CaliperSlider" || nFader::isTypeOf(name);
    }

    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    // Another meter curve (0 power law, 1 rational law): the parameter value
    // at the handle stays and the handle moves to its place on the new curve.
    void setCurveType(int type);
    int32_t getZoomTag() const { return zoomTag; }
    const std::string& getLabel() const { return labelText; }
    const CRect& getLabelRect() const { return labelRect; }
    CTTText* getValueText() const { return valueText; }

protected:
    // The label colour (0xAARRGGBB) for the state.
    virtual uint32_t labelColour() const;
    // The kit value holds the parameter value after a reported move or a
    // wheel notch (until the host's value comes back): drags anchor on the
    // handle drawn.
    float handleAlongTravel() const override { return handlePosition; }

private:
    void placeLabel(float position);
    void drawPointer(CDrawContext* context);
    // A press goes first to the other views of the parent under the point
    // (overlapping sliders move together); those that take it follow this
    // slider's moves and release.
    void pressViewsBelow(const CPoint& where);
    // Releases the views pressed with this slider and forgets them.
    void releasePressed(CPoint& where, int32_t buttons);
    template <typename Each>
    void forEachPressed(Each each);
    template <typename Event>
    void forwardToPressed(const CPoint& where, int32_t buttons, Event event);

    bool rightToLeft;
    float maxDb;
    float minDb;
    std::string labelText;
    const stbtt_fontinfo* labelFont;
    CRect labelRect;
    TextLabelSlot labelCache;
    int curveType = 0;
    int32_t zoomTag;
    CTTText* valueText;
    float shownParameter = 0;
    float handlePosition = 0;
    std::vector<CView*> pressedWith;
};

class TintableCaliperSlider : public CaliperSlider {
public:
    TintableCaliperSlider(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                          const stbtt_fontinfo* font, float minDb, float maxDb, bool rightToLeft, const char* label,
                          int32_t zoomTag, int style, bool centreDetent, uint32_t tintColour);
    void setTinted(bool on);

protected:
    uint32_t labelColour() const override;

private:
    // The label's colour while tinted: a text colour like every label's,
    // 0xRRGGBB with red in bits 16..23 (the layout's 0x956f4b is red 149,
    // green 111, blue 75).
    uint32_t tintColour;
    bool tinted = false;
};
