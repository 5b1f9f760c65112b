#pragma once
// Group panels.
// - bandGroup: a rounded panel whose children are switched on and off by a
//   double click; the title bar shows the state (its colour when on, grey
//   when off). Off, it draws no children and passes them no clicks. The
//   switch is reported under the panel's tag in one edit gesture.
// - TrackPage: a transparent page with a drawn frame.

#include "Libraries/UI/Widgets/Pages/nPage.h"

#include <memory>

class CControlListener;
class CDIB;

class bandGroup : public nPage, public nCanDisable, public nCanMIDILearn, public nCanLink {
public:
    // The title bar's colour until setColour: the accent colour.
    static constexpr uint32_t kDefaultTitleColour = 0xa68557;

    bandGroup(const CRect& rect, CControlListener* listener, CFrame* frame, long tag);
    ~bandGroup() override;

    bool isOn() const { return value != 0; }
    int titleHeight() const { return titleBarHeight; }
    // The title bar as painted (red, green, blue, alpha at a pixel).
    const CDIB* titleBar() const { return title.get(); }

    virtual void setOn(float on);
    void setCurrentPage(float on) override { setOn(on); }
    // packed: red in the low byte.
    virtual void setColour(uint32_t packed);
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(std::string_view name) const override { return name == "bandGroup" || nPage::isTypeOf(name); }

private:
    void rebuildBitmaps();
    void paintTitleBar();

    std::unique_ptr<CDIB> body;
    std::unique_ptr<CDIB> rim;
    std::unique_ptr<CDIB> title;
    int titleBarHeight = 0;
    uint32_t colour = kDefaultTitleColour;
    CControlListener* listener;
    bool sizeChanged = false;
};

class TrackPage : public nPage {
public:
    TrackPage(const CRect& rect, CFrame* frame, long tag) : nPage(rect, frame, tag, 0) {}
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
};
