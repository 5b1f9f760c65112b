#pragma once
// The controls of the generic editor, which shows every parameter of an
// effect as its name, a dial and its value text, each drawn in software with
// the pixel font of a bitmap strip.
// - CParamName: the parameter's name.
// - CText: the parameter's display text; a double click edits it, and the
//   confirmed text goes to the effect through the editor.
// - CLineDial: a dial with a grey scale arc over 270 degrees and a white
//   pointer at the value.

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Bitmaps/ControlCanvas.h"
#include "Libraries/UI/Widgets/Base/nControl.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CKnob.h"
#include "Platform/kit/CTextEdit.h"

class VGEditor;

// The cell size and spacing the framework asks of a pixel-font strip.
constexpr int kPixelFontCellWidth = 7;
constexpr int kPixelFontCellHeight = 9;
constexpr int kPixelFontSpacing = 1;

class CParamName : public nControl, public CHighlightControl {
public:
    // The name is the editor's name of tag.
    CParamName(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* strip, CBitmap* background,
               VGEditor* editor);
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CParamName" || nControl::isTypeOf(name); }

    const char* getName() const { return name; }

private:
    BitmapStripFont font;
    char name[268] = {};
};

class CText : public CTextEdit, public CHighlightControl {
public:
    // The kit field has no listener: a confirmed entry goes to the editor
    // as text.
    CText(const CRect& rect, int32_t tag, CBitmap* strip, CBitmap* background, VGEditor* editor);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    void confirm() override;
    // Stores the value and shows the editor's display text of the tag.
    void setValue(float value) override;
    bool isTypeOf(std::string_view name) const override { return name == "CText" || CTextEdit::isTypeOf(name); }

    CDIB* getCanvas() const { return pixels.canvas; }

private:
    void refreshText();

    VGEditor* editor;
    BitmapStripFont font;
    ControlCanvas pixels;
    // The kit field closes itself (and gives up the focus) when it is
    // confirmed (Return, Enter, Tab, a click elsewhere); that is noted here
    // first.
    bool confirmed = false;
};

class CLineDial : public CKnob, public CHighlightControl {
public:
    CLineDial(const CRect& rect, CControlListener* listener, int32_t tag);
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CLineDial" || CKnob::isTypeOf(name); }

    CDIB* getCanvas() const { return pixels.canvas; }

private:
    ControlCanvas pixels;
};
