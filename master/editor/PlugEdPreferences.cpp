// The master editor's preference page rows and panels, the about lines, and
// its reaction to changed global preferences.
#include "master/editor/PlugEd.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"
#include "Platform/kit/CControl.h"
#include "Platform/midiport/MidiPort.h"
#include "master/editor/ExportLocations/ExportLocationsArea.h"
#include "master/editor/TuningControlText.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/model/Primes.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace rareri {

namespace {

// Looked up by name on every call; each label, text field, menu and button built in this file
// draws with this typeface.
const stbtt_fontinfo* font() { return getTTFont("Montserrat-Bold"); }

// Matches a preference item name without regard to case. An absent name never matches, so a
// nameless item falls through every special case below.
bool named(const std::optional<std::string>& name, const char* expected)
{
    return name && strcasecmp(name->c_str(), expected) == 0;
}

// The bytes run alpha, blue, green, red from high to low, as the component comments show. The
// stroke outlines both panel frames and the table container; the two fills are for the title strip
// and the body.
constexpr uint32_t kPanelStroke = 0xff402e16;  // red 22, green 46, blue 64
constexpr uint32_t kTitleFill = 0xff20170b;    // red 11, green 23, blue 32
constexpr uint32_t kBodyFill = 0xff0d0b09;     // red 9, green 11, blue 13
// Panel titles use kAccent. kValue is for shown values, and kUnit for the custom comma field's
// unit. kGreyText is for the disabled custom comma and the about lines.
constexpr uint32_t kAccent = textColour(190, 143, 87);
constexpr uint32_t kValue = textColour(139, 175, 198);
constexpr uint32_t kUnit = textColour(76, 160, 223);
constexpr uint32_t kGreyText = textColour(128, 128, 128);
// A table's reset button while there is nothing to reset.
constexpr uint32_t kResetOff = textColour(38, 40, 43);

// Index k is the same across both tables, gridPortMenus, and the in, out and midiOut fields of
// GridPortNames. The first entry is what a menu falls back to when no named port is chosen.
constexpr const char* kGridPortNames[] = {"Grid Controller In", "Grid Controller Out", "Grid Controller MIDI Out"};
constexpr const char* kGridPortFirstEntries[] = {"NONE", "NONE", "HOST"};

// The order must match snapPreferenceTags, which applyPreferences fills by index from these names.
constexpr const char* kSnapPreferenceNames[] = {"Snap Prime Limit", "Snap Max Error", "Snap Max Tenney Height",
                                                "Snap Compound Limit", "Comma Ratio"};
constexpr CCoord kAboutWidth = 520;

}  // namespace

// Builds one preference row, chosen by the item's name. Snap Max Error, Comma Ratio, Accidental
// Labelling and the three grid ports get their own controls; every other name goes to VaneEd. With
// no preferences it returns null. Side panels are added to the container while their anchor row is
// built.
CView* PlugEd::buildPreferencesPage(int entry, const CRect& rowRect, CControlListener* listener, int tag,
                                    CViewContainer* container, int colonX)
{
    if (!prefs()) return nullptr;
    const std::optional<std::string> name = prefs()->getItemName(entry);
    ValueRowSpec row;
    row.colonX = colonX;
    row.label = name ? name->c_str() : "";
    row.fontSize = mediumFontSize;
    // The SNAP PRIMES panel is placed along with this row, so it appears only on a page that has
    // this item.
    if (named(name, "Snap Max Error")) {
        buildSnapPrimesPanel(container);
        // A tuning value row: the error reads and is typed as an interval.
        row.kind = nVaneTuningControlText::kSingle;
        auto* view = new nVaneTuningControlText(rowRect, listener, tag, frame, this, font(), row);
        // Only a CTTText value control is kept in snapMaxErrorText, which later drag-step updates
        // reach. Its default comes from snapMaxErrorValue with no ratio: 50 cents, giving (50 −
        // 0.01) / 1199.99 ≈ 0.0417.
        if (auto* field = dynamic_cast<CTTText*>(view->getValueControl())) {
            snapMaxErrorText = field;
            setSnapMaxErrorDragSteps(entry);
            field->setDefaultValue(snapMaxErrorValue(nullptr));
            field->setValue(getTagValue(tag));
            field->setSplitUnit(true);
        }
        return view;
    }
    if (named(name, "Comma Ratio")) {
        row.kind = 6;
        row.secondTag = tag;
        auto* view = new nVaneControlText(rowRect, listener, tag, frame, this, font(), row);
        // The chosen comma reads as a value, not as a disabled field.
        if (auto* menu = dynamic_cast<CTTText*>(view->getValueControl())) {
            menu->setSplitUnit(false);
            menu->setDisabledColour(kValue);
        }
        // The custom comma is typed over the row's right half.
        const CCoord middle = (rowRect.left + rowRect.right) / 2;
        // The custom field sits beside the row and is not a child of it. For a row spanning 0 to
        // 500 it covers 250 to 500. It starts disabled, and setCustomCommaEntry enables it.
        auto* custom = new CTTText(CRect(middle, rowRect.top, rowRect.right, rowRect.bottom), listener,
                                   kCustomCommaRatio, this, font(), 1, 0.1, 0, 1, 12, kValue, false, kUnit, 0, true);
        custom->setDisabledColour(kGreyText);
        custom->setSplitUnit(false);
        custom->setDisabled(true);
        commaRatioText = custom;
        // The field is only shown when a container is given, but commaRatioText points to it in
        // either case.
        if (container) container->addView(custom);
        return view;
    }
    if (named(name, "Accidental Labelling")) {
        row.kind = 13;
        auto* view = new nVaneControlText(rowRect, listener, tag, frame, this, font(), row);
        // 26 is what the control shows when getInt leaves stored untouched.
        int32_t stored = 26;
        prefs()->getInt(name->c_str(), stored);
        if (auto* control = dynamic_cast<CControl*>(view->getValueControl())) control->setValue(float(stored));
        return view;
    }
    // Each grid port row shares one menu per k from gridPortMenu, which makes it once and then
    // hands back the same menu.
    for (int k = 0; k < 3; ++k)
        if (named(name, kGridPortNames[k])) {
            auto* row = new MidiPortSelectControl(rowRect, listener, tag, frame, this, float(colonX), font(),
                                                  name->c_str(), gridPortMenu(k));
            row->setTransparency(true);  // on the page's own fill, like the other rows
            return row;
        }
    // The export-locations panel is added before the base class builds this item's ordinary row.
    if (named(name, "Default Export Format")) buildExportLocationsPanel(container);
    return VaneEd::buildPreferencesPage(entry, rowRect, listener, tag, container, colonX);
}

// Takes the coarse and fine steps from the preference item. When the Default Tuning Adjust
// preference is "Fine" they are swapped, so a plain drag moves by the fine step. Nothing happens
// before the field exists or for a negative entry.
void PlugEd::setSnapMaxErrorDragSteps(int entry)
{
    if (!snapMaxErrorText || !prefs() || entry < 0) return;
    double coarse = prefs()->getItemIncrement(entry), fine = prefs()->getItemFineIncrement(entry);
    if (fineAdjust) std::swap(coarse, fine);
    snapMaxErrorText->setDragSteps(coarse, fine);
}

// The flag is recorded even when the field has not been built. The field is enabled or disabled,
// repainted, and opens for typing only when it becomes active.
void PlugEd::setCustomCommaEntry(bool active)
{
    customCommaActive = active;
    if (!commaRatioText) return;
    commaRatioText->setDisabled(!active);
    commaRatioText->invalid();
    if (active) commaRatioText->openTextEntry();
}

// The base class gives the row count. Pages 0 and 2 are forced to 128 high and page 5 to 93.5.
// buildExportLocationsPanel adds the heights of pages 0 and 1 to place its panel.
std::pair<int, float> PlugEd::preferencesPageSize(int page)
{
    const auto [count, height] = VaneEd::preferencesPageSize(page);
    // The groups beside the snap-primes panel and the export-location panel
    // are as tall as their panels.
    if (page == 0 || page == 2) return {count, 128.0f};
    if (page == 5) return {count, 93.5f};
    return {count, height};
}

// The entry comes from the control's tag. The name is known only for a valid entry with
// preferences present.
void PlugEd::preferenceControlChanged(CControl* control)
{
    const int entry = preferenceEntryOf(control->getTag());
    const std::optional<std::string> name = entry >= 0 && prefs() ? prefs()->getItemName(entry) : std::nullopt;
    // The setup's reactions first (the snap settings, the comma ratio, the
    // grid controller); every other preference keeps the framework's way.
    bool reacted = false;
    // A NaN value skips the areas and goes straight to the base class. Otherwise the first
    // ExportLocationsArea that returns a result owns the change, and its inner bool decides
    // whether the value is queued to the preferences.
    if (name && !std::isnan(control->getValue()))
        for (auto& area : areas)
            if (auto* setup = dynamic_cast<ExportLocationsArea*>(area.get()))
                if (const auto record = setup->preferenceChanged(entry, *name, control->getValue())) {
                    if (*record) queuePreferenceValue(entry, control->getValue());
                    reacted = true;
                    break;
                }
    if (!reacted) VaneEd::preferenceControlChanged(control);
    // The engine snaps with the Setup's settings as they are now, and the
    // SNAP PRIMES table sizes itself from its prime limit.
    if (name && strncasecmp(name->c_str(), "Snap ", 5) == 0) master->applySetupSnapPreferences();
}

// Builds a titled panel: a title strip with its label and, when resetTag is not negative, a reset
// button, then a body frame holding a table container. The table itself comes from the widget
// registry by name.
void PlugEd::buildTablePanel(CViewContainer* page, const CRect& title, const CRect& body, const char* label,
                             int resetTag, TableBox box, const char* tableName, int tableTag)
{
    auto* titleFrame = new roundEdgedFrame(title, frame, -1, kPanelStroke, kTitleFill, 1, 2);
    auto* text =
        new CStaticTextLabel(CRect(11, 0, 267, title.height()), label, font(), 0, mediumFontSize, 0, 0, kAccent);
    text->setTag(-1);
    titleFrame->addView(text);
    if (resetTag >= 0) {
        // For the 552 to 944 title, the width is 392, so right is 370 and the button spans 356 to
        // 370.
        const CCoord right = title.width() - 22;
        titleFrame->addView(new nTTKickButton(CRect(right - 14, 0, right, title.height()), this, resetTag, font(),
                                              "\xc3\x97", 18, textColour(66, 111, 155), kResetOff, 1));
    }
    page->addView(titleFrame);
    auto* bodyFrame = new roundEdgedFrame(body, frame, -1, kPanelStroke, kBodyFill, 2, 2);
    auto* container =
        new nTableContainer(CRect(0, 0, body.width(), body.height()), frame, -1, this, font(), 25, 4, kPanelStroke);
    bodyFrame->addView(container);
    page->addView(bodyFrame);
    // The container is registered before the table is looked up, so the box is set even when no
    // table gets made.
    views.container(box) = container;
    // The table comes from the area that registered its name.
    const WidgetRegistry::Entry* maker = widgets.find(tableName);
    // With no registered maker, the panel stays an empty frame around the container.
    if (!maker) return;
    // The table starts 25 down inside the container, the same figure the container was built with.
    LayoutElement element{*this,  tableName,    CRect(0, 25, body.width(), body.height()),
                          this,   tableTag,     container,
                          frame,  CPoint{0, 0}, CPoint{0, 0},
                          nullptr};
    // Only a result that is an nTable is added and attached; anything else is dropped.
    if (auto* table = dynamic_cast<nTable*>(maker->make(element))) {
        container->addView(table);
        container->setTable(table);
    }
}

// The panels stand right of the rows, clear of the page's scroll bar.
void PlugEd::buildSnapPrimesPanel(CViewContainer* page)
{
    // Fixed place: title from 16 to 44 and body from 44 to 144, both spanning 552 to 944.
    if (!page) return;
    buildTablePanel(page, CRect(552, 16, 944, 44), CRect(552, 44, 944, 144), "SNAP PRIMES", kResetSetupPrimeTable,
                    TableBox::setupPrimeTable, "PrimeTable", int(kGUISetupPrimeTable));
}

void PlugEd::buildExportLocationsPanel(CViewContainer* page)
{
    if (!page) return;
    // The top is 48 plus the heights of pages 0 and 1. Page 0 is always 128, so if page 1 is 100,
    // top is 276: the title runs 276 to 304 and the body 304 to 432.
    const float top = 48 + preferencesPageSize(0).second + preferencesPageSize(1).second;
    buildTablePanel(page, CRect(552, top, 944, top + 28), CRect(552, top + 28, 944, top + 156), "BULK EXPORT LOCATIONS",
                    -1, TableBox::exportLocations, "ExportLocationTable", kGUIExportLocationTable);
}

// A page that is not a CViewContainer casts to null, and aboutLines then adds nothing.
void PlugEd::addPreferencesFooter(CView* page, const CRect& rect)
{
    aboutLines(dynamic_cast<CViewContainer*>(page), rect);
}

void PlugEd::aboutLines(CViewContainer* page, const CRect& rect)
{
    if (!page) return;
    const std::string lines[] = {
        productName() + " " + versionText(),
        "Microtuning master of the Orvix plug-ins",
        "Typeface: Montserrat (SIL Open Font License)",
    };
    // Lines are 22 high, stacked from 6 below the rect and indented 32. A rect top of 400 puts
    // them at 406, 428 and 450.
    CCoord top = rect.top + 6;
    for (const std::string& line : lines) {
        page->addView(new nTextDisplay(CRect(rect.left + 32, top, rect.left + 32 + kAboutWidth, top + 22), -1,
                                       line.c_str(), font(), 0, float(mediumFontSize), false, kGreyText));
        top += 22;
    }
}

// Made once per k and cached in gridPortMenus. With no preferences and no menu yet, it returns
// null. The tag is kFirstPreferenceTag plus the index of the last item with the port's name, or −1
// when there is none. Menu 0 lists input ports; menus 1 and 2 list output ports.
MidiPortSelectMenu* PlugEd::gridPortMenu(int k)
{
    MidiPortSelectMenu*& menu = gridPortMenus[size_t(k)];
    if (menu || !prefs()) return menu;
    int tag = -1;
    for (int i = 0; i < prefs()->getNumItems(); ++i)
        if (named(prefs()->getItemName(i), kGridPortNames[k])) tag = kFirstPreferenceTag + i;
    MidiPort* lister = k == 0 ? midiInLister.get() : midiOutLister.get();
    menu = new MidiPortSelectMenu(
        CRect(), this, tag, font(), lister,
        [this, k] {
            const GridPortNames names = gridPortNames();
            return k == 0 ? names.in : k == 1 ? names.out : names.midiOut;
        },
        kGridPortFirstEntries[k]);
    const std::string reason = systemMidiUnavailableReason();
    menu->setNoPortsText(reason.empty() ? "No MIDI ports" : reason);
    // The flag is raised only once the menu is fully set up, so requestGridPort never queues for a
    // menu that is not there.
    gridPortMenuMade[size_t(k)].store(true);
    return menu;
}

GridPortNames PlugEd::gridPortNames()
{
    // Hands back a copy made under the lock, so callers read all three names without holding it.
    std::lock_guard<std::mutex> lock(gridPortMutex);
    return gridPorts;
}

void PlugEd::setGridPortName(int k, const std::string& name)
{
    std::lock_guard<std::mutex> lock(gridPortMutex);
    (k == 0 ? gridPorts.in : k == 1 ? gridPorts.out : gridPorts.midiOut) = name;
}

// A port picked from the menu, by the user or for the engine: the engine's
// watchdog compares against the name the menu shows, and the setup
// preference reaction opens the port and stores its name.
void PlugEd::gridPortChosen(int k)
{
    // Expects gridPortMenu to have made the menu for k. A null title is stored as an empty name
    // before the change is reported.
    MidiPortSelectMenu* menu = gridPortMenus[size_t(k)];
    const char* title = menu->getCurrentText();
    setGridPortName(k, title ? title : "");
    preferenceControlChanged(menu);
}

void PlugEd::showGridPort(int k, const char* name)
{
    MidiPortSelectMenu* menu = gridPortMenus[size_t(k)];
    if (!menu) return;
    // A null name selects the menu's first entry: NONE for the grid's ports, HOST for MIDI Out.
    menu->selectPortByName(name ? name : kGridPortFirstEntries[k]);
}

bool PlugEd::requestGridPort(int k, const char* name)
{
    // Returns false until the menu for k exists. A second request for the same k before
    // applyGridPortRequests runs overwrites the first.
    if (!gridPortMenuMade[size_t(k)].load()) return false;
    {
        std::lock_guard<std::mutex> lock(gridPortMutex);
        requestedGridPorts[size_t(k)] = name ? name : kGridPortFirstEntries[k];
    }
    // The flag is set after the lock is released; applyGridPortRequests clears it when it takes
    // the requests.
    gridPortsRequested.store(true);
    return true;
}

bool PlugEd::setGridControllerPortText(bool in, const char* name) { return requestGridPort(in ? 0 : 1, name); }

bool PlugEd::setGridControllerMidiOutText(const char* name) { return requestGridPort(2, name); }

// Only raises a flag; the selection itself happens in applyGridPortRequests.
void PlugEd::selectGridControllerPorts() { gridPortsFromPreferences.store(true); }

void PlugEd::applyGridPortRequests()
{
    // exchange clears each flag as it is read, so every set of requests is handled once.
    // Selections from the preferences go first, and explicit requests then win.
    if (gridPortsFromPreferences.exchange(false)) selectGridPortsFromPreferences();
    if (!gridPortsRequested.exchange(false)) return;
    std::array<std::optional<std::string>, 3> requested;
    {
        std::lock_guard<std::mutex> lock(gridPortMutex);
        // Swapping leaves empty optionals behind, so the same requests are not shown twice. The
        // menus are updated after the lock is dropped.
        std::swap(requested, requestedGridPorts);
    }
    for (int k = 0; k < 3; ++k)
        if (requested[size_t(k)]) showGridPort(k, requested[size_t(k)]->c_str());
}

void PlugEd::selectGridPortsFromPreferences()
{
    if (!prefs()) return;
    // The names held are read once, before any menu changes in this loop.
    const GridPortNames held = gridPortNames();
    for (int k = 0; k < 3; ++k) {
        const std::optional<std::string> wanted = prefs()->getString(kGridPortNames[k]);
        if (!wanted) continue;
        MidiPort* lister = k == 0 ? midiInLister.get() : midiOutLister.get();
        bool found = false;
        // A stored name counts only when the matching lister has a port of exactly that name. For
        // example, "X" stored for k = 1 but not listed shows NONE, quietly.
        for (int i = 0; lister && !found && i < lister->portCount(); ++i) found = lister->portName(i) == *wanted;
        const std::string shown = found ? *wanted : kGridPortFirstEntries[k];
        // A menu already showing the wanted text is left alone.
        if (shown == (k == 0 ? held.in : k == 1 ? held.out : held.midiOut)) continue;
        // The MIDI Out menu announces its fallback, the grid's own ports do not.
        portSelectionQuiet = !found && k < 2;
        showGridPort(k, found ? wanted->c_str() : nullptr);
        portSelectionQuiet = false;
    }
}

void PlugEd::applyGlobalPreferences()
{
    // The engine takes the new global preferences first, so the prime limit read in
    // applyPreferences is already the new one.
    master->applyGlobalPreferences();
    preferencesToReread.store(false);  // read here, at once
    applyPreferences();
}

void PlugEd::applyPreferences()
{
    VaneEd::applyPreferences();
    VaneGlobalPreferences* p = prefs();
    if (!p) return;
    // Only tags still negative are looked up, so a tag found once is kept.
    for (size_t k = 0; k < snapPreferenceTags.size(); ++k) {
        if (snapPreferenceTags[k] >= 0) continue;
        for (int i = 0; i < p->getNumItems(); ++i)
            if (named(p->getItemName(i), kSnapPreferenceNames[k])) snapPreferenceTags[k] = kFirstPreferenceTag + i;
    }
    if (const auto start = p->getString("Octave Labelling Start")) {
        // atoi then clamp: "1" gives an offset of 0, "-1" gives −1, and "-3" gives −2.
        octaveLabellingStart = std::atoi(start->c_str());
        noteNameOctaveOffset.store(std::clamp(octaveLabellingStart, -2, 0));
    }
    preferencesDirty.set();
    if (const auto adjust = p->getString("Default Tuning Adjust")) {
        fineAdjust = textIs(adjust, "Fine");
        adjustStepsDirty.set();
    }
    if (const auto model = p->getString("Grid Controller Model"))
        postToEngine(std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kSetModel, -1, *model));
    acceptKeyboardInput = textIs(p->getString("Accept Keyboard Input"), "On");
    // Only the tables follow it: a click still takes the keyboard from the
    // host with it Off, as typed values and names need the keys.
    // The scale list and the tuning table belong to their areas, which
    // follow the flag at their idle step.
    for (TableBox box : {TableBox::macroPrimeTable, TableBox::setupPrimeTable})
        if (nTable* table = views.table(box)) table->setKeyboardEnabled(acceptKeyboardInput);
    if (nTable* primes = views.table(TableBox::setupPrimeTable)) {
        int primeLimit = 0;
        {
            // The prime limit is read under the engine's snap mutex and then used after the lock
            // is released.
            std::lock_guard<std::recursive_mutex> lock(master->setupSnapMutex);
            primeLimit = master->primeLimit;
        }
        // A prime limit of 7 gives 6 rows; a limit of 0 or 1 gives none.
        primes->setRowCount(std::max(primeLimit - 1, 0));
        primes->rebuild(true, false);
    }
    if (p->findValue("ExportLocations")) exportLocationsDirty.set();
}

}  // namespace rareri
