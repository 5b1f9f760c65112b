#include "Libraries/UI/Preferences/Preferences.h"

#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/PlugBase/SupportFiles.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/kit/CControlListener.h"

#include <algorithm>
#include <chrono>
#include <strings.h>

namespace {

constexpr uint32_t kHeadingColour = 0xffbe8f57, kNameColour = 0xff8bafc6;
constexpr uint32_t kWhite = 0xffffffff, kDarkText = 0xff141414, kDarkGrey = 0xff303030, kLightText = 0xffb0b0b0;
constexpr int64_t kSavedMilliseconds = 3000;

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* preferencesPageHeading(int page)
{
    static const char* const headings[] = {"Mouse and Meter", "Graph", "Misc"};
    return headings[page < 0 ? 0 : page > 2 ? 2 : page];
}

Preferences::Preferences(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                         PlugBase* effect, VaneGlobalPreferences* preferences)
    : ScrollingPanel(rect, listener, tag, font), clock(steadyMilliseconds), effect(effect), preferences(preferences)
{
    value = 0;
    buildRows();
}

Preferences::~Preferences() = default;

void Preferences::buildRows()
{
    rows.clear();
    headings.clear();
    headingTops.clear();
    int pages = 0;
    std::vector<Row> all;
    const int count = preferences ? preferences->getNumItems() : 0;
    for (int i = 0; i < count; ++i) {
        const auto name = preferences->getItemName(i);
        if (!name || strcasecmp(name->c_str(), "OpenGL") == 0) continue;
        Row row{i, std::max(0, preferences->getItemPage(i)), *name, {}, 0};
        for (int v = 0; v < preferences->getNumItemValues(i); ++v)
            row.values.push_back(preferences->getItemValueText(i, v).value_or(""));
        pages = std::max(pages, row.page + 1);
        all.push_back(std::move(row));
    }
    // Content height: pages x 24 + rows x 22 + 32.
    CCoord y = 0;
    for (int page = 0; page < pages; ++page) {
        headings.push_back(preferencesPageHeading(page));
        headingTops.push_back(y);
        y += kHeadingHeight;
        for (Row& row : all)
            if (row.page == page) {
                row.top = y;
                y += kRowHeight;
                rows.push_back(row);
            }
    }
    end = y + 32;
}

CCoord Preferences::contentHeight() const { return end; }

CRect Preferences::buttonBox(const Row& row, int v) const
{
    const CCoord left = kButtonLeft + kButtonStep * v, top = row.top + (kRowHeight - kButtonHeight) / 2;
    return CRect(left, top, left + kButtonWidth, top + kButtonHeight);
}

CRect Preferences::saveButtonBox() const { return CRect(kButtonLeft, end - 28, kButtonLeft + 64, end - 4); }

int Preferences::currentValue(const Row& row) const
{
    if (!preferences) return -1;
    if (preferences->getItemDataType(row.entry) == 2) {
        const std::string current = preferences->getString(row.name.c_str()).value_or("");
        for (size_t v = 0; v < row.values.size(); ++v)
            if (strcasecmp(row.values[v].c_str(), current.c_str()) == 0) return int(v);
        return -1;
    }
    return preferences->getIntValue(row.name.c_str());
}

bool Preferences::showsSaved() const { return savedAt >= 0 && clock() - savedAt <= kSavedMilliseconds; }

void Preferences::draw(CDrawContext* context)
{
    const CCoord shift = scrollShift(), right = rowsRight() - size.left;
    for (size_t h = 0; h < headings.size(); ++h)
        if (rowVisible(headingTops[h], kHeadingHeight))
            drawText(context, CRect(8, headingTops[h] - shift, right, headingTops[h] - shift + kHeadingHeight),
                     headings[h], 0, 14, kHeadingColour);
    for (const Row& row : rows) {
        if (!rowVisible(row.top, kRowHeight)) continue;
        const CCoord y = row.top - shift;
        drawText(context, CRect(16, y, kButtonLeft - 8, y + kRowHeight), row.name, 0, 11, kNameColour);
        const int current = currentValue(row);
        for (int v = 0; v < int(row.values.size()); ++v) {
            CRect box = buttonBox(row, v);
            box.offset(0, -shift);
            if (box.right > right) break;
            fillBox(context, box, v == current ? kWhite : kDarkGrey);
            drawText(context, box, row.values[size_t(v)], 1, 10, v == current ? kDarkText : kLightText);
        }
    }
    if (rowVisible(end - 32, 32)) {
        const CCoord y = end - 28 - shift;
        drawText(context, CRect(16, y, kButtonLeft - 8, y + 24), "Save As Default", 0, 11, kNameColour);
        CRect box = saveButtonBox();
        box.offset(0, -shift);
        fillBox(context, box, kDarkGrey);
        drawText(context, box, showsSaved() ? "Saved" : "Save", 1, 10, kWhite);
    }
    drawScrollBar(context);
    // "Saved" turns back by itself: keep drawing while it shows.
    setDirty(showsSaved());
}

CMouseEventResult Preferences::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (pressScrollBar(where)) return kMouseEventHandled;
    const CPoint at(where.x - size.left, where.y - size.top + scrollShift());
    for (const Row& row : rows)
        for (int v = 0; v < int(row.values.size()); ++v)
            if (buttonBox(row, v).pointInside(at)) {
                choose(row, v);
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
    if (saveButtonBox().pointInside(at)) {
        saveDefaultState();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void Preferences::choose(const Row& row, int v)
{
    // Text preferences keep their value text; the others the value's number.
    if (preferences->getItemDataType(row.entry) == 2)
        preferences->setString(row.name.c_str(), row.values[size_t(v)].c_str());
    else
        preferences->setIntValue(row.name.c_str(), v);
    setDirty();
    if (listener) listener->valueChanged(this);
}

void Preferences::saveDefaultState()
{
    const char* path = effect ? effect->getDefaultStatePath() : nullptr;
    if (saveDefaultStateFile(effect, path)) savedAt = clock();
    setDirty();
}
