// Context clicks on the controls that hold a ratio: the snap menu ("Snap to
// ratio" and "Best approximations") for the period, the selected macro's
// ratio settings and the scale creators' ratio parameters, and its choices.
#include "master/editor/Control/ControlArea.h"

#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/SetupSnapLimits.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/model/Macro.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {

constexpr int kSnapMenuTag = 525;
constexpr int kMacrosPerList = 146;

}  // namespace

std::optional<SnapTarget> ControlArea::snapTarget(int tag, bool& consumed)
{
    consumed = false;
    const int scaleIndex = editGestures.gestureScale();
    ScaleHandle& scale = plug.scaleAt(scaleIndex);
    SnapTarget target;
    target.tag = tag;
    target.scale = scaleIndex;
    std::lock_guard<Scale> lock(*scale);
    const Ratio period = scale->definition.period;
    if (isWholeRatio(period)) target.period = makeClampedRatio(period.num, period.den);
    if (tag == kScaleInfoPeriod) {
        target.kind = SnapTarget::Kind::period;
        target.ratio = makeClampedRatio(period.num, period.den);
        target.period = {-1.0, 1.0};
        return target;
    }
    if (controlRoute(tag) == ControlRoute::creatorValue) {
        // A creator parameter offers nothing else: the click ends here.
        consumed = true;
        ScaleCreators& creators = plug.scaleCreators();
        const auto cp = creatorParameterOf(tag, creators);
        if (!cp) return std::nullopt;
        const CreatorParamSpec& spec = creatorSpec(creators, *cp);
        // Only a ratio the creator shows as a ratio: always, or as the
        // value display shows values while that shows ratios.
        const int display = creatorRatioDisplay(creators, *cp);
        const bool asRatio = display == kCreatorRatioPlain ||
                             (display == kCreatorRatioTableCell && editor.valueDisplay == kValuesAsRatios);
        if (spec.valueType != kCreatorValueRatio || !asRatio) return std::nullopt;
        target.kind = SnapTarget::Kind::creatorParameter;
        target.ratio = scale->creatorParameterCell(creators.parameterGroupRow(cp->creator, cp->parameter),
                                                   creators.parameterGroupIndex(cp->creator, cp->parameter))
                           .ratio;
        return target;
    }
    const int macro = editor.selectedMacro;
    if (isMacroRatioParam(tag, true) && editor.valueDisplay == kValuesAsRatios && macro >= 0) {
        // Under the list's lock: the hold may have found the worker busy.
        Macros& list = macro < kMacrosPerList ? plug.macros : scale->macros;
        std::lock_guard<std::mutex> listLock(list.mutex);
        const Ratio* ratio = plug.macroRatioParam(macro, static_cast<uint64_t>(tag), scaleIndex);
        if (!ratio) return std::nullopt;
        target.kind = SnapTarget::Kind::macroSetting;
        target.ratio = *ratio;
        target.scale = macro < kMacrosPerList ? -1 : scaleIndex;
        target.macro = macro % kMacrosPerList;
        return target;
    }
    return std::nullopt;
}

bool ControlArea::contextClicked(int tag, int32_t buttons)
{
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    COptionMenu* menu = editor.popupMenu(kSnapMenuTag);
    if (!contextClick || !menu) return false;
    EngineHold hold = editGestures.hold();
    bool consumed = false;
    const std::optional<SnapTarget> target = snapTarget(tag, consumed);
    if (!target) return consumed;
    contextTag = tag;
    while (menu->getNbEntries() > 1) menu->removeEntry(menu->getNbEntries() - 1);
    const std::vector<std::string> titles = approximationTitles(*target, setupSnapSettings(plug));
    if (!titles.empty()) {
        // Under the menu's own tag, so that a choice in it comes back here.
        auto* best = new COptionMenu(CRect(0, 0, 0, 0), nullptr, kSnapMenuTag);
        for (const std::string& title : titles) best->addEntry(title.c_str());
        menu->addEntry(best, "Best approximations");
        best->forget();
    }
    hold.release();
    editor.popUpMenuAtPointer(menu);
    return true;
}

void ControlArea::snapMenuChosen()
{
    COptionMenu* menu = editor.popupMenu(kSnapMenuTag);
    int index = -1;
    COptionMenu* chosen = menu ? menu->getLastItemMenu(index) : nullptr;
    if (!chosen || contextTag < 0) return;
    bool consumed = false;
    std::optional<SnapTarget> target;
    SnapLimits limits;
    {
        // The target is read while the engine is held; the snap (up to
        // seconds) runs on copies.
        EngineHold hold = editGestures.hold();
        target = snapTarget(contextTag, consumed);
        limits = setupSnapSettings(plug);
    }
    if (!target) return;
    std::optional<Ratio> ratio;
    if (chosen != menu) {  // one of the best approximations
        const COptionMenu::Entry* entry = chosen->getEntry(index);
        if (!entry || entry->title.empty()) return;
        const Ratio typed = parseRatioText(entry->title.c_str());
        ratio = makeClampedRatio(typed.num, typed.den);
    } else {
        std::string failure;
        ratio = snappedRatio(*target, limits, &failure);
        if (!failure.empty()) Alerts::post("Orvix Rareri", failure.c_str());
    }
    if (!ratio) return;
    for (EDLEntryPtr& record : snapRecords(*target, *ratio)) plug.postEntry(std::move(record));
}

}  // namespace rareri
