// The global-preference page and its rows.

#include "Libraries/UI/Preferences/VanePreferences.h"

#include "Libraries/UI/Editor/VaneEd.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CColor kHeadingColour{0xbe, 0x8f, 0x57, 0xff};

std::vector<std::string> splitEscapedLines(const char* text, int count)
{
    std::vector<std::string> lines;
    std::string rest = text ? text : "";
    while (int(lines.size()) < count) {
        const size_t at = rest.find("\\n");
        lines.push_back(rest.substr(0, at));
        rest = at == std::string::npos ? std::string() : rest.substr(at + 2);
    }
    return lines;
}

// The choice texts of a row.
std::vector<std::string> choicesOf(const std::string& text)
{
    std::vector<std::string> choices;
    if (text.empty()) return choices;
    size_t from = 0;
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", from)) {
        choices.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    choices.push_back(text.substr(from));
    return choices;
}

}  // namespace

PreferenceRow::PreferenceRow(const CRect& rect, CControlListener* listener, int32_t tag, VaneEd* editor,
                             PreferenceRowSpec rowSpec)
    : CParamDisplay(rect), editor(editor), spec(std::move(rowSpec))
{
    setListener(listener);
    setTag(tag);
    const bool choice = spec.steps > 0 && !spec.text.empty();
    setMin(choice ? 0.0f : spec.minimum);
    setMax(choice ? float(spec.steps - 1) : spec.maximum);
    setDefaultValue(spec.defaultValue);
    setValue(spec.value);
    setOldValue(spec.value);
    setWheelInc(spec.steps > 0 ? 1.0f : spec.fineIncrement);
}

void PreferenceRow::draw(CDrawContext* context)
{
    std::string shown;
    const std::vector<std::string> choices = choicesOf(spec.text);
    const int index = int(value);
    if (!choices.empty()) {
        shown = index >= 0 && index < int(choices.size()) ? choices[size_t(index)] : "-";
    } else if (spec.kind == 2) {
        shown = value != 0.0f ? "On" : "Off";
    } else if (editor) {
        char text[256] = {};
        editor->getDisplayText(tag, text, 0, -1);
        shown = text;
    }
    drawText(context, spec.label + ": " + shown);
    CControl::draw(context);
}

CMouseEventResult PreferenceRow::onMouseDown(CPoint&, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (spec.kind == 2) {
        value = value != 0.0f ? 0.0f : 1.0f;
    } else if (spec.steps > 0 && !spec.text.empty()) {
        value = float((int(value) + 1) % spec.steps);
    } else {
        return kMouseEventNotHandled;
    }
    if (listener) listener->valueChanged(this);
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool PreferenceRow::onWheel(const CPoint&, float distance, int32_t buttons) { return wheelStep(distance, buttons); }

VanePreferences::VanePreferences(const CRect& rect, CFrame* frame, int32_t tag, CControlListener*, VaneEd* editor,
                                 const char* pagesText, int pageCount)
    : CGViewContainer(rect, frame), editor(editor), tag(tag)
{
    pageCount = std::max(pageCount, 0);
    const std::vector<std::string> pageNames = splitEscapedLines(pagesText, pageCount);
    float y = kTopMargin;
    CRect row(kRowLeft, 0, kRowLeft + kRowWidth, kRowHeight);
    float lastSectionHeight = 0;
    int currentPage = -1;
    const int entries = editor->preferenceEntryCount();
    for (int j = 0; j < entries; ++j) {
        const int page = editor->preferencePageOf(j);
        if (page >= 0 && page < pageCount && page != currentPage) {
            y += (page == 0 ? 0 : kSectionGap) + lastSectionHeight;
            lastSectionHeight = editor->preferencesPageSize(page).second;
            sectionHeights.push_back(lastSectionHeight);
            addHeading(pageNames[size_t(page)],
                       CRect(kHeadingLeft, y, kHeadingLeft + kHeadingWidth, y + lastSectionHeight));
            row = CRect(kRowLeft, y, kRowLeft + kRowWidth, y + kRowHeight);
            currentPage = page;
        }
        if (CView* view = editor->buildPreferencesPage(j, row, this, VaneEd::kFirstPreferenceTag + j, this, kColonX)) {
            addView(view);
            row.offset(0, kRowHeight);
        }
    }
    if (pageCount == 0) return;
    const float top = y + lastSectionHeight + kSectionGap;
    const float height = editor->preferencesPageSize(pageCount - 1).second;
    auto* label =
        new CTextLabel(CRect(kHeadingLeft, top, kHeadingLeft + kHeadingWidth, top + height), pageNames.back().c_str());
    label->setFontColor(kHeadingColour);
    label->setHoriAlign(kRightText);
    label->setTag(-1);
    addView(label);
    editor->addPreferencesFooter(this, CRect(kRowLeft, top, kRowLeft + kRowWidth, top + kRowHeight));
}

void VanePreferences::addHeading(const std::string& name, const CRect& box)
{
    auto add = [this](const std::string& text, const CRect& r) {
        auto* label = new CTextLabel(r, text.c_str());
        label->setFontColor(kHeadingColour);
        label->setHoriAlign(kRightText);
        label->setTag(-1);
        addView(label);
    };
    const size_t slash = name.find('\\');
    if (slash == std::string::npos) {
        add(name, box);
        return;
    }
    const CCoord middle = (box.top + box.bottom) / 2;
    add(name.substr(0, slash), CRect(box.left, middle - 18, box.right, middle));
    add(name.substr(slash + 1), CRect(box.left, middle, box.right, middle + 18));
}

void VanePreferences::valueChanged(CControl* control) { editor->preferenceControlChanged(control); }
