#pragma once
// Buttons and menus with a tile face (see TileFace.h), and nTiled, a strip
// that repeats a bitmap across its width.
// - tiledButton: a toggle; its label is the on text while on (when there
//   is one), else the off text. Inverted, it shows the active tile while
//   off. tiledMSButton: a toggle labelled "LR" or "MS".
// - tiledKickButton: a momentary button with a fixed label.
// - tiledMenu: entries from a text (lines split at backslash-n), shown
//   upper-cased; a right or Control click is swallowed.
// - tiledSOptionMenu: labelled with a letter by its value; a right or
//   Control click reports under the alternate tag instead, when it has
//   one; otherwise any click opens it.
// - tiledCopyToMenu: labelled "COPY TO". tiledSCMenu: "INT", "EXT" and,
//   when asked for, "MIDI". Both open on any click.
// Menus show the active tile while open or holding the frame's focus.
// tiledGraphMenu and tiledLockMenuButton (below) have no layout names.

#include "Libraries/UI/Widgets/Tiles/TileFace.h"
#include "Platform/kit/CButtons.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CControlListener.h"

#include <string>
#include <vector>

class nTiled : public CControl {
public:
    nTiled(const CRect& rect, int32_t tag, CBitmap* background, bool clickThrough);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nTiled" || CControl::isTypeOf(name); }
};

class tiledButton : public CMovieButton, public nTiledButton {
public:
    tiledButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile, const char* offText,
                const stbtt_fontinfo* font, bool invert, const char* onText, CBitmap* second);
    // The label shown now, and whether it is drawn as on.
    virtual const char* currentLabel() const;
    virtual bool labelOn() const { return shownValue() != 0; }
    virtual CDIB* currentTile() const { return shownValue() != 0 ? activeTile : normalTile; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;

protected:
    float shownValue() const { return invert ? 1 - value : value; }

private:
    std::string offText;
    std::string onText;
    bool hasOnText;
    bool invert;
};

class tiledMSButton : public tiledButton {
public:
    tiledMSButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                  const stbtt_fontinfo* font)
        : tiledButton(rect, listener, tag, tile, nullptr, font, false, nullptr, nullptr)
    {}
    const char* currentLabel() const override { return value == 0 ? "LR" : "MS"; }
    bool labelOn() const override { return false; }
    CDIB* currentTile() const override { return normalTile; }
};

class tiledKickButton : public CKickButton, public nTiledButton {
public:
    tiledKickButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile, const char* text,
                    const stbtt_fontinfo* font, CBitmap* second);
    void draw(CDrawContext* context) override;

protected:
    std::string text;
};

// A kick button whose text is drawn large over the tile, dimmed while the
// button is disabled (nothing to undo or redo).
class tiledUndoRedoButton : public tiledKickButton {
public:
    using tiledKickButton::tiledKickButton;
    void draw(CDrawContext* context) override;
    uint32_t textColourNow() const;
};

// The kit menu style of the tile menus.
constexpr int32_t kTileMenuStyle = 1024;

// The option menus' shared face: the tile by focus, the label by entry.
class tiledMenuBase : public COptionMenu, public nTiledButton {
public:
    tiledMenuBase(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                  const stbtt_fontinfo* font, CBitmap* second, int32_t style);
    virtual std::string currentLabel() const = 0;
    // The current entry, 0 while none is chosen.
    int32_t shownIndex() const { return std::max(0, getCurrent()); }
    void draw(CDrawContext* context) override;

protected:
    bool hasFocus() const;
    // The active tile shows while the menu is open or holds the focus.
    bool showsActiveTile() const;
    // Opens the menu whatever the buttons (the kit's opens on a left click).
    CMouseEventResult openOnAnyClick();
    virtual bool swapsTiles() const { return false; }
    static bool isRightOrControlClick(int32_t buttons) { return buttons & (kRButton | kApple); }
};

class tiledMenu : public tiledMenuBase {
public:
    tiledMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile, const stbtt_fontinfo* font,
              const char* text, bool invert);
    std::string currentLabel() const override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

protected:
    bool swapsTiles() const override { return invert; }

private:
    std::vector<std::string> shownTexts;
    bool invert;
};

class tiledSOptionMenu : public tiledMenuBase {
public:
    tiledSOptionMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                     const stbtt_fontinfo* font, int32_t alternateTag, CBitmap* second);
    std::string currentLabel() const override { return std::string(1, char('A' + std::max(0, int(value)))); }
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    int32_t getAlternateTag() const { return alternateTag; }

private:
    int32_t alternateTag;
};

class tiledCopyToMenu : public tiledMenuBase {
public:
    tiledCopyToMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                    const stbtt_fontinfo* font, CBitmap* second)
        : tiledMenuBase(rect, listener, tag, tile, font, second, 0)
    {}
    std::string currentLabel() const override { return "COPY TO"; }
    CMouseEventResult onMouseDown(CPoint&, int32_t) override { return openOnAnyClick(); }
};

class tiledSCMenu : public tiledMenuBase {
public:
    tiledSCMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile, const stbtt_fontinfo* font,
                bool withMIDI);
    std::string currentLabel() const override;
    // A menu with nothing chosen yet takes its first entry, "Int".
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint&, int32_t) override { return openOnAnyClick(); }
};

// A menu of three graph views ("FREQ", "TIME", "HISTORY") that opens on any
// click; the wheel steps through them, stopping at both ends, in one edit
// gesture.
class tiledGraphMenu : public tiledMenuBase {
public:
    tiledGraphMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                   const stbtt_fontinfo* font);
    std::string currentLabel() const override;
    CMouseEventResult onMouseDown(CPoint&, int32_t) override { return openOnAnyClick(); }
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using tiledMenuBase::onWheel;
};

// An on/off button that is also a menu of lockable sections: a left click
// toggles the value (told to the outer listener in one edit gesture);
// another click opens the menu, where a choice flips that section's lock
// bit (one check mark per set bit) and leaves the on/off value as it was.
class tiledLockMenuButton : public tiledMenuBase, public CControlListener {
public:
    tiledLockMenuButton(const CRect& rect, CControlListener* outerListener, int32_t tag, CBitmap* tile,
                        const stbtt_fontinfo* font);
    void setLockMask(uint32_t mask);
    uint32_t getLockMask() const { return lockMask; }
    std::string currentLabel() const override { return value == 0 ? "\xC4\x92" : "\xC4\x93"; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    // Keeps the value before, so that a menu choice can restore it.
    void setValue(float v) override;

    // The menu's own listener: a choice.
    void valueChanged(CControl* control) override;

private:
    uint32_t lockMask = 1;
    CControlListener* outerListener;
    float savedValue = 0;
};

// Upper-cases the ASCII letters only; other bytes (UTF-8 included) stay.
std::string upperCaseASCII(std::string text);
