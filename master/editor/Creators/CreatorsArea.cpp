// The scale creators' controls.
#include "master/editor/Creators/CreatorsArea.h"

#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/COptionMenu.h"
#include "master/creators/ScaleCreator.h"
#include "master/creators/ScaleCreators.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/EngineHold.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Creators/CreatorPage.h"
#include "master/engine/RareriEditorTags.h"
#include "master/editor/Creators/ScaleCreatorTable.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>
#include <utility>

namespace rareri {

namespace {

// Collects the option texts a creator offers for a parameter.
class OptionList : public ParameterMenu {
public:
    // fillParameterMenu reports the creator's options through these two overrides, and the texts
    // land in options in the order they are added.
    void removeAllEntries() override { options.clear(); }
    void addEntry(const std::string& title) override { options.push_back(title); }
    std::vector<std::string> options;
};

}  // namespace

CreatorsArea::CreatorsArea(PlugEd& editor) : EditorArea(editor) {}

void CreatorsArea::registerWidgets(WidgetRegistry&)
{
    // The section itself is the editor's layout name; its pages are filled here.
    editor.views.fillCreatorPage = [this](nPage& page, int c) {
        const CreatorPageContext context{creators(), editor.getFrame(), &editor, &editor,
                                         [this] { return editor.fineAdjust; }};
        if (grids.size() <= size_t(c)) grids.resize(size_t(c) + 1, nullptr);
        grids[size_t(c)] = fillCreatorPage(page, c, context);
    };
}

void CreatorsArea::viewsOpened()
{
    // Controls are rebuilt from every creator page. Setting shownCreator to -1 and shownScale to 0
    // makes the idle call below treat everything as changed, so every control is given its value.
    controls.clear();
    for (nPage* page : editor.views.creatorPages)
        for (auto& [tag, list] : creatorControlsIn(page)) controls[tag] = list;
    shownCreator = -1;
    shownScale = 0;
    shownFineAdjust = editor.fineAdjust;
    shownCreatorMode = false;
    idle();
}

void CreatorsArea::viewsClosing()
{
    // The pointers into the closing views are dropped, and the reset shown state makes the next
    // opening show every value again.
    controls.clear();
    grids.clear();
    shownCreator = -1;
    shownScale = 0;
}

void CreatorsArea::recordApplied(const EDLEntry& entry)
{
    // These flags are only consumed by idle: a state notice marks a state read, a scale record on
    // scale 0 with an update marks a chosen active scale, and a list load into the active index
    // marks a loaded one.
    if (entry.kind == kEDLEditorStateNotice) stateRead = true;
    if (entry.kind == kEDLScale) {
        const auto& e = static_cast<const ScaleEDLEntry&>(entry);
        if (e.whichScale == 0 && e.update) activeScaleChosen = true;
    }
    if (entry.kind != kEDLScaleList) return;
    const auto& e = static_cast<const ScaleListEDLEntry&>(entry);
    if (e.action == ScaleListEDLEntry::kLoad && e.scale == plug().activeIndex.load()) activeScaleLoaded = true;
}

void CreatorsArea::laidOut()
{
    // Every display other than ratios shows the grids' ratio cells in the converter's unit, whose
    // upper-case name titles the heading.
    const bool inUnits = editor.valueDisplay != kValuesAsRatios;
    const std::string unit = plug().getLIMConvert().unitNameUpper;
    for (ScaleCreatorTable* grid : grids)
        if (grid) grid->showRatiosInUnits(inUnits, unit);
}

void CreatorsArea::refreshViews(Views stale)
{
    // Every control reads its value again (an undone edit or a load may
    // have moved any of them) at the idle step.
    if (stale.has(View::creatorPanel)) valuesStale = true;
}

// Each flag is taken once with exchange. Under the active scale's lock it reads the creator, the
// scale identity and creator mode (a cache present) and computes the control value of each changed
// parameter. The controls are moved only after the lock is released.
void CreatorsArea::idle()
{
    if (editor.views.creatorPages.empty()) return;
    ScaleCreators& all = creators();
    std::vector<std::pair<int, float>> changed;
    int creator = 0;
    uint64_t scale = 0;
    bool creatorMode = false;
    const bool recordsApplied = std::exchange(valuesStale, false);
    const bool loaded = std::exchange(activeScaleLoaded, false);
    const bool chosen = std::exchange(activeScaleChosen, false);
    const bool fromState = std::exchange(stateRead, false);
    bool everything = false;
    {
        ScaleHandle& active = plug().activeScale();
        std::lock_guard<Scale> lock(*active);
        creator = active->creatorIndex;
        scale = active->identity;
        creatorMode = active->scaleCache != nullptr;
        // everything is true on another creator or scale, a load, or applied records; then every
        // parameter's value is sent.
        everything = creator != shownCreator || scale != shownScale || loaded || recordsApplied;
        for (int p = 0; p < all.parameterCount(creator); ++p) {
            const int row = all.parameterGroupRow(creator, p), column = all.parameterGroupIndex(creator, p);
            const CreatorParamSpec* spec = all.spec(row, column);
            // takeParameterChanged runs first on every pass, so a parameter's changed flag is
            // cleared even when everything is sent anyway.
            if (!all.takeParameterChanged(creator, p) && !everything) continue;
            if (spec) changed.push_back({kCreatorValueTags + 1000 * creator + p,
                                         creatorControlValue(*spec, active->creatorParameterCell(row, column))});
        }
    }
    // Another active scale made by a creator, another creator on it, or an
    // active scale chosen again: the creator's settings show first (a state
    // read shows the display it kept).
    const bool another = creator != shownCreator || scale != shownScale || loaded;
    // The creator's settings (display 0) are put in front only after applied records in creator
    // mode, when the scale or creator changed or the scale was chosen again, and not after a state
    // read, which keeps its own display.
    if (recordsApplied && creatorMode && (another || chosen) && !fromState && editor.uiCreatorDisplay != 0)
        setCreatorDisplay(0);
    // The page's value selects which creator's page shows.
    if (creator != shownCreator)
        for (nPage* page : editor.views.creatorPages) page->setValue(float(creator));
    // Entering or leaving creator mode shows the creator's box, or the
    // tuning table again, with the scale parameters in front.
    if (creatorMode != shownCreatorMode) {
        shownCreatorMode = creatorMode;
        setCreatorDisplay(0);
        editor.relayout();
    }
    shownCreator = creator;
    shownScale = scale;
    // Applied outside the scale lock; each tag reaches its controls and its grid column.
    for (const auto& [tag, value] : changed) showValue(tag, value);
    // The mode pattern's field shows the pattern of the scale now shown.
    if (everything)
        for (int i = editor.findNextIndexWithTag(kScaleCreatorMode, -1); i >= 0;
             i = editor.findNextIndexWithTag(kScaleCreatorMode, i)) {
            editor.getControl(i)->setValue(0.0f);
            editor.getControl(i)->invalid();
        }
    // Enabled states are brought in line after a change of scale, creator or load, or when any
    // value moved.
    if (another || !changed.empty()) followEnabledStates(creator);
    // The ratio cells of the grids follow a change of fine adjust, with the same steps as the row
    // fields get from tuningDragSteps.
    if (shownFineAdjust != editor.fineAdjust) {
        shownFineAdjust = editor.fineAdjust;
        const auto [coarse, fine] = tuningDragSteps(shownFineAdjust);
        for (ScaleCreatorTable* grid : grids)
            if (grid) grid->setAdjustSteps(coarse, fine);
    }
}

// Each control is looked up by its tag, as creator and parameter. The creator is asked whether the
// parameter applies, passing true when it is not the creator of the scale. A control's disabled
// state is changed and redrawn only when it differs, so an unchanged state costs no redraw.
void CreatorsArea::followEnabledStates(int scaleCreator)
{
    ScaleCreators& all = creators();
    for (const auto& [tag, list] : controls) {
        const auto named = creatorParameterOf(all, tag, kCreatorValueTags);
        ScaleCreator* c = named ? all.creator(named->creator) : nullptr;
        if (!c) continue;
        // A creator tells which of its parameters apply, given whether it
        // is the one that made the scale; only a parameter that follows that
        // state is drawn disabled, the others show their own text ("-").
        const bool enabled = c->isParameterEnabled(named->parameter, named->creator != scaleCreator) ||
                             !c->parameterEntry(named->parameter).followsEnabled;
        for (CControl* control : list)
            if (auto* switchable = dynamic_cast<nCanDisable*>(control); switchable && switchable->isDisabled() == enabled) {
                switchable->setDisabled(!enabled);
                control->invalid();
            }
    }
    // The grids' cells too: the scale's own creator, asked first here when
    // it has no other controls, brings its states in line with the scale.
    for (size_t c = 0; c < grids.size(); ++c) {
        ScaleCreator* creator = all.creator(int(c));
        if (!grids[c] || !creator) continue;
        const bool notSelected = int(c) != scaleCreator;
        // The lambda captures the creator pointer and a flag, and followEnabled calls it once for
        // each parameter of that creator.
        grids[c]->followEnabled([creator, notSelected](int p) {
            return creator->isParameterEnabled(p, notSelected) || !creator->parameterEntry(p).followsEnabled;
        });
    }
}

void CreatorsArea::showValue(int tag, float value)
{
    if (const auto found = controls.find(tag); found != controls.end())
        for (CControl* control : found->second) {
            control->setValue(value);
            control->invalid();
        }
    // The creator comes from the tag: 102005 gives (102005 - 100000) / 1000 = 2, and a tag below
    // the base gives a negative c, which finds no grid.
    const int c = (tag - kCreatorValueTags) / 1000;
    ScaleCreatorTable* grid = c >= 0 && size_t(c) < grids.size() ? grids[size_t(c)] : nullptr;
    if (!grid) return;
    // The cell of row r carries its column's tag + r: every row is asked.
    for (int r = 0; r < grid->getRowCount(); ++r) grid->setCellValue(r, tag, value);
    // Every row was given the value, so the whole grid is redrawn once.
    grid->invalid();
}

Plug& CreatorsArea::plug() { return *static_cast<Plug*>(editor.getEffect()); }

ScaleCreators& CreatorsArea::creators() { return plug().scaleCreators(); }

bool CreatorsArea::controlChanged(int tag, float value)
{
    // Rounds the control value for the integer uses: a wheel's -1.0 becomes -1, a menu item 3.0
    // becomes 3.
    const int whole = int(std::lround(value));
    // The bases are tested from the highest down, since an option tag of 2000000 or more would
    // also pass the lower tests. Every creator tag answers true even when it names no parameter,
    // so it never reaches the switch.
    if (tag >= kCreatorOptionTags) {
        if (const auto named = creatorParameterOf(creators(), tag, kCreatorOptionTags))
            stepOption(named->creator, named->parameter, whole);
        return true;
    }
    if (tag >= kCreatorMenuTags) {
        if (const auto named = creatorParameterOf(creators(), tag, kCreatorMenuTags))
            buildOptionMenu(named->creator, named->parameter);
        return true;
    }
    if (tag >= kCreatorValueTags) {
        if (const auto values = creatorRecordValues(creators(), tag, value))
            postParameter(tag, values->first, values->second);
        return true;
    }
    switch (tag) {
        case kScaleCreatorParamMenu: pickOption(whole); return true;
        case kGUICreatorDisplayMenu: showDisplayMenu(); return true;
        case kCreatorDisplayMenu: setCreatorDisplay(whole); return true;
        default: return false;
    }
}

void CreatorsArea::postParameter(int tag, double first, double second)
{
    // The record is addressed to the active scale's index and carries the value tag as it stands;
    // the engine reads the two values from it.
    auto entry = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange,
                                                        plug().activeIndex.load(), tag);
    entry->paramVal1 = first;
    entry->paramVal2 = second;
    plug().postEntry(std::move(entry));
}

void CreatorsArea::buildOptionMenu(int c, int p)
{
    OptionList list;
    creators().fillParameterMenu(c, p, &list);
    // The tag and options are kept so that pickOption can turn the item the menu returns back into
    // an option and its parameter.
    creatorMenuTag = kCreatorValueTags + 1000 * c + p;
    creatorMenuOptions = list.options;
    const int index = editor.findNextIndexWithTag(kScaleCreatorParamMenu, -1);
    // The shared parameter menu is found by its tag; without it nothing pops up, though the tag
    // and options are already kept.
    auto* menu = index >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(index)) : nullptr;
    if (!menu) return;
    menu->removeAllEntry();
    for (const std::string& option : creatorMenuOptions) menu->addEntry(option.c_str());
    // Beside the control that asked for it, where the pointer is.
    editor.popUpMenuAtPointer(menu);
}

void CreatorsArea::stepOption(int c, int p, int value)
{
    ControlArea* control = controlAreaOf(editor);
    if (!control) return;
    std::optional<int> next;
    {
        // The engine is held and the gesture scale locked only while the current value is read;
        // changeOption runs after both are released.
        EngineHold hold = control->gestures().hold();
        OptionList list;
        creators().fillParameterMenu(c, p, &list);
        ScaleHandle& scale = plug().scaleAt(control->gestures().gestureScale());
        std::lock_guard<Scale> lock(*scale);
        // The current integer is read from the scale the gesture applies to, not necessarily the
        // active one.
        const int32_t current =
            scale->creatorParameterCell(creators().parameterGroupRow(c, p), creators().parameterGroupIndex(c, p))
                .intValue;
        // The menu lists sizes without a sign; MOS STEPS is stored negative
        // while the period is below 1, and set from the size the menu gives.
        next = steppedCreatorOption(list.options, int(std::min<int64_t>(std::llabs(int64_t(current)), INT32_MAX)), value);
    }
    // Nothing changes at either end of the list or when the current value is not one of the
    // options.
    if (next) changeOption(kCreatorValueTags + 1000 * c + p, *next);
}

void CreatorsArea::changeOption(int tag, int value)
{
    ControlArea* control = controlAreaOf(editor);
    if (!control) return;
    const std::vector<int>& open = control->gestures().openGestures();
    // A wheel step or menu pick with no open gesture on this tag is wrapped in its own begin and
    // end edit.
    const bool alone = std::find(open.begin(), open.end(), tag) == open.end();
    if (alone) editor.beginEdit(tag);
    {
        // Heard at once on the gesture's scale.
        EngineHold hold = control->gestures().hold();
        control->changeCreatorParameter(tag, value, 0.0, hold);
    }
    if (alone) editor.endEdit(tag);
}

void CreatorsArea::pickOption(int item)
{
    const auto named = creatorParameterOf(creators(), creatorMenuTag, kCreatorValueTags);
    // The item must index a non-empty option of the menu built last, for a tag that still names a
    // creator parameter.
    if (!named || item < 0 || item >= int(creatorMenuOptions.size()) || creatorMenuOptions[size_t(item)].empty())
        return;
    const int row = creators().parameterGroupRow(named->creator, named->parameter);
    const CreatorParamSpec* spec = creators().spec(row, creators().parameterGroupIndex(named->creator, named->parameter));
    // Only a dynamic-menu parameter takes its value from the option text.
    if (!spec || spec->displayKind != kCreatorDisplayDynamicMenu) return;
    // The option text is parsed as an integer: "7" gives 7, and text that does not start with a
    // number gives 0.
    changeOption(creatorMenuTag, std::atoi(creatorMenuOptions[size_t(item)].c_str()));
}

void CreatorsArea::showDisplayMenu()
{
    const int index = editor.findNextIndexWithTag(kCreatorDisplayMenu, -1);
    auto* menu = index >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(index)) : nullptr;
    if (!menu) return;
    // The entry whose index equals the current display is checked, the rest unchecked.
    for (int i = 0; i < menu->getNbEntries(); ++i) menu->checkEntry(i, i == editor.uiCreatorDisplay);
    editor.popUpMenuAtPointer(menu);
}

void CreatorsArea::setCreatorDisplay(int display)
{
    // Only displays 0 and 1 exist. Asking for the display already shown does nothing, so there is
    // no automation or relayout.
    if (display == editor.uiCreatorDisplay || display < 0 || display > 1) return;
    editor.uiCreatorDisplay = display;
    // The value is stored both on the editor and in creatorDisplay, then reported to the host as
    // an automated parameter before the editor lays out again.
    editor.creatorDisplay.store(display);
    plug().setParameterAutomated(kCreatorDisplayMenu, float(display));
    editor.relayout();
}

}  // namespace rareri
