#pragma once
// The global-preference page: one labelled value row (nVaneControlText) per
// schema entry, grouped under page headings with brackets, built entirely
// from the preference schema, on a vertically scrolling box. The wheel
// scrolls the page, also over a row's value (which it leaves alone), and
// scrolls a table inside the page when the pointer is over one. A row's
// change goes through the page (its listener) to the editor, which stores it
// at once; the page then reports its own change (its tag) to its listener,
// on which the effect applies the preferences again.
// - PreferenceRowSpec: what a schema entry's row shows and allows.
// - VanePreferences: the page.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Tables/nScrollBox.h"
#include "Platform/kit/CControlListener.h"

#include <string>
#include <vector>

class VaneEd;

struct PreferenceRowSpec {
    std::string label;
    // The row's kind: 0 value text, 1 value text with unit, 2 on/off
    // button, 12 selector, 512 << 8 | 3 option menu (style 512).
    int kind = 0;
    // Choices joined by the two characters backslash and n.
    std::string text;
    // Number of choices or integer steps (0: continuous).
    int steps = 0;
    bool integer = false;
    bool continuous = false;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    float value = 0;
    float increment = 1;
    float fineIncrement = 0.1f;
    float dragScale = 1;
};

class VanePreferences : public nScrollBox, public CControlListener {
public:
    static constexpr float kHeadingLeft = 16, kHeadingWidth = 112, kRowLeft = 160, kRowWidth = 392;
    static constexpr float kRowHeight = 22, kTopMargin = 12, kSectionGap = 16;
    static constexpr int kColonX = 187;
    static constexpr int kHeadingSize = 18;
    static constexpr uint32_t kHeadingColour = 0xffbe8f57;

    // pagesText: page names separated by the two characters backslash and n.
    VanePreferences(const CRect& rect, CFrame* frame, int32_t tag, CControlListener* listener, VaneEd* editor,
                    const stbtt_fontinfo* font, const char* pagesText, int pageCount);

    void valueChanged(CControl* control) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void applyScrollY() override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    using nScrollBox::onWheel;
    // The tag the page reports its changes with (the preferences-changed tag).
    int32_t getTag() const { return tag; }
    const std::vector<float>& getSectionHeights() const { return sectionHeights; }
    float getScrollShift() const { return scrollShift; }
    // The brackets' vertical spans (page coordinates), as drawn now.
    std::vector<std::pair<float, float>> bracketSpans() const;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "VanePreferences" || nScrollBox::isTypeOf(name);
    }

    static constexpr float kBracketX = (kHeadingLeft + kHeadingWidth + kRowLeft) / 2;

private:
    // Whether the view under the pointer is (inside) a table.
    bool isOverTable(const CPoint& where) const;
    // One heading label (two, one above the other, for "Top\Bottom").
    void addHeading(const std::string& name, const CRect& box);

    VaneEd* editor;
    const stbtt_fontinfo* font;
    int32_t tag;
    std::vector<float> sectionHeights;
    float scrollShift = 0;
};
