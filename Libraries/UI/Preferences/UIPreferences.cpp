#include "Libraries/UI/Preferences/UIPreferences.h"

#include "Libraries/PlugBase/JsonValueCount.h"
#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/SupportFiles.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Preferences/MergeJSONValues.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Colour/nColourPicker.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CViewContainer.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/WholeFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr uint32_t kHeadingColour = 0xffbe8f57, kNameColour = 0xff8bafc6, kValueColour = 0xff4ca0df;
constexpr uint32_t kWhite = 0xffffffff, kDarkText = 0xff141414, kDarkGrey = 0xff303030, kLightText = 0xffb0b0b0;
constexpr int kMenuValuesFrom = 5;
constexpr CCoord kPickerWidth = 160, kPickerHeight = 120, kPickerTextHeight = 20;
// Rows of the list reach to the panel's right edge.
constexpr CCoord kNoRight = 1e9;

// The copied category of "Copy All Settings" (process-wide, UI thread).
cJSON*& clipboard()
{
    static cJSON* copied = nullptr;
    return copied;
}

double numberOf(const cJSON* object, const char* key, double fallback)
{
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return cJSON_IsNumber(item) ? item->valuedouble : fallback;
}

bool isHidden(const cJSON* item)
{
    const cJSON* hidden = cJSON_GetObjectItem(item, "hidden");
    return cJSON_IsTrue(hidden) || (cJSON_IsNumber(hidden) && hidden->valuedouble != 0);
}

int valueTextCount(const cJSON* item)
{
    const cJSON* values = cJSON_GetObjectItem(item, "values");
    return cJSON_IsArray(values) ? cJSON_GetArraySize(values) : 0;
}

bool isColourItem(const cJSON* item) { return cJSON_GetObjectItem(item, "colour") != nullptr; }

std::string menuTitle(const char* format, const char* category)
{
    char text[256];
    std::snprintf(text, sizeof text, format, category ? category : "");
    return text;
}

// Takes the file's values of one category into the tree's category.
void mergeCategory(const cJSON* from, cJSON* category)
{
    if (!from || !category || !category->string) return;
    cJSON* source = cJSON_CreateObject();
    cJSON* target = cJSON_CreateObject();
    cJSON_AddItemReferenceToObject(source, category->string, const_cast<cJSON*>(from));
    cJSON_AddItemReferenceToObject(target, category->string, category);
    mergeJSONValues(source, target);
    cJSON_Delete(source);
    cJSON_Delete(target);
}

}  // namespace

UIPreferences::UIPreferences(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                             PlugBase* effect)
    : ScrollingPanel(rect, listener, tag, font), effect(effect)
{
    value = 0;
    fileMenu = new COptionMenu(CRect(), this, tag);
    editMenu = new COptionMenu(CRect(), this, tag);
    valuesMenu = new COptionMenu(CRect(), this, tag);
    closer = new nPickerCloser(this, kCloserTag);
    picker = new nColourPicker(CRect(0, 0, kPickerWidth, kPickerHeight), this, kPickerTag, font);
    pickerText = new nColourPickerText(CRect(0, 0, kPickerWidth, kPickerTextHeight), this, kPickerTextTag, font);
    for (CView* view : helperViews()) view->setVisible(false);
}

UIPreferences::~UIPreferences()
{
    // The panel keeps a reference of its own to each of its helper views.
    for (CView* view : helperViews()) {
        if (auto* parent = dynamic_cast<CViewContainer*>(view->getParentView())) parent->removeView(view, true);
        view->forget();
    }
}

std::array<CView*, 6> UIPreferences::helperViews() const
{
    return {fileMenu, editMenu, valuesMenu, closer, picker, pickerText};
}

bool UIPreferences::attached(CView* parent)
{
    const bool result = CControl::attached(parent);
    // The menus and the picker open over the panel's neighbours; the parent
    // takes a reference of its own.
    if (auto* container = dynamic_cast<CViewContainer*>(parent))
        for (CView* view : helperViews())
            if (!container->isChild(view)) {
                view->remember();
                container->addView(view);
            }
    return result;
}

bool UIPreferences::removed(CView* parent)
{
    if (auto* container = dynamic_cast<CViewContainer*>(parent))
        for (CView* view : helperViews())
            if (container->isChild(view)) container->removeView(view, true);
    return CControl::removed(parent);
}

void UIPreferences::setSettings(cJSON* tree)
{
    // A number item dragged now belongs to the tree being replaced: the
    // drag ends with it.
    draggedItem = nullptr;
    settings = tree;
    cJSON* category = nullptr;
    cJSON_ArrayForEach(category, settings)
    {
        cJSON* item = nullptr;
        cJSON_ArrayForEach(item, category)
        {
            const cJSON* v = cJSON_GetObjectItem(item, "value");
            if (!cJSON_IsNumber(v)) continue;
            if (cJSON* d = cJSON_GetObjectItem(item, "default"); cJSON_IsNumber(d))
                cJSON_SetNumberValue(d, v->valuedouble);
            else if (cJSON_IsObject(item))
                cJSON_AddNumberToObject(item, "default", v->valuedouble);
        }
    }
    layOutRows();
}

void UIPreferences::adoptSettings(cJSON* tree)
{
    owned.reset(tree);
    setSettings(tree);
}

void UIPreferences::showAllSections(bool all)
{
    onlyMetersAndMisc = !all;
    layOutRows();
}

CCoord UIPreferences::addItemRows(cJSON* category, CCoord y)
{
    cJSON* item = nullptr;
    cJSON_ArrayForEach(item, category)
    {
        if (!cJSON_IsObject(item) || isHidden(item)) continue;
        rows.push_back({category, item, 16, y, kValueLeft, y, kNoRight});
        y += kRowHeight;
    }
    return y;
}

void UIPreferences::layOutRows()
{
    rows.clear();
    CCoord y = 0;
    cJSON* category = nullptr;
    cJSON_ArrayForEach(category, settings)
    {
        if (!cJSON_IsObject(category) || !category->string) continue;
        if (onlyMetersAndMisc && strcasecmp(category->string, "Meters") != 0 &&
            strcasecmp(category->string, "Misc") != 0)
            continue;
        rows.push_back({category, nullptr, 8, y, kMenuButtonLeft, y, kNoRight});
        y = addItemRows(category, y + kHeadingHeight);
    }
    end = y;
    bounceValue();
    setDirty();
}

CCoord UIPreferences::contentHeight() const { return end; }

std::string UIPreferences::numberText(const cJSON* item) const
{
    const cJSON* unit = cJSON_GetObjectItem(item, "unit");
    char text[128];
    std::snprintf(text, sizeof text, "%.0f %s", numberOf(item, "value", 0),
                  cJSON_IsString(unit) ? unit->valuestring : "");
    return text;
}

std::string UIPreferences::valueText(const cJSON* item) const
{
    const int count = valueTextCount(item);
    if (count > 0) {
        const int index = std::clamp(int(numberOf(item, "value", 0)), 0, count - 1);
        const cJSON* text = cJSON_GetArrayItem(cJSON_GetObjectItem(item, "values"), index);
        return cJSON_IsString(text) ? text->valuestring : "";
    }
    return numberText(item);
}

void UIPreferences::drawItem(CDrawContext* context, const Row& row, CCoord shift)
{
    const CCoord y = row.top - shift, vy = row.valueY - shift;
    const CCoord right = rowsRight() - size.left;
    if (!row.item) {
        drawText(context, CRect(row.left, y, right, y + kHeadingHeight), row.category->string, 0, 14, kHeadingColour);
        const CRect button(kMenuButtonLeft, y + 3, kMenuButtonLeft + kMenuButtonWidth, y + kHeadingHeight - 3);
        if (button.right > right) return;
        fillBox(context, button, kDarkGrey);
        drawText(context, CRect(button).offset(8, 0), "Load/Save...", 0, 10, kLightText);
        // The small arrow: a downward triangle at the button's right end.
        const CCoord ax = size.left + button.right - 12, ay = size.top + y + kHeadingHeight / 2 - 2;
        for (int i = 0; i < 4; ++i) {
            fillBox(context, CRect(ax - size.left + i, ay - size.top + i, ax - size.left + 7 - i, ay - size.top + i + 1),
                    kLightText);
        }
        return;
    }
    drawText(context, CRect(row.left, y, row.valueX - 8 > row.left ? row.valueX - 8 : row.left + 96, y + kRowHeight),
             row.item->string ? row.item->string : "", 0, 11, kNameColour);
    const int count = valueTextCount(row.item);
    if (isColourItem(row.item)) {
        const auto rgb = uint32_t(numberOf(row.item, "value", 0));
        fillBox(context, CRect(row.valueX, vy + 4, row.valueX + 40, vy + kRowHeight - 4), 0xff000000u | rgb);
    } else if (count > 0 && count < kMenuValuesFrom) {
        const int current = int(numberOf(row.item, "value", 0));
        const cJSON* values = cJSON_GetObjectItem(row.item, "values");
        for (int v = 0; v < count; ++v) {
            const CRect box(row.valueX + kButtonStep * v, vy + 2, row.valueX + kButtonStep * v + kButtonWidth,
                            vy + kRowHeight - 2);
            if (box.right > right) break;
            const cJSON* text = cJSON_GetArrayItem(values, v);
            fillBox(context, box, v == current ? kWhite : kDarkGrey);
            drawText(context, box, cJSON_IsString(text) ? text->valuestring : "", 1, 10,
                     v == current ? kDarkText : kLightText);
        }
    } else {
        drawText(context, CRect(row.valueX, vy, right, vy + kRowHeight), valueText(row.item), 0, 11, kValueColour);
    }
}

void UIPreferences::draw(CDrawContext* context)
{
    const CCoord shift = scrollShift();
    for (const Row& row : rows) {
        const CCoord top = std::min(row.top, row.valueY);
        const CCoord bottom = std::max(row.top, row.valueY) + (row.item ? kRowHeight : kHeadingHeight);
        if (rowVisible(top, bottom - top)) drawItem(context, row, shift);
    }
    drawScrollBar(context);
    setDirty(false);
}

void UIPreferences::changed()
{
    setDirty();
    if (listener) listener->valueChanged(this);
}

void UIPreferences::setItemValue(cJSON* item, double v)
{
    if (cJSON* number = cJSON_GetObjectItem(item, "value"); cJSON_IsNumber(number)) {
        cJSON_SetNumberValue(number, v);
        changed();
    }
}

void UIPreferences::openMenu(COptionMenu* menu, const Row& row)
{
    const CCoord y = size.top + row.valueY - scrollShift();
    const CCoord top = menusAbove ? y - kRowHeight : y + kRowHeight;
    const CRect place(size.left + row.valueX, top, size.left + row.valueX + kMenuButtonWidth, top + kRowHeight);
    menu->setViewSize(place);
    menu->setMouseableArea(place);
    menuRow = int(&row - rows.data());
    menu->popup();
}

CMouseEventResult UIPreferences::onMouseDown(CPoint& where, int32_t buttons)
{
    if (pressScrollBar(where)) return kMouseEventHandled;
    const CPoint at(where.x - size.left, where.y - size.top + scrollShift());
    for (const Row& row : rows) {
        if (!row.item) {
            if (at.y < row.top || at.y >= row.top + kHeadingHeight) continue;
            if ((buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple))) {
                editMenu->removeAllEntry();
                for (const char* title : {"Copy All Settings", "Paste All Settings", "Propagate to All Graph Types"})
                    editMenu->addEntry(title);
                openMenu(editMenu, row);
            } else if ((buttons & kLButton) && at.x >= kMenuButtonLeft && at.x < kMenuButtonLeft + kMenuButtonWidth) {
                const char* name = row.category->string;
                fileMenu->removeAllEntry();
                fileMenu->addEntry(menuTitle("Save settings for %s as default", name).c_str());
                fileMenu->addEntry(menuTitle("Restore settings for %s to default", name).c_str());
                fileMenu->addSeparator();
                fileMenu->addEntry("Save all UI settings as Default");
                fileMenu->addEntry("Restore all UI settings to Default");
                openMenu(fileMenu, row);
            }
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (at.y < row.valueY || at.y >= row.valueY + kRowHeight || at.x < row.left || at.x >= row.right) continue;
        if (!(buttons & kLButton)) return kMouseEventNotHandled;
        if (buttons & resetModifier) {
            setItemValue(row.item, numberOf(row.item, "default", 0));
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (at.x < row.valueX) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        const int count = valueTextCount(row.item);
        if (isColourItem(row.item)) {
            showPicker(row);
        } else if (count >= kMenuValuesFrom) {
            valuesMenu->removeAllEntry();
            const cJSON* text = nullptr;
            cJSON_ArrayForEach(text, cJSON_GetObjectItem(row.item, "values"))
                valuesMenu->addEntry(cJSON_IsString(text) ? text->valuestring : "");
            valuesMenu->setCurrent(int(numberOf(row.item, "value", 0)));
            openMenu(valuesMenu, row);
        } else if (count > 0) {
            const int v = int((at.x - row.valueX) / kButtonStep);
            if (v < count && at.x - row.valueX - v * kButtonStep < kButtonWidth) setItemValue(row.item, v);
        } else {
            draggedItem = row.item;
            dragStartValue = numberOf(row.item, "value", 0);
            dragStartY = where.y;
            return kMouseEventHandled;
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult UIPreferences::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!draggedItem) return ScrollingPanel::onMouseMoved(where, buttons);
    // Upwards raises the value: (max - min) / 200 per whole unit.
    const double minimum = numberOf(draggedItem, "min", 0), maximum = numberOf(draggedItem, "max", 100);
    const double units = std::trunc(where.y - dragStartY);
    const double v = std::clamp(dragStartValue + units * (maximum - minimum) / -200.0, std::min(minimum, maximum),
                                std::max(minimum, maximum));
    if (v != numberOf(draggedItem, "value", 0)) setItemValue(draggedItem, v);
    return kMouseEventHandled;
}

CMouseEventResult UIPreferences::onMouseUp(CPoint& where, int32_t buttons)
{
    draggedItem = nullptr;
    return ScrollingPanel::onMouseUp(where, buttons);
}

void UIPreferences::forgetPress()
{
    draggedItem = nullptr;
    ScrollingPanel::forgetPress();
}

namespace {

// Items keep colours as 0xRRGGBB; the picker's views hold them packed, red
// in the low byte. The exchange of red and blue goes both ways.
uint32_t exchangeRedAndBlue(uint32_t colour) { return kitWordFromRgb(colour) & 0xffffff; }

void placeView(CView* view, const CRect& place)
{
    view->setViewSize(place);
    view->setMouseableArea(place);
}

}  // namespace

void UIPreferences::showPicker(const Row& row)
{
    const CCoord top = size.top + row.valueY - scrollShift() + kRowHeight;
    const CCoord left = size.left + row.valueX;
    placeView(picker, CRect(left, top, left + kPickerWidth, top + kPickerHeight));
    placeView(pickerText, CRect(left, top + kPickerHeight, left + kPickerWidth,
                                top + kPickerHeight + kPickerTextHeight));
    // The closer takes every click beside the two, over the whole parent.
    CView* parent = getParentView();
    placeView(closer, parent ? CRect(0, 0, parent->getWidth(), parent->getHeight()) : size);
    const uint32_t packed = exchangeRedAndBlue(uint32_t(numberOf(row.item, "value", 0)));
    picker->setColour(packed);
    pickerText->setValue(float(packed));
    for (CView* view : std::initializer_list<CView*>{closer, picker, pickerText}) view->setVisible(true);
    menuRow = int(&row - rows.data());
}

void UIPreferences::closePicker()
{
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == pickerText) frame->setFocusView(nullptr);
    for (CView* view : std::initializer_list<CView*>{closer, picker, pickerText}) view->setVisible(false);
    menuRow = -1;
}

void UIPreferences::valueChanged(CControl* control)
{
    if (control == closer) {
        closePicker();
        return;
    }
    if (menuRow < 0 || menuRow >= int(rows.size())) return;
    if (control == picker || control == pickerText) {
        // A click on the swatch is a choice made: the picker closes.
        if (control == picker && picker->getValue() == -1) {
            closePicker();
            return;
        }
        const uint32_t packed = control == picker ? picker->getColour() : uint32_t(int64_t(pickerText->getValue()));
        if (control == picker)
            pickerText->setValue(float(packed));
        else
            picker->setColour(packed);
        setItemValue(rows[size_t(menuRow)].item, double(exchangeRedAndBlue(packed)));
        return;
    }
    auto* menu = static_cast<COptionMenu*>(control);
    int index = -1;
    menu->getLastItemMenu(index);
    const int row = menuRow;
    menuRow = -1;
    if (control == valuesMenu && index >= 0)
        setItemValue(rows[size_t(row)].item, index);
    else if (control == fileMenu && index >= 0)
        fileAction(row, FileAction(index));
    else if (control == editMenu && index >= 0)
        editAction(row, EditAction(index));
}

cJSON* UIPreferences::readDefaultsFile() const
{
    const char* path = effect ? effect->getDefaultStatePath() : nullptr;
    if (!path || !*path) return nullptr;
    createDefaultStateFolder(path);
    writeDefaultStateFile(effect, path);
    const auto refuseUnreadable = [path] {
        Alerts::post(kFileAccessErrorTitle,
                     ("\"" + std::string(path) + "\" is no state this panel can read: its settings are kept as they are")
                         .c_str());
    };
    const auto refuseLarger = [path] {
        Alerts::post(kFileAccessErrorTitle, ("\"" + std::string(path) + "\" is larger than a state (more than " +
                                             std::to_string(kMaxStateTextBytes >> 20) + " MB)")
                                                .c_str());
    };
    // The file is a state: one that is no regular file (a pipe would wait
    // for a writer), or larger than a state, is refused before it is read.
    std::vector<char> bytes;
    switch (readRegularFileWhole(path, kMaxStateTextBytes, bytes)) {
        case WholeFileRead::read: break;
        case WholeFileRead::unreadable:
            Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path, false).c_str());
            return nullptr;
        case WholeFileRead::tooLarge: refuseLarger(); return nullptr;
    }
    // "Save as Default" writes the state as a host gets it, compressed unless
    // the effect's level is 0: it is read as a state chunk is.
    std::string text;
    switch (decompressChunk(bytes.data(), bytes.size(), text)) {
        case ChunkTextResult::kPlain:
        case ChunkTextResult::kInflated: break;
        case ChunkTextResult::kTooLarge: refuseLarger(); return nullptr;
        case ChunkTextResult::kCorrupt: refuseUnreadable(); return nullptr;
    }
    if (countJSONValues(text.data(), text.size()) > kMaxStateValues) {
        Alerts::post(kFileAccessErrorTitle, ("\"" + std::string(path) + "\" holds more than the " +
                                             std::to_string(kMaxStateValues) + " values a state can hold")
                                                .c_str());
        return nullptr;
    }
    cJSON* json = cJSON_ParseWithLength(text.data(), text.size());
    if (cJSON_IsObject(json)) return json;
    cJSON_Delete(json);
    refuseUnreadable();
    return nullptr;
}

void UIPreferences::writeDefaultsFile(const cJSON* json) const
{
    const char* path = effect ? effect->getDefaultStatePath() : nullptr;
    char* text = cJSON_Print(json);
    // Written whole: a failed write keeps the file there was, and says so.
    if (path && text && !replaceFileWhole(path, text))
        Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path, true).c_str());
    cJSON_free(text);
}

void UIPreferences::fileAction(int row, FileAction action)
{
    if (row < 0 || row >= int(rows.size()) || !settings) return;
    cJSON* category = rows[size_t(row)].category;
    cJSON* file = readDefaultsFile();
    if (!file) return;
    cJSON* stored = cJSON_GetObjectItem(file, "uiprefs");
    switch (action) {
        case kSaveCategory:
            if (!cJSON_IsObject(stored)) {
                cJSON_DeleteItemFromObject(file, "uiprefs");
                stored = cJSON_AddObjectToObject(file, "uiprefs");
            }
            cJSON_DeleteItemFromObject(stored, category->string);
            cJSON_AddItemToObject(stored, category->string, cJSON_Duplicate(category, true));
            writeDefaultsFile(file);
            break;
        case kRestoreCategory:
            mergeCategory(cJSON_GetObjectItem(stored, category->string), category);
            changed();
            break;
        case kSaveAll:
            cJSON_DeleteItemFromObject(file, "uiprefs");
            cJSON_AddItemToObject(file, "uiprefs", cJSON_Duplicate(settings, true));
            writeDefaultsFile(file);
            break;
        case kRestoreAll:
            mergeJSONValues(stored, settings);
            changed();
            break;
        case kSeparator: break;
    }
    cJSON_Delete(file);
}

void UIPreferences::editAction(int row, EditAction action)
{
    if (row < 0 || row >= int(rows.size())) return;
    cJSON* category = rows[size_t(row)].category;
    switch (action) {
        case kCopyAll:
            cJSON_Delete(clipboard());
            clipboard() = cJSON_Duplicate(category, true);
            return;
        case kPasteAll: mergeCategory(clipboard(), category); break;
        case kPropagate: {
            // Each item's value goes to the items of equal "category" number
            // in the other categories.
            cJSON* item = nullptr;
            cJSON_ArrayForEach(item, category)
            {
                const cJSON* group = cJSON_GetObjectItem(item, "category");
                const cJSON* v = cJSON_GetObjectItem(item, "value");
                if (!cJSON_IsNumber(group) || !cJSON_IsNumber(v)) continue;
                cJSON* other = nullptr;
                cJSON_ArrayForEach(other, settings)
                {
                    if (other == category) continue;
                    cJSON* target = nullptr;
                    cJSON_ArrayForEach(target, other)
                    {
                        const cJSON* targetGroup = cJSON_GetObjectItem(target, "category");
                        cJSON* targetValue = cJSON_GetObjectItem(target, "value");
                        if (cJSON_IsNumber(targetGroup) && targetGroup->valuedouble == group->valuedouble &&
                            cJSON_IsNumber(targetValue))
                            cJSON_SetNumberValue(targetValue, v->valuedouble);
                    }
                }
            }
            break;
        }
    }
    changed();
}

UIGraphPreferences::UIGraphPreferences(const CRect& rect, CControlListener* listener, int32_t tag,
                                       const stbtt_fontinfo* font, PlugBase* effect, std::string categoryName)
    : UIPreferences(rect, listener, tag, font, effect), categoryName(std::move(categoryName))
{}

UIGraphPreferences::~UIGraphPreferences() = default;

void UIGraphPreferences::setMenuFlag(bool above) { menusAbove = above; }

void UIGraphPreferences::layOutRows()
{
    rows.clear();
    cJSON* category = nullptr;
    cJSON_ArrayForEach(category, getSettings())
        if (category->string && strcasecmp(category->string, categoryName.c_str()) == 0) break;
    CCoord x = 0;
    cJSON* item = nullptr;
    cJSON_ArrayForEach(item, category)
    {
        if (!cJSON_IsObject(item) || isHidden(item)) continue;
        // Name above, value below, each item 100 units right of the last.
        rows.push_back({category, item, x, 0, x, kRowHeight, x + kItemStep});
        x += kItemStep;
    }
    end = rows.empty() ? 0 : 2 * kRowHeight;
    bounceValue();
    setDirty();
}

std::string UIGraphPreferences::numberText(const cJSON* item) const
{
    const cJSON* unit = cJSON_GetObjectItem(item, "unit");
    const int decimals = item->string && std::strcmp(item->string, "Zoom") == 0 ? 1 : 0;
    char text[128];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, numberOf(item, "value", 0),
                  cJSON_IsString(unit) ? unit->valuestring : "");
    return text;
}
