// The global-preference page.

#include "Libraries/UI/Preferences/VanePreferences.h"

#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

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

constexpr CColor kBracketColour{22, 46, 64, 255};

}  // namespace

VanePreferences::VanePreferences(const CRect& rect, CFrame* frame, int32_t tag, CControlListener* listener,
                                 VaneEd* editor, const stbtt_fontinfo* font, const char* pagesText, int pageCount)
    : nScrollBox(rect, frame, tag, listener, false, true), editor(editor), font(font), tag(tag)
{
    // The first section starts at the top margin, and scrolling back up
    // brings it there again.
    setMargins(0, kTopMargin, 0, kTopMargin);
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
    auto* label = new CStaticTextLabel(CRect(kHeadingLeft, top, kHeadingLeft + kHeadingWidth, top + height),
                                       pageNames.back().c_str(), font, kRightText, kHeadingSize, 0, 0, kHeadingColour);
    label->setTag(-1);
    addView(label);
    editor->addPreferencesFooter(this, CRect(kRowLeft, top, kRowLeft + kRowWidth, top + kRowHeight));
}

void VanePreferences::addHeading(const std::string& name, const CRect& box)
{
    auto add = [this](const std::string& text, const CRect& r) {
        auto* label = new CStaticTextLabel(r, text.c_str(), font, kRightText, kHeadingSize, 0, 0, kHeadingColour);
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

void VanePreferences::valueChanged(CControl* control)
{
    editor->preferenceControlChanged(control);
    // The stored preference takes effect at once: the page reports its own
    // change, on which the effect reads the preferences again.
    if (!listener) return;
    CTagUpdate changed(CRect(), listener, tag);
    changed.setValue(control->getValue());
    listener->valueChanged(&changed);
}

void VanePreferences::applyScrollY()
{
    nScrollBox::applyScrollY();
    scrollShift += lastDeltaY;
    lastDeltaY = 0;
}

CMouseEventResult VanePreferences::onMouseDown(CPoint& where, int32_t buttons)
{
    // A scroll the wheel asked for moves the rows in the next drawing pass; a
    // press that comes first must find them where they will be shown.
    applyScrollX();
    applyScrollY();
    const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
    // A press on the page that no control takes (a label, a heading, empty
    // space) stays on the page: it would reach what lies beneath, the veil
    // that closes the page.
    if (result == kMouseEventNotHandled && !hidden) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return result;
}

std::vector<std::pair<float, float>> VanePreferences::bracketSpans() const
{
    std::vector<std::pair<float, float>> spans;
    float top = kTopMargin + scrollShift;
    for (float height : sectionHeights) {
        spans.emplace_back(top, top + height);
        top += height + kSectionGap;
    }
    return spans;
}

void VanePreferences::drawRect(CDrawContext* context, const CRect& updateRect)
{
    nScrollBox::drawRect(context, updateRect);
    if (hidden) return;
    const CRect visible(size.left, size.top, size.right, size.bottom);
    context->setLineWidth(1);
    context->setFrameColor(kBracketColour);
    const CCoord x = size.left + kBracketX;
    for (auto [top, bottom] : bracketSpans()) {
        const CCoord from = std::max(size.top + top, visible.top), to = std::min(size.top + bottom, visible.bottom);
        if (from >= to) continue;
        context->drawLine(CPoint{x, from}, CPoint{x, to});
        if (size.top + top >= visible.top) context->drawLine(CPoint{x, from}, CPoint{size.left + kRowLeft, from});
        if (size.top + bottom <= visible.bottom) context->drawLine(CPoint{x, to}, CPoint{size.left + kRowLeft, to});
    }
}

bool VanePreferences::isOverTable(const CPoint& where) const
{
    // Down the containers under the point, one level at a time (a deep search
    // ends at a table's empty space with nothing).
    CPoint point = where;
    for (const CView* view = this; view && view->isContainer();) {
        const auto* container = static_cast<const CViewContainer*>(view);
        CView* child = container->getViewAt(point, false);
        if (dynamic_cast<nTable*>(child)) return true;
        if (child == container) return false;  // its own scroll bar
        point = CPoint{point.x - container->getViewSize().left, point.y - container->getViewSize().top};
        view = child;
    }
    return false;
}

bool VanePreferences::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    // A table under the pointer scrolls (unless the page's own thumb is being
    // dragged); anywhere else the wheel scrolls the page, so that scrolling
    // through the settings never changes one on the way.
    if (!isDraggingThumb() && isOverTable(where) && forwardWheel(where, axis, distance, buttons)) return true;
    return nScrollBox::onWheel(where, axis, distance, buttons);
}
