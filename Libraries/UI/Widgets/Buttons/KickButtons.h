#pragma once
// Push buttons. A kick button is 1 while it is held with the pointer over
// it and 0 otherwise; the release reports the click: 1 when released over
// the button, then 0, inside one edit gesture. (The kit's own kick button
// reports every change as it happens; these report at the release.)
// - nKickButton: a bitmap strip (off, on, inactive) that can look inactive.
// - nTTKickButton: a TrueType text in place of the bitmap.
// - nStrokedTTKickButton: the text on a stroked background; a right click
//   may report under a tag of its own, and the press may report at once.
// - nTTLabelledKickButton: a text on the left and a label on the right.
// - nDragButton: dragged more than 3 pixels, it drags the editor's data.
// - CMovieButton3: a toggling bitmap button that remembers an Alt-click.
// - nGUIModeButton: a five-mode bitmap button stepped by clicks on its
//   halves; Alt-clicks and clicks in mode 4 report other tags.
// Text colours are 0xAARRGGBB; stroke and fill colours kit words.

#include <memory>
#include <string>

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/DeferredResize.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CButtons.h"

class CDropSource;

class nKickButton : public CKickButton {
public:
    nKickButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background, const CPoint& offset,
                CCoord heightOfOneImage);

    virtual void setActive(bool on);
    virtual bool isActive() const { return active; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

protected:
    bool active = true;
};

class nTTKickButton : public nKickButton {
public:
    nTTKickButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                  const char* text, float fontSize, uint32_t onColour, uint32_t offColour, int alignment);

    virtual void setOnColour(uint32_t colour) { onColour = colour; }
    virtual void setOffColour(uint32_t colour) { offColour = colour; }
    const std::string& getText() const { return text; }
    float getFontSize() const { return fontSize; }
    uint32_t getOnColour() const { return onColour; }
    uint32_t getOffColour() const { return offColour; }
    void draw(CDrawContext* context) override;

protected:
    std::string text;
    const stbtt_fontinfo* font;
    TextLabelSlot textCache;
    float fontSize;
    uint32_t onColour, offColour;
    int alignment;
};

class nStrokedTTKickButton : public DeferredResize<nTTKickButton>, public nCanMIDILearn {
public:
    // rightClickTag -1: right clicks are not taken. sendValueOnClick: the
    // press reports 1 at once instead of the release.
    nStrokedTTKickButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                         const char* text, float fontSize, uint32_t onColour, int sides, uint32_t strokeColour,
                         uint32_t fillColour, int textYOffset, uint32_t offColour, long rightClickTag,
                         bool sendValueOnClick);

    long getRightClickTag() const { return rightClickTag; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // The gesture ends under the tag it began with; the button's own tag
    // comes back.
    void forgetPress() override;

protected:
    // A right click with a right-click tag acts as a left click under it.
    int32_t takeRightClick(int32_t buttons);

    std::unique_ptr<CDIB> background;
    int sides;
    uint32_t strokeColour, fillColour;
    int textYOffset;
    bool sendValueOnClick;
    long rightClickTag;
    long ownTag;
};

class nTTLabelledKickButton : public nTTKickButton {
public:
    nTTLabelledKickButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                          const char* text, float fontSize, uint32_t onColour, uint32_t offColour, int alignment,
                          const char* label, float labelSize, uint32_t labelColour, bool leftButtonOnly);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

private:
    std::string label;
    TextLabelSlot labelCache;
    float labelSize;
    uint32_t labelColour;
    bool leftButtonOnly;
};

// What a drag button drags: the editor fills a drop source with its data.
class DragDataSource {
public:
    virtual ~DragDataSource() = default;
    virtual void fillDropSource(CDropSource* source) = 0;
};

class nDragButton : public nStrokedTTKickButton {
public:
    // More than this many pixels of movement start a drag.
    static constexpr CCoord kDragThreshold = 3;

    nDragButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                const char* text, float fontSize, uint32_t onColour, int sides, uint32_t strokeColour,
                uint32_t fillColour, int textYOffset, uint32_t offColour, long rightClickTag, bool sendValueOnClick,
                DragDataSource* dragSource);

    // The button's text at the drawn scale (a new bitmap the caller owns).
    CBitmap* getDragBitmap() override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;

private:
    void startDrag();

    CPoint pressPoint;
    DragDataSource* dragSource;
    float displayScale = 1;
};

class CMovieButton3 : public CMovieButton {
public:
    CMovieButton3(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background, const CPoint& offset,
                  CCoord heightOfOneImage);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    virtual bool wasAltClick() const { return altClick; }

private:
    bool altClick = false;
};

class nGUIModeButton : public CMovieButton {
public:
    nGUIModeButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
                   const CPoint& offset, CCoord heightOfOneImage, int altTag, int modeFourTag);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

private:
    // The listener hears a passing control that carries tag.
    void reportTag(int tag);

    int altTag;
    int modeFourTag;
};
