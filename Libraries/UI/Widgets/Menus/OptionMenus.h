#pragma once
// The framework's pop-up menus that show their current entry as TrueType
// text. A menu's value is the index of its current entry.
// - nOptionMenu: the standard menu; the wheel steps over separators; in fit
//   mode the shown text is shortened to the control's width (then the menu
//   asks for the hover help) or taken from the editor.
// - nOptionMenuFilterSlope: the fixed menu of filter slopes, the number and
//   its unit "dB/Oct" in their own colours.
//
// The pop-up opens through openPopup (a left press), never when the kit
// hands the menu the focus.

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/COptionMenu.h"

#include <atomic>
#include <mutex>
#include <string>

class CDIB;
class VGEditor;

class nOptionMenu : public COptionMenu,
                    public CHighlightControl,
                    public nCanDisable,
                    public nCanMIDILearn,
                    public nCanLink,
                    public nCanMouseoverTooltip {
public:
    nOptionMenu(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font, int alignment,
                float fontSize, uint32_t textColour, int32_t menuStyle, VGEditor* editor, uint32_t disabledColour,
                uint32_t triangleColour, bool showTriangle);
    ~nOptionMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    // One entry per step, over separators, stopping at both ends; the
    // listener hears every step inside one wheel gesture.
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using COptionMenu::onWheel;
    void setValue(float value) override;
    bool isTypeOf(std::string_view name) const override { return name == "nOptionMenu" || COptionMenu::isTypeOf(name); }

    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    bool wantsMouseoverTooltip() override { return shortened.load(); }
    long getMouseoverTooltipTag() override { return getTag(); }

    // Fit mode: the shown text is shortened to the control's width, or with
    // useEditorText is the editor's display text of the tag.
    void setTextEntryMode(bool on, bool useEditorText);
    // Cached mode: the menu draws the title it copied into its own buffer
    // when its value was last set on the main thread, so the drawing never
    // reads the entry list while the main thread changes it (fit mode then
    // shortens that copy).
    void setCachedText(bool on);
    bool isCachedText() const { return cachedMode; }
    // Opens the pop-up.
    virtual void openPopup() { popup(); }
    // The text drawn now (recomputed in fit mode when it changed).
    std::string shownText();
    // The colour the text is drawn in now.
    uint32_t shownTextColour() const;

protected:
    float measureWidth(const std::string& text) const;

    const stbtt_fontinfo* font;
    CDIB* textCache = nullptr;
    CDIB* triangleCache = nullptr;
    uint32_t textColour;
    uint32_t disabledColour;
    uint32_t triangleColour;
    int alignment;
    int fontSize;
    AtomicFlag textChanged;
    std::string fittedText;
    bool fitMode = false;
    std::atomic<bool> shortened{false};
    bool useEditorText = false;
    bool showTriangle;
    VGEditor* editor;

private:
    void refreshCachedText();
    // The current entry's title, or in cached mode the copy of it.
    std::string entryText();

    bool cachedMode = false;
    std::mutex cachedTextMutex;
    std::string cachedText;
};

class nOptionMenuFilterSlope : public nOptionMenu {
public:
    nOptionMenuFilterSlope(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                           int alignment, float fontSize, uint32_t textColour);
    ~nOptionMenuFilterSlope() override;
    void draw(CDrawContext* context) override;

    // The leading digits of the current entry.
    std::string slopeNumber() const;

private:
    CDIB* unitCache = nullptr;
};
