// The graphs' menus, built each time they open: the graph type, the inner
// circle with the reference-scale chooser, the display menu and the graph
// menu with its harmonics, circle, snap and reference choices.
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/EditorPlug.h"
#include "master/editor/Graphs/GraphsArea.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/ScaleNames.h"
#include "master/editor/TuningTable/TableMenu.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/model/Primes.h"
#include "master/model/Scale.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

namespace rareri {

namespace {

// Upper-cases only the first character, so a unit name such as "cents" reads "Cents" in the menus;
// empty text passes through unchanged, and the cast to unsigned char keeps toupper defined for
// bytes above 127.
std::string capitalised(std::string text)
{
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

// A bare menu with an empty rectangle and no listener; only its tag tells its choices apart from
// the other menus' when they are routed.
COptionMenu* GraphsArea::newMenu(int tag) { return new COptionMenu(CRect(), nullptr, tag); }

// Fills the sub-menu, checks one item unless checked is negative, and hands it to the parent;
// forget then drops the reference newMenu made, so the returned pointer lives as long as the
// parent keeps the sub-menu.
COptionMenu* GraphsArea::addSubMenu(COptionMenu& parent, const char* title, int tag,
                                    std::initializer_list<const char*> items, int checked)
{
    COptionMenu* sub = newMenu(tag);
    for (const char* item : items) sub->addEntry(item);
    if (checked >= 0) sub->checkEntry(checked, true);
    parent.addEntry(sub, title);
    sub->forget();
    return sub;
}

// Item indices match uiGraphDisplay (0 line, 1 circle); buildGraphMenu tests the same value, 1, to
// offer the circle's items.
void GraphsArea::buildTypeMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("Line graph");
    menu.addEntry("Circle graph");
    menu.checkEntry(editor.uiGraphDisplay, true);
}

std::vector<std::string> GraphsArea::scaleNames() const { return scaleNamesOf(editorPlug(editor)); }

// The checked item follows the chooser's layout: reference -1 (none) is item 0, -2 (morph scale)
// item 1, and scale i is item i + 2, or i + 3 while the morph entry is present; for example scale
// 0 with a morph macro active checks item 3.
void GraphsArea::buildReferenceMenu(COptionMenu& menu)
{
    Plug& plug = editorPlug(editor);
    // Kept in the area so a later choice from this menu can be mapped back with the same layout it
    // was built with.
    referenceMenuHasMorph = plug.hasActiveType4Macro();
    const int reference = plug.referenceIndex.load();
    const int checked = reference == -1   ? 0
                        : reference == -2 ? 1
                                          : reference + (referenceMenuHasMorph ? 3 : 2);
    ChooserEntries fixed;
    fixed.none = true;
    fixed.morphScale = referenceMenuHasMorph;
    buildScaleChooserMenu(&menu, fixed, scaleNames(), checked);
}

// Items 0 to 2 match circleGraphInner, the second being the current unit's name; the reference
// chooser follows as a sub-menu tagged kRefScale after a separator.
void GraphsArea::buildInnerMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("Harmonics");
    menu.addEntry(capitalised(editorPlug(editor).getLIMConvert().unitName).c_str());
    menu.addEntry("Reference Scale");
    menu.checkEntry(editor.circleGraphInner, true);
    menu.addSeparator();
    COptionMenu* reference = newMenu(kRefScale);
    buildReferenceMenu(*reference);
    menu.addEntry(reference, "Scale");
    reference->forget();
}

// Item indices are fixed by the order below: title 0, Ratio 1, unit 2, Interval Measure 3, title
// 4, Keyboard only 5, then Expand table 6 only outside the keyboard-only layout, so the HELP title
// and the manual land at 6 and 7, or 7 and 8.
void GraphsArea::buildDisplayMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("---VALUES---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Ratio");
    menu.addEntry(capitalised(editorPlug(editor).getLIMConvert().unitName).c_str());
    addSubMenu(menu, "Interval Measure", kIntervalMeasureTag, {"Cents", "Commas"}, editor.intervalMeasure);
    menu.addEntry("---GUI---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Keyboard only");
    // valueDisplay 0 checks Ratio (item 1) and 1 checks the unit (item 2).
    menu.checkEntry(editor.valueDisplay + 1, true);
    // Called with a bool, so item 5 is also cleared when the layout is not keyboard-only.
    menu.checkEntry(5, editor.uiLayoutMode == 1);
    if (editor.uiLayoutMode != 1) {
        menu.addEntry("Expand table");
        menu.checkEntry(6, editor.tableMode == 1);
    }
    menu.addEntry("---HELP---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Read manual...");
}

// Rebuilt on every opening; at the end it records every entry's title and the menu itself, so the
// choice handler reads the same items the user saw.
void GraphsArea::buildGraphMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    // Checks the entry just appended, found as the last index by getNbEntries() - 1.
    const auto add = [&](const char* title, bool checked) {
        menu.addEntry(title);
        if (checked) menu.checkEntry(menu.getNbEntries() - 1, true);
    };
    const auto sub = [&](const char* title, int tag, std::initializer_list<const char*> items, int checked) {
        return addSubMenu(menu, title, tag, items, checked);
    };
    menu.addEntry("---DISPLAY---", -1, COptionMenu::kMenuTitle);
    // Built with no checked item because its two items are independent toggles, each checked on
    // its own just below.
    COptionMenu* harmonics = sub("Harmonics", kHarmonicsMenuTag,
                                 {"Show harmonics period reduced", "Harmonics follow macro adjustments"}, -1);
    harmonics->checkEntry(0, editor.showHarmonicsOctaveReduced);
    harmonics->checkEntry(1, editor.harmonicsFollowMacroAdjustments);
    addSubMenu(*harmonics, "Show harmonic type", kHarmonicTypeTag, {"Harmonics (blue)", "Sub-harmonics (red)", "Both"},
               editor.harmonicType);
    COptionMenu* show = addSubMenu(*harmonics, "Select harmonics to show", kHarmonicsShowTag, {"None", "All"}, -1);
    COptionMenu* range = addSubMenu(*show, "All from 1 to", kHarmonicsRangeTag, {}, -1);
    // Item i of this range menu stands for the number i + 2, from 2 up to 99.
    for (int n = 2; n <= 99; ++n) range->addEntry(std::to_string(n).c_str());
    COptionMenu* primes = addSubMenu(*show, "All primes from 1 to", kHarmonicsPrimeRangeTag, {}, -1);
    // Starts at index 2 of primeTable and stops at the table's end or the first entry of 100 or
    // more.
    for (size_t i = 2; i < primeTable.size() && primeTable[i] < 100; ++i)
        primes->addEntry(std::to_string(primeTable[i]).c_str());
    COptionMenu* single = addSubMenu(*show, "Select individual harmonics", kHarmonicsSelectTag, {}, -1);
    // Item n - 1 stands for harmonic n; displayHarmonics must hold at least 99 entries for this
    // loop to stay in range.
    for (int n = 1; n <= 99; ++n) {
        single->addEntry(std::to_string(n).c_str());
        if (editor.displayHarmonics[size_t(n - 1)]) single->checkEntry(n - 1, true);
    }
    COptionMenu* steps = addSubMenu(*harmonics, "Auto-show harmonics for steps", kHarmonicsShowStepsTag,
                                    {"Playing", "Selected"}, -1);
    steps->checkEntry(0, editor.showPlayedHarmonics);
    steps->checkEntry(1, editor.showSelectedHarmonics);
    // The snap choices, the scale actions and the macro items are the
    // tuning table menu's own (its handler acts on them).
    Plug& plug = editorPlug(editor);
    // Read once so the macro display, snap and scale sections all describe the same state of the
    // plug.
    const TableMenuFacts facts = readTableMenuFacts(plug, editor.macroAdjustmentDisplayDifference);
    if (editor.uiGraphDisplay == 1) {
        // Before the circle graph exists the item shows checked.
        add("Circumference is period", circle ? circle->circumferenceIsPeriod() : true);
        sub("Scale labels", kGraphMenuLabelsTag, {"Step number", "Interval", "Difference"}, editor.labelDisplay);
        sub("Ref Scale labels", kGraphMenuRefLabelsTag, {"Step number", "Interval"}, editor.refLabelDisplay);
    } else {
        // The line graph shows the macro display section where the circle graph shows its
        // circumference and label choices.
        addMacroDisplaySection(menu, facts, nullptr);
    }
    SnapChoices snap;
    snap.alwaysSnap = editor.alwaysSnap;
    // Clamped to 0..2 so a stored value out of range still checks one of the three snap sources.
    snap.source = std::clamp(editor.snapSource, 0, 2);
    snap.unitName = capitalised(plug.getLIMConvert().unitName);
    addSnapAndScaleSections(menu, facts, &snap, nullptr);
    // The edited-steps macro items need the tuning table and are left out in creator mode.
    if (table && !facts.creator) {
        menu.addEntry("---MACRO---", -1, COptionMenu::kMenuTitle);
        table->addEditedStepsMacroMenu(menu);
    }
    // Cleared first so the list holds exactly this build's entries, titles and separators
    // included, in menu order.
    graphMenuItems.clear();
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) graphMenuItems.push_back(menu.getEntry(i)->title);
    graphMenu = &menu;
}

}  // namespace rareri
