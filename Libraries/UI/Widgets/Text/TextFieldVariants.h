#pragma once
// Specialisations of CTTText; everything not said here is CTTText's.
// - CNameTTText: an editable name, never dragged; shortened with an
//   ellipsis when too wide (then it asks for the hover help).
// - CMultiLineNameTTText: text wrapped over a fixed number of lines.
// - nSnappedTTText: a stepped value whose drag can switch to a continuous
//   value reported under a second tag.
// - DynamicMenu: shows a menu's current text; a click asks the listener to
//   build and open the menu, the wheel to step it.
//
// Threads: the field's text is set on the main thread and fitted or
// wrapped by drawing, which may run elsewhere; a changed text is handed over
// as a copy, so the drawing never rewrites the control's own text and the
// full text stays for typing.

#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Base/HandedText.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class CNameTTText : public CTTText, public nCanMouseoverTooltip {
public:
    // CTTText's arguments; the unit is never split off a name.
    CNameTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                const stbtt_fontinfo* font, double coarseStep, double fineStep, float snapStep, int alignment,
                int fontSize, uint32_t valueColour, bool toggleDefault, uint32_t unitColour, int numSteps,
                bool splitDraw);

    void setText(const char* text) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "CNameTTText" || CTTText::isTypeOf(name); }

    bool wantsMouseoverTooltip() override { return truncated.load(); }
    long getMouseoverTooltipTag() override { return getTag(); }
    // The text as drawing shows it (fitted when a new text came).
    const std::string& fittedText();
    // The name's colour: MIDI learn, else linked, else the value colour.
    uint32_t nameColour() const;

    // Set by the owner: draws "*" after the name.
    bool showModifiedMark = false;

protected:
    HandedText handedText;
    std::string shown;
    std::atomic<bool> truncated{false};
};

class CMultiLineNameTTText : public CTTText, public nCanMouseoverTooltip {
public:
    CMultiLineNameTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                         const stbtt_fontinfo* font, int alignment, int fontSize, int lineCount);
    ~CMultiLineNameTTText() override;

    void setText(const char* text) override;
    void draw(CDrawContext* context) override;
    // As a name field, but single clicks are left to the view below.
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CMultiLineNameTTText" || CTTText::isTypeOf(name);
    }

    bool wantsMouseoverTooltip() override { return truncated.load(); }
    long getMouseoverTooltipTag() override { return getTag(); }
    // The lines as drawing shows them (wrapped when a new text came).
    const std::vector<std::string>& wrappedLines();
    int getLineCount() const { return lineCount; }

protected:
    int lineCount;
    std::vector<std::string> lines;
    HandedText handedText;
    std::vector<CDIB*> lineBitmaps;
    std::atomic<bool> truncated{false};
};

class nSnappedTTText : public CTTText {
public:
    using CTTText::CTTText;

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using CTTText::onWheel;
    void setValue(float value) override;
    bool isTypeOf(std::string_view name) const override { return name == "nSnappedTTText" || CTTText::isTypeOf(name); }

    // The tag free drags report under, and when a drag is free: mode 0 with
    // the fine modifier or the right button, mode 1 with altModifier, mode 2
    // without the fine modifier and the right button.
    void setFreeDrag(int32_t tag, int mode);
    float getUnsnappedValue() const { return unsnappedValue; }
    // The value set from outside becomes where the next free drag or wheel
    // starts (setValue takes only the first value).
    virtual void syncUnsnappedValue() { unsnappedValue = value; }

private:
    bool isFree(int32_t buttons) const;
    // Reports the value under the free tag.
    void reportFree();

    float unsnappedValue = -1;
    // A free drag: the unsnapped value at its start and the distance moved
    // since (none while the drag is snapped).
    std::optional<double> freeDragStart;
    double freeDragDistance = 0;
    int32_t freeTag = 0;
    int snapMode = 2;
};

class DynamicMenu : public CNameTTText {
public:
    DynamicMenu(const CRect& rect, CControlListener* listener, int32_t tag, int32_t buildMenuTag, VGEditor* editor,
                const stbtt_fontinfo* font, int alignment, int fontSize, uint32_t valueColour);
    ~DynamicMenu() override;

    void draw(CDrawContext* context) override;
    // Asks the listener to build and open the menu of buildMenuTag.
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    // Unless disabled: the listener hears the wheel tag with -1 for a step up,
    // -2 for a step down.
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using CTTText::onWheel;
    bool isTypeOf(std::string_view name) const override { return name == "DynamicMenu" || CNameTTText::isTypeOf(name); }

    void setWheelDisabled(bool on) { wheelDisabled = on; }
    // The tag the wheel's steps are sent with (the menu's own at first).
    void setWheelTag(int32_t tag) { wheelTag = tag; }
    void setShowTriangle(bool on, uint32_t colour);
    int32_t getBuildMenuTag() const { return buildMenuTag; }
    bool getShowTriangle() const { return showTriangle; }

private:
    int32_t buildMenuTag;
    uint32_t triangleColour = 0xffbe8f57;
    bool wheelDisabled = true;
    bool showTriangle = false;
    CDIB* triangleBitmap = nullptr;
    float triangleWidth = 0;
    int32_t wheelTag;
};
