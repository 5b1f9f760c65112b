// The scale creators' pages.
#include "master/editor/Creators/CreatorPage.h"

#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Platform/kit/CControl.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Creators/ScaleCreatorTable.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningControlText.h"

#include <cmath>

namespace rareri {

namespace {

// Looked up by name at each call; every row and grid built in this file draws with this one font.
const stbtt_fontinfo* font() { return getTTFont("Montserrat-Bold"); }

constexpr uint32_t kGreyText = textColour(128, 128, 128);
// The heading band of the grid's container (red 22, green 46, blue 64).
constexpr uint32_t kHeadingBand = 0xff402e16;

// Gives a ratio field the drag steps of the current fine-adjust state and shows the spec's default
// ratio as a slider value, so a default of 1/1 both resets and starts the field at 0.5. A null
// field, from a failed cast, is skipped.
void setupTuningField(CTTText* field, const CreatorParamSpec& spec, bool alternate, bool fineAdjust)
{
    if (!field) return;
    const auto [coarse, fine] = tuningDragSteps(fineAdjust);
    field->setDragSteps(coarse, fine);
    const float v = creatorRatioSliderValue(spec.defaultValue.ratio);
    field->setDefaultValue(v);
    field->setValue(v);
    field->setAlternateDisplay(alternate);
    field->setDisabledColour(kGreyText);
}

// Builds the labelled control for parameter i of creator c with tag 100000 + 1000 c + i; creator
// 2, parameter 5 gives 102005. Sets pairTaken when the row also carries the next parameter, so the
// caller skips that one. Answers null for a value type or integer display kind it does not build.
CView* parameterRow(const CRect& rect, int c, int i, const CreatorParamEntry& entry, const CreatorParamSpec& spec,
                    const CreatorPageContext& context, bool& pairTaken)
{
    const int tag = kCreatorValueTags + 1000 * c + i;
    ValueRowSpec row;
    row.colonX = int(entry.labelWidth);
    row.label = entry.name.c_str();
    row.fontSize = mediumFontSize;
    // fineAdjust may be an empty function; it is only called when set.
    const bool fine = context.fineAdjust && context.fineAdjust();
    if (spec.valueType == kCreatorValueRatio) {
        // A generator row shows this ratio and the next parameter's ratio side by side, the second
        // field under tag + 1.
        pairTaken = entry.layoutKind == kCreatorLayoutGeneratorRow;
        row.kind = pairTaken ? nVaneTuningControlText::kDual : nVaneTuningControlText::kSingle;
        row.secondTag = pairTaken ? tag + 1 : -1;
        auto* view = new nVaneTuningControlText(rect, context.listener, tag, context.frame, context.editor, font(), row);
        if (auto* dual = dynamic_cast<nDualCTTText*>(view->getValueControl())) {
            setupTuningField(dual->getFirst(), spec, false, fine);
            setupTuningField(dual->getSecond(), spec, true, fine);
        } else {
            setupTuningField(dynamic_cast<CTTText*>(view->getValueControl()), spec,
                             entry.ratioDisplay == kCreatorRatioSizeDisplay, fine);
        }
        return view;
    }
    if (spec.valueType == kCreatorValueFloat) {
        // The row kind is 1 when the spec names a unit and 0 otherwise.
        row.kind = spec.unit.empty() ? 0 : 1;
        auto* view = new nVaneControlText(rect, context.listener, tag, context.frame, context.editor, font(), row);
        if (auto* field = dynamic_cast<CTTText*>(view->getValueControl())) {
            // The field works in normalised values, so the plain default is mapped through the
            // parameter's curve between its minimum and maximum.
            const float v = plainToNormalised(spec.curve, spec.defaultValue.floatValue, spec.minimum.floatValue,
                                              spec.maximum.floatValue);
            field->setDragSteps(spec.coarseStep, spec.fineStep);
            field->setDefaultValue(v);
            field->setValue(v);
            field->setDisabledColour(kGreyText);
        }
        return view;
    }
    if (spec.valueType != kCreatorValueInt) return nullptr;
    switch (spec.displayKind) {
        case kCreatorDisplayDynamicMenu: {
            row.kind = 6;
            // The menu tag, 1002005 for creator 2 parameter 5, reaches
            // CreatorsArea::controlChanged, which builds the option list when the menu is opened.
            row.secondTag = kCreatorMenuTags + 1000 * c + i;
            auto* view = new nVaneControlText(rect, context.listener, tag, context.frame, context.editor, font(), row);
            if (auto* menu = dynamic_cast<DynamicMenu*>(view->getValueControl())) {
                menu->setDisabled(false);
                menu->setWheelDisabled(false);
                // A wheel notch steps to the next or previous choice.
                menu->setWheelTag(kCreatorOptionTags + 1000 * c + i);
                menu->setDisabledColour(kGreyText);
                menu->setValue(float(spec.defaultValue.intValue));
            }
            return view;
        }
        case kCreatorDisplayOptionMenu: {
            row.kind = 3;
            row.text = spec.unit.c_str();
            auto* view = new nVaneControlText(rect, context.listener, tag, context.frame, context.editor, font(), row);
            if (auto* menu = dynamic_cast<CControl*>(view->getValueControl())) {
                // The option menu's range is the integer range of the spec.
                menu->setMin(float(spec.minimum.intValue));
                menu->setMax(float(spec.maximum.intValue));
                menu->setDefaultValue(float(spec.defaultValue.intValue));
                menu->setValue(float(spec.defaultValue.intValue));
            }
            return view;
        }
        case kCreatorDisplayPlain: {
            row.kind = spec.unit.empty() ? 0 : 1;
            auto* view = new nVaneControlText(rect, context.listener, tag, context.frame, context.editor, font(), row);
            if (auto* field = dynamic_cast<CTTText*>(view->getValueControl())) {
                field->setMin(float(spec.minimum.intValue));
                field->setMax(float(spec.maximum.intValue));
                field->setDefaultValue(float(spec.defaultValue.intValue));
                field->setValue(float(spec.defaultValue.intValue));
                field->setDragSteps(spec.coarseStep, spec.fineStep);
                // The snap count spans every integer of the range: minimum 1 and maximum 12 give
                // 12 positions.
                field->setSnap(1, spec.maximum.intValue - spec.minimum.intValue + 1, float(spec.dragFactor));
                field->setDisabledColour(kGreyText);
            }
            return view;
        }
        default: return nullptr;
    }
}

// The table sits 25 below the container's top, the same 25 handed to the container for its heading
// band. It goes into the container before applyLayout, which adds its columns through that
// container, and only the container is added to the page; the caller keeps the table.
ScaleCreatorTable* gridOf(CViewContainer& page, int c, const CreatorTableLayout& layout,
                          const CreatorPageContext& context)
{
    const CRect box(layout.x, layout.y, layout.x + layout.width, layout.y + layout.height);
    auto* container = new nTableContainer(box, context.frame, -1, context.listener, font(), 25, 4, kHeadingBand);
    auto* table = new ScaleCreatorTable(CRect(0, 25, box.width(), box.height()), context.frame, context.listener,
                                        context.editor, font(), context.creators, c, context.fineAdjust);
    container->addView(table);
    container->setTable(table);
    table->applyLayout(*container, layout);
    page.addView(container);
    return table;
}

// Gathers, by tag, the controls whose tags lie in [kCreatorValueTags, kCreatorMenuTags), so menu
// and option-step tags stay out. It descends into every container but not into a table.
void collectControls(CView* view, std::map<int, std::vector<CControl*>>& out)
{
    if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() >= kCreatorValueTags &&
                                                         control->getTag() < kCreatorMenuTags)
        out[control->getTag()].push_back(control);
    // A table remakes its cells as it rebuilds: they are reached through it.
    if (dynamic_cast<nTable*>(view)) return;
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren()) collectControls(child, out);
}

}  // namespace

// Null for a creator index with no creator. The grid is built first; table-cell parameters get no
// row of their own because the grid's cells carry them, and a parameter with no spec is skipped.
ScaleCreatorTable* fillCreatorPage(CViewContainer& page, int c, const CreatorPageContext& context)
{
    ScaleCreator* creator = context.creators.creator(c);
    if (!creator) return nullptr;
    ScaleCreatorTable* grid = nullptr;
    if (const CreatorTableLayout* layout = creator->tableLayout()) grid = gridOf(page, c, *layout, context);
    const int count = creator->parameterCount();
    for (int i = 0; i < count; ++i) {
        const CreatorParamEntry& entry = creator->parameterEntry(i);
        if (entry.layoutKind == kCreatorLayoutTableCell) continue;
        const CreatorParamSpec* spec = context.creators.spec(context.creators.parameterGroupRow(c, i),
                                                             context.creators.parameterGroupIndex(c, i));
        if (!spec) continue;
        const CRect rect(entry.x, entry.y, entry.x + entry.width, entry.y + entry.height);
        bool pairTaken = false;
        if (CView* row = parameterRow(rect, c, i, entry, *spec, context, pairTaken)) page.addView(row);
        // The dual row already took parameter i + 1, so the loop steps over it.
        if (pairTaken) ++i;
    }
    return grid;
}

std::map<int, std::vector<CControl*>> creatorControlsIn(CView* view)
{
    std::map<int, std::vector<CControl*>> out;
    collectControls(view, out);
    return out;
}

}  // namespace rareri
