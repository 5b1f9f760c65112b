/*
 * Lays out the scale-information box: grey labels, the description, the period as ratio and log
 * fields, steps, map size, map start, the reference note and frequency, and the map
 * start/reference link with its brackets. Every field is an OwnedField kept in a tag map, which
 * update, reset clicks and lastButtons use. update takes the values read from the scale, sets each
 * field's range, value and saved default, then fitRows sizes the period and reference rows to
 * their text and moves each row's " = " and second field after it. The mouse handlers catch reset
 * clicks and track whether a press is going on. The drag handlers accept exactly one scale file
 * and hand its path to the owner's drop.
 */
#include "master/editor/ScaleInfo/ScaleInfoBox.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "master/editor/ScaleInfo/MapSizeField.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/engine/RareriEditorTags.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CDragContainer.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

constexpr uint32_t kLabelGrey = 0xff808080;
constexpr uint32_t kEqualsBlue = kUnitBlue;
constexpr int kLabelWidth = 110;
constexpr int kFieldLeft = 116;
constexpr int kRowHeight = 20;
constexpr CCoord kEqualsWidth = 24;
constexpr int kDescriptionTop = 4;
constexpr int kDescriptionHeight = 60;  // three lines
constexpr int kDescriptionRight = 465;
constexpr int kPeriodTop = 68;
constexpr int kStepsTop = 88;
constexpr int kMapSizeTop = 112;
constexpr int kMapStartTop = 132;
constexpr int kRefTop = 152;
// The map size's plain drag: a dozen keys per 133 pixels.
constexpr double kMapSizeFreeStep = 36;

// A field whose typed text goes to the box's owner first.
template <class Field>
class OwnedField : public Field {
public:
    // The typed-text callback comes first; all other arguments go unchanged to the wrapped field's
    // constructor.
    template <class... Args>
    explicit OwnedField(std::function<bool(int, const std::string&)> typed, Args&&... args)
        : Field(std::forward<Args>(args)...), typed(std::move(typed))
    {}

protected:
    void applyTypedText(const std::string& text) override
    {
        // The owner's callback returns false for tags it does not take, and the field then parses
        // the text itself, as it also does when no callback is set.
        if (!typed || !typed(int(this->getTag()), text)) Field::applyTypedText(text);
    }

private:
    std::function<bool(int, const std::string&)> typed;
};

// The brackets above and below the link toggle, grey 0x424242: from the
// middle of the upper row down to the toggle, and from the toggle down to
// the middle of the lower row, each turning right towards its row's label.
class LinkBrackets : public CView {
public:
    using CView::CView;
    void draw(CDrawContext* context) override
    {
        const CCoord x = size.left + 10, right = size.right - 2, middle = (size.top + size.bottom) / 2;
        // The arms sit at the middles of the top and bottom rows. The vertical line leaves 18
        // pixels around the centre, where the toggle is.
        const CCoord upper = size.top + kRowHeight / 2, lower = size.bottom - kRowHeight / 2;
        context->setFrameColor(CColor{0x42, 0x42, 0x42, 255});
        context->setLineWidth(1);
        context->drawLine(CPoint(right, upper), CPoint(x, upper));
        context->drawLine(CPoint(x, upper), CPoint(x, middle - 9));
        context->drawLine(CPoint(x, middle + 9), CPoint(x, lower));
        context->drawLine(CPoint(x, lower), CPoint(right, lower));
        setDirty(false);
    }
};

float textWidth(const stbtt_fontinfo* font, const std::string& text)
{
    float width = 0;
    int height = 0;
    if (font) measureTTString(font, text.c_str(), &width, &height, float(largeFontSize));
    // Two pixels of margin after rounding up; with no font the width is just 2.
    return std::ceil(width) + 2;
}

}  // namespace

ScaleInfoBox::ScaleInfoBox(const CRect& rect, CFrame* frame, CControlListener* listener, VGEditor* editor,
                           const stbtt_fontinfo* font, Owner owner)
    : CGViewContainer(rect, frame), listener(listener), editor(editor), font(font), owner(std::move(owner))
{
    setTransparency(true);
    // The name is the scale list's to show and edit.
    addLabel(kDescriptionTop, "DESCRIPTION  :");
    // Three lines at the medium size.
    auto* description = new OwnedField<CMultiLineNameTTText>(
        this->owner.typed, CRect(kFieldLeft, kDescriptionTop, kDescriptionRight, kDescriptionTop + kDescriptionHeight), listener, kScaleInfo, editor,
        font, kLeftText, mediumFontSize, 3);
    fields[kScaleInfo] = description;
    addView(description);

    addLabel(kPeriodTop, "PERIOD  :");
    // The period field starts as wide as "2/1"; fitRow sizes it to its text later.
    const CCoord ratioWidth = textWidth(font, "2/1");
    addField(kScaleInfoPeriod, CRect(kFieldLeft, kPeriodTop, kFieldLeft + ratioWidth, kPeriodTop + kRowHeight), 0.05,
             0.0005, kLeftText);
    // Placed at x 0 for now: fitRow moves it to the first field's end, and the log field after it.
    periodEquals = new CStaticTextLabel(CRect(0, kPeriodTop, kEqualsWidth, kPeriodTop + kRowHeight), " = ", font,
                                        kCenterText, mediumFontSize, 0, 0, kEqualsBlue);
    addView(periodEquals);
    addField(kScaleInfoPeriodLog, CRect(0, kPeriodTop, 150, kPeriodTop + kRowHeight), 0.05, 0.0005, kLeftText);

    addLabel(kStepsTop, "STEPS  :");
    // Grey while a creator builds the scale.
    addField(kSteps, CRect(kFieldLeft, kStepsTop, 214, kStepsTop + kRowHeight), 1, 0.1, kLeftText)
        ->setDisabledColour(kLabelGrey);
    addLabel(kMapSizeTop, "MAP SIZE  :");
    // A plain drag or notch moves through the snapped sizes, a fine drag or
    // notch one size at a time.
    auto* mapSize = addField<MapSizeField>(kMapSize, CRect(kFieldLeft, kMapSizeTop, 214, kMapSizeTop + kRowHeight),
                                             kMapSizeFreeStep, 0.1, kLeftText);
    // A plain drag is reported under kMapSizeSnap, not the field's own tag.
    mapSize->setFreeDrag(kMapSizeSnap, 2);
    addLabel(kMapStartTop, "MAP START  :");
    addField<CNoteTTText>(kMapStartKey, CRect(kFieldLeft, kMapStartTop, kFieldLeft + 50, kMapStartTop + kRowHeight), 1,
                          0.1, kLeftText);
    addLabel(kRefTop, "REF NOTE  :");
    const CCoord keyWidth = textWidth(font, "A3");
    addField<CNoteTTText>(kRefKey, CRect(kFieldLeft, kRefTop, kFieldLeft + keyWidth, kRefTop + kRowHeight), 1, 0.1,
                          kLeftText);
    refEquals = new CStaticTextLabel(CRect(0, kRefTop, kEqualsWidth, kRefTop + kRowHeight), " = ", font, kCenterText,
                                     mediumFontSize, 0, 0, kEqualsBlue);
    addView(refEquals);
    addField(kRefFreq, CRect(0, kRefTop, 140, kRefTop + kRowHeight), 0.1, 0.001, kLeftText);

    // The link between map start and reference note, between their rows,
    // framed by two brackets that join it to the two rows' labels (alone it
    // read as a stray mark at the box's edge).
    auto* brackets = new LinkBrackets(CRect(9, kMapStartTop, 30, kRefTop + kRowHeight));
    // The brackets take no clicks, so presses in their area reach the toggle laid over them.
    brackets->setMouseEnabled(false);
    addView(brackets);
    // The toggle spans the gap between the map start and reference rows.
    link = new nLinkIconButton(CRect(9, kMapStartTop + 8, 29, kRefTop + 12), listener, kLinkTonicKey, font, kFieldBlue,
                               0xff424242);
    addView(link);
    // Rows are fitted once here, so they are placed before the first update.
    fitRows();
}

void ScaleInfoBox::addLabel(int top, const char* text)
{
    addView(new CStaticTextLabel(CRect(0, top, kLabelWidth, top + kRowHeight), text, font, kRightText,
                                 mediumFontSize, 0, 0, kLabelGrey));
}

template <class Field>
Field* ScaleInfoBox::addField(int tag, const CRect& rect, double coarse, double fine, int alignment)
{
    // All fields share the listener, editor, font and colours; only coarse, fine and alignment
    // differ.
    auto* field = new OwnedField<Field>(owner.typed, rect, listener, tag, editor, font, coarse, fine, 0.0f, alignment,
                                        mediumFontSize, kFieldBlue, false, kUnitBlue, 0, true);
    // update indexes this map with operator[], so every tag it uses must be added here.
    fields[tag] = field;
    addView(field);
    return field;
}

CTTText* ScaleInfoBox::field(int tag) const
{
    const auto found = fields.find(tag);
    return found == fields.end() ? nullptr : found->second;
}

int32_t ScaleInfoBox::lastButtons(int tag) const
{
    const CTTText* f = field(tag);
    // Tags without a field, such as the link toggle's, fall back to the buttons of the box's last
    // press.
    return f ? f->getLastButtons() : lastPress;
}

void ScaleInfoBox::fitRow(CTTText* first, CStaticTextLabel* equals, CTTText* second)
{
    // A field being typed into keeps its size.
    if (first->isTextEntryOpen() || second->isTextEntryOpen()) return;
    CRect r = first->getViewSize();
    const CCoord width = textWidth(font, first->getText());
    // A wider text grows the field at once. A narrower one shrinks it only when no press is going
    // on, so a field does not move under a drag.
    if (std::fabs(width - r.width()) > 0.001 && (width > r.width() || !mouseActive)) {
        r.right = r.left + width;
        first->setViewSize(r);
        first->setMouseableArea(r);
    }
    // The " = " and the second field follow the first field's end; only a
    // move repaints them (a repaint each drawing would draw for ever).
    CRect e = equals->getViewSize();
    e.offset(r.right - e.left, 0);
    if (!(e == equals->getViewSize())) equals->setViewSize(e);
    CRect s = second->getViewSize();
    s.offset(e.right - s.left, 0);
    if (!(s == second->getViewSize())) {
        second->setViewSize(s);
        second->setMouseableArea(s);
    }
}

namespace {

// A stepped field over count plain values from minimum on; dragFactor
// slows a drag over many values.
void setRange(CTTText* field, float minimum, int count, float dragFactor = 1.0f)
{
    field->setMin(minimum);
    // Example: minimum 1 and count 128 give 1..128. A count of 0 gives max equal to min and a
    // single snap step.
    field->setMax(minimum + float(std::max(count - 1, 0)));
    field->setSnap(1.0f, std::max(count - 1, 1), dragFactor);
}

void show(CTTText* field, float value, float saved)
{
    field->setDefaultValue(saved);
    field->setValue(value);
    field->invalid();
}

}  // namespace

void ScaleInfoBox::setTagValue(int tag, float value)
{
    for (CView* child : getChildren())
        if (auto* control = dynamic_cast<CControl*>(child); control && control->getTag() == tag) {
            control->setValue(value);
            control->invalid();
        }
    // The log field shows the same value as the ratio field, so it follows along. The recursion
    // stops because the log tag is not the period tag.
    if (tag == kScaleInfoPeriod) setTagValue(kScaleInfoPeriodLog, value);
}

void ScaleInfoBox::update(const InfoValues& v)
{
    // The description fetches its text again when its value is set.
    fields[kScaleInfo]->setValue(1.0f);
    // 2048 step counts: a drag moves by one about every two pixels.
    setRange(fields[kSteps], 1, 2048, 0.1f);
    show(fields[kSteps], float(v.steps), float(v.savedSteps));
    // The step count is greyed while a creator builds the scale.
    fields[kSteps]->setDisabled(v.fromCreator);
    setRange(fields[kMapSize], 1, 128);
    show(fields[kMapSize], float(v.mapSize), float(v.savedMapSize));
    // A free drag or wheel moves on from the scale's map size.
    static_cast<nSnappedTTText*>(fields[kMapSize])->syncUnsnappedValue();
    // The map size is greyed while a creator keeps an automatic mapping.
    fields[kMapSize]->setDisabled(v.creatorAutoMapped);
    for (int tag : {int(kScaleInfoPeriod), int(kScaleInfoPeriodLog)}) {
        fields[tag]->setDragSteps(v.coarseStep, v.fineStep);
        show(fields[tag], v.period, v.savedPeriod);
    }
    show(fields[kRefFreq], v.refFreq, v.savedRefFreq);
    link->setValue(v.linked ? 1.0f : 0.0f);
    link->invalid();
    // The reference field's values are indices into refChoices, not key numbers. A key that is not
    // a choice gives index -1.
    setRange(fields[kRefKey], 0, int(v.refChoices.size()));
    show(fields[kRefKey], float(v.refIndex), float(v.savedRefIndex));
    // Map start is a key number from 0 to 127.
    setRange(fields[kMapStartKey], 0, 128);
    show(fields[kMapStartKey], float(v.mapStart), float(v.savedMapStart));
    fitRows();
    setDirty(true);
}

void ScaleInfoBox::fitRows()
{
    fitRow(fields[kScaleInfoPeriod], periodEquals, fields[kScaleInfoPeriodLog]);
    fitRow(fields[kRefKey], refEquals, fields[kRefFreq]);
}

void ScaleInfoBox::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Fitted again on each draw, since a drag changes the texts without an update.
    fitRows();
    CGViewContainer::drawRect(context, updateRect);
}

CMouseEventResult ScaleInfoBox::onMouseDown(CPoint& where, int32_t buttons)
{
    // Kept for lastButtons, which answers for the link toggle.
    lastPress = buttons;
    mouseActive = true;
    // The reset modifier on a field brings back the saved definition's value;
    // a greyed field (a creator's step count or map) takes no reset either.
    const bool reset = (buttons & kLButton) && !(buttons & kShift) && (buttons & resetModifier);
    if (reset && owner.reset) {
        // Field rectangles are in box coordinates, so the box's origin is taken off the press
        // point.
        const CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
        for (const auto& [tag, f] : fields)
            if (!f->isDisabled() && f->getViewSize().pointInside(local)) {
                owner.reset(tag);
                mouseActive = false;
                // The reset consumes the press, and no child sees it.
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
    }
    const CMouseEventResult result = CGViewContainer::onMouseDown(where, buttons);
    // A press counts as active only when a child wants move and up events for a plain press;
    // right-button and Apple presses do not count.
    if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents || result == kMouseEventNotHandled ||
        (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple)))
        mouseActive = false;
    return result;
}

CMouseEventResult ScaleInfoBox::onMouseUp(CPoint& where, int32_t buttons)
{
    mouseActive = false;
    return CGViewContainer::onMouseUp(where, buttons);
}

void ScaleInfoBox::forgetPress()
{
    mouseActive = false;
    CGViewContainer::forgetPress();
}

std::string oneScaleFile(CDragContainer* drag)
{
    if (!drag) return {};
    std::string found;
    int count = 0;
    int32_t size = 0, kind = 0;
    for (void* item = drag->first(size, kind); kind != CDragContainer::kError; item = drag->next(size, kind)) {
        if (kind != CDragContainer::kFile || !item || size <= 0) continue;
        // The item's bytes are cut at the first NUL.
        std::string path(static_cast<const char*>(item), size_t(size));
        path.erase(std::find(path.begin(), path.end(), '\0'), path.end());
        if (isScaleFilePath(path)) {
            found = path;
            ++count;
        }
    }
    // Other files are skipped. A drag holding no scale file, or two or more, gives an empty
    // string, and the box refuses it.
    return count == 1 ? found : std::string();
}

void ScaleInfoBox::highlight(bool on)
{
    // The highlight goes out as a kGUIScaleInfoHighlight change through the listener; with no
    // listener nothing happens.
    CTagUpdate update(CRect(), listener, kGUIScaleInfoHighlight);
    update.setValue(on ? 1.0f : 0.0f);
    if (listener) listener->valueChanged(&update);
}

int32_t ScaleInfoBox::onDragEnter(CDragContainer* drag, const CPoint&)
{
    dragged = oneScaleFile(drag);
    // 0 refuses the drag; the move handler answers as this does for as long as a file is held.
    if (dragged.empty()) return 0;
    highlight(true);
    return 2;
}

int32_t ScaleInfoBox::onDragMove(CDragContainer*, const CPoint&) { return dragged.empty() ? 0 : 2; }

void ScaleInfoBox::onDragLeave(CDragContainer*, const CPoint&)
{
    dragged.clear();
    highlight(false);
}

bool ScaleInfoBox::onDrop(CDragContainer*, const CPoint&)
{
    if (dragged.empty()) return false;
    // The path is copied before dragged is cleared and the highlight is taken off, and only then
    // does the owner load it.
    const std::string path = dragged;
    dragged.clear();
    highlight(false);
    if (owner.drop) owner.drop(path);
    return true;
}

}  // namespace rareri
