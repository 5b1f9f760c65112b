#pragma once
// The global-preference page: one row per schema entry, grouped under page
// headings, built entirely from the preference schema. A row's change goes
// through the page (its listener) to the editor, which stores it at once.
// - PreferenceRowSpec: what a schema entry's row shows and allows.
// - PreferenceRow: the row control: its name, and its value as text; the
//   wheel steps the value, a click on a two-state or choice row moves to the
//   next state.
// - VanePreferences: the page.

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CParamDisplay.h"

#include <string>
#include <vector>

class VaneEd;

struct PreferenceRowSpec {
    std::string label;
    // The value part: 0 value text, 1 value text with unit, 2 on/off
    // button, 12 selector, 512 * 65536 + 3 option menu.
    int kind = 0;
    // Choices joined by the two characters backslash and n.
    std::string text;
    // Number of choices or integer steps (0: continuous).
    int steps = 0;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    float value = 0;
    float increment = 1;
    float fineIncrement = 0.1f;
    float dragScale = 1;
};

class PreferenceRow : public CParamDisplay {
public:
    PreferenceRow(const CRect& rect, CControlListener* listener, int32_t tag, VaneEd* editor, PreferenceRowSpec spec);

    const PreferenceRowSpec& getSpec() const { return spec; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "PreferenceRow" || CParamDisplay::isTypeOf(name);
    }

private:
    VaneEd* editor;
    PreferenceRowSpec spec;
};

class VanePreferences : public CGViewContainer, public CControlListener {
public:
    static constexpr float kHeadingLeft = 16, kHeadingWidth = 112, kRowLeft = 160, kRowWidth = 392;
    static constexpr float kRowHeight = 22, kTopMargin = 12, kSectionGap = 16;
    static constexpr int kColonX = 187;

    // pagesText: page names separated by the two characters backslash and n.
    VanePreferences(const CRect& rect, CFrame* frame, int32_t tag, CControlListener* listener, VaneEd* editor,
                    const char* pagesText, int pageCount);

    void valueChanged(CControl* control) override;
    // The tag the page reports its changes with (the preferences-changed tag).
    int32_t getTag() const { return tag; }
    const std::vector<float>& getSectionHeights() const { return sectionHeights; }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "VanePreferences" || CGViewContainer::isTypeOf(name);
    }

private:
    // One heading label (two, one above the other, for "Top\Bottom").
    void addHeading(const std::string& name, const CRect& box);

    VaneEd* editor;
    int32_t tag;
    std::vector<float> sectionHeights;
};
