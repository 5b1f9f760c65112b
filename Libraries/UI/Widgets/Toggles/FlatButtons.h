#pragma once
// Flat two-state buttons with a short caption.
// - FlatButton: filled in an off and an on colour (green for the caption
//   "S", orange otherwise) with slightly darkened corners.
// - FlatButton2: a rounded frame, filled in its on colour when one is set
//   (-1: frame only).
// - nSectionToggle: a section heading that switches on and off.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Platform/kit/CButtons.h"

#include <memory>
#include <string>

class CDIB;

// Multiplies the corner pixels chosen by the bits (1 top left, 2 top right,
// 4 bottom left, 8 bottom right) by 189/256.
void darkenCorners(CDIB* bitmap, int corners);

class FlatButton : public CMovieButton, public nCanDisable, public nCanMIDILearn, public nCanLink {
public:
    FlatButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
               const stbtt_fontinfo* font);
    ~FlatButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    virtual void rebuildBitmaps();
    // The caption's colour now (0xAARRGGBB).
    uint32_t captionColour() const;
    CDIB* getOnBitmap() const { return onBitmap.get(); }

protected:
    void drawCaption(CDrawContext* context, uint32_t colour);
    virtual uint32_t plainCaptionColour() const { return value == 0 ? 0xff534b3a : 0xffcfc7b7; }

    std::unique_ptr<CDIB> offBitmap, onBitmap;
    TextLabelSlot textCache;
    std::string text;
    const stbtt_fontinfo* font;
    bool bitmapsStale = false;
};

class FlatButton2 : public FlatButton {
public:
    // onFill: a kit colour word (red in the low byte), or -1 for no fill.
    FlatButton2(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
                const stbtt_fontinfo* font, int64_t onFill);
    void draw(CDrawContext* context) override;
    void rebuildBitmaps() override {}

protected:
    uint32_t plainCaptionColour() const override { return value == 0 ? 0xff555555 : 0xff000000; }

private:
    int64_t onFill;
};

class nSectionToggle : public nSectionLabel, public nCanDisable, public nCanMIDILearn, public nCanLink {
public:
    // backgroundRgb as 0xRRGGBB.
    nSectionToggle(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
                   const stbtt_fontinfo* font, uint32_t backgroundRgb);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    uint32_t captionColour() const;

private:
    uint32_t background;
};
