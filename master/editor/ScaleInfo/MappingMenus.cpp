/*
 * Builds the keyboard and automatic-mapping option menus, and turns their choices into
 * keyboard-menu records for the active scale. choose dispatches on the chosen menu's tag to
 * removeAllMappings, manualPattern, automaticPattern or automaticOff. Each of these reads the
 * active scale under its lock and gathers records into an EDLGroupEntry, which postGroup sends
 * after an adjuster update request. checkAutoMapMenu reads the stored automatic tag and octave
 * count and marks the matching entries, relying on the tag layout that addPatternMenus builds.
 */
#include "master/editor/ScaleInfo/MappingMenus.h"

#include "Platform/kit/COptionMenu.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"

#include <mutex>
#include <string>

namespace rareri {

namespace {

constexpr int kOctaveItems = 10;
// An automatic pattern's tag stands for the manual pattern this far below.
constexpr int kAutoToManual = kAutoMapMenuChromatic - kKeyboardMenuMapChromatic;
// "Remove all mappings" follows the three pattern sub-menus at indices 0-2.
constexpr int kRemoveAllMappings = 3;

COptionMenu* newMenu(CControlListener* listener, int tag) { return new COptionMenu(CRect(), listener, tag); }

// Hands the sub-menu to parent, which keeps the only reference.
void addSubMenu(COptionMenu* parent, COptionMenu* sub, const char* title)
{
    parent->addEntry(sub, title);
    sub->forget();
}

COptionMenu* octaveMenu(CControlListener* listener, int tag)
{
    COptionMenu* menu = newMenu(listener, tag);
    // Entry index i reads "i + 1 Octave(s)", so the handlers add one to the chosen index to get
    // the octave count.
    for (int k = 1; k <= kOctaveItems; ++k) menu->addEntry(octaveItemText(k).c_str());
    return menu;
}

// The three pattern sub-menus of a keyboard or automatic menu whose
// chromatic sub-menu has tag chromatic.
void addPatternMenus(COptionMenu* menu, CControlListener* listener, int chromatic)
{
    // Each family takes four consecutive tags. Chromatic is c, with "Continuous" at index 0 and
    // the spread menus c+1..c+3. White is c+4 with c+5..c+7, and black is c+8 with c+9..c+11.
    // checkAutoMapMenu divides by 4 on this layout.
    COptionMenu* all = newMenu(listener, chromatic);
    all->addEntry("Continuous");
    addOctaveSpreadMenus(all, listener, chromatic + 1);
    addSubMenu(menu, all, "Map chromatically");
    COptionMenu* white = newMenu(listener, chromatic + 4);
    addOctaveSpreadMenus(white, listener, chromatic + 5);
    addSubMenu(menu, white, "Map to white keys");
    COptionMenu* black = newMenu(listener, chromatic + 8);
    addOctaveSpreadMenus(black, listener, chromatic + 9);
    addSubMenu(menu, black, "Map to black keys");
}

void clearChecks(COptionMenu* menu)
{
    if (!menu) return;
    for (int i = 0; i < menu->getNbEntries(); ++i) {
        menu->checkEntry(i, false);
        // Recurses through every level, so octave items deep in the tree lose their marks too.
        clearChecks(menu->getSubMenu(i));
    }
}

}  // namespace

void addOctaveSpreadMenus(COptionMenu* menu, CControlListener* listener, int first)
{
    addSubMenu(menu, octaveMenu(listener, first), "Restart after");
    addSubMenu(menu, octaveMenu(listener, first + 1), "Divide between");
    addSubMenu(menu, octaveMenu(listener, first + 2), "Spread over");
}

std::string octaveItemText(int octaves) { return std::to_string(octaves) + (octaves == 1 ? " Octave" : " Octaves"); }

COptionMenu* MappingMenus::makeKeyboardMenu(CControlListener* listener)
{
    COptionMenu* menu = newMenu(listener, kKeyboardMenu);
    addPatternMenus(menu, listener, kKeyboardMenuMapChromatic);
    menu->addEntry("Remove all mappings");
    return menu;
}

COptionMenu* MappingMenus::makeAutoMapMenu(CControlListener* listener)
{
    COptionMenu* menu = newMenu(listener, kAutoMapMenu);
    menu->addEntry("Off");
    addPatternMenus(menu, listener, kAutoMapMenuChromatic);
    return menu;
}

int MappingMenus::activeIndex() const { return plug.activeIndex.load(); }

void MappingMenus::postGroup(std::unique_ptr<EDLGroupEntry> group)
{
    // An empty group posts nothing, not even the adjuster request.
    if (group->children.empty()) return;
    // Pending adjuster ratios become their own undo step first.
    plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    plug.postEntry(std::move(group));
}

EDLEntryPtr MappingMenus::clearingRecord(bool always)
{
    // With always false there is no record unless the scale holds an automatic mapping.
    // automaticOff passes true to get the record in any case.
    if (!always) {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        if (!holdsAutoMapping(*handle)) return nullptr;
    }
    return autoMapClearingRecord(activeIndex());
}

std::unique_ptr<KeyboardMenuEDLEntry> MappingMenus::presetMap(int patternTag, int octaves)
{
    auto record = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kPresetMap, activeIndex());
    ScaleHandle& handle = plug.activeScale();
    std::lock_guard<Scale> lock(*handle);
    const ScaleDefinition& d = handle->definition;
    record->presetTag = uint64_t(patternTag);
    record->mapStart = d.tonickey;
    record->refKey = d.refkey;
    // Continuous takes the scale's step count as map size and no octave count. Other patterns
    // leave the size at -1 and carry the chosen octaves (1..10).
    const bool continuous = patternTag == kKeyboardMenuMapChromatic;
    record->mapSize = continuous ? d.octsize : -1;
    record->octaves = continuous ? -1 : octaves;
    return record;
}

bool MappingMenus::choose(int tag, int index)
{
    if (tag == kKeyboardMenu) {
        // Indices 0-2 only open sub-menus; the tag still counts as handled.
        if (index == kRemoveAllMappings) removeAllMappings();
        return true;
    }
    if (tag == kAutoMapMenu) {
        if (index == 0) automaticOff();
        return true;
    }
    if (tag >= kKeyboardMenuMapChromatic && tag <= kKeyboardMenuMapBlackSpread) {
        // The white and black family menus hold only sub-menus, so a choice is never theirs to act
        // on.
        if (tag != kKeyboardMenuMapWhite && tag != kKeyboardMenuMapBlack) manualPattern(tag, index);
        return true;
    }
    if (tag >= kAutoMapMenuChromatic && tag <= kAutoMapMenuBlackSpread) {
        if (tag != kAutoMapMenuWhite && tag != kAutoMapMenuBlack) automaticPattern(tag, index);
        return true;
    }
    return false;
}

void MappingMenus::removeAllMappings()
{
    auto group = std::make_unique<EDLGroupEntry>();
    if (EDLEntryPtr clear = clearingRecord(false)) group->children.push_back(std::move(clear));
    std::unique_ptr<KeyboardMenuEDLEntry> map;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        int kept = -1;
        // refkey below kNumKeys and mapsize above 0 guard the modulo. Example: refkey 57, tonickey
        // 60, mapsize 12 gives -3 % 12 = -3, then 9, so kept is mapping[9].
        if (d.refkey < kNumKeys && d.mapsize > 0) {
            int position = (d.refkey - d.tonickey) % d.mapsize;
            if (position < 0) position += d.mapsize;
            // A position beyond the mapping's end leaves kept at -1, and every position is then
            // unmapped.
            if (position < int(d.mapping.size())) kept = d.mapping[size_t(position)];
        }
        map = mapRecord(d, activeIndex());
        // Only the positions that play the reference key's step stay mapped.
        for (int& step : map->mapping)
            if (step != kept) step = -1;
    }
    group->children.push_back(std::move(map));
    postGroup(std::move(group));
}

void MappingMenus::manualPattern(int tag, int index)
{
    const bool continuous = tag == kKeyboardMenuMapChromatic;
    // The Continuous menu accepts only its index 0. Octave menus accept 0..9, and index 0 means
    // one octave.
    if (continuous ? index != 0 : index < 0 || index >= kOctaveItems) return;
    auto group = std::make_unique<EDLGroupEntry>();
    // The automatic choice is forgotten first, so the manual pattern stays when a creator next
    // rebuilds the scale.
    if (EDLEntryPtr clear = clearingRecord(false)) group->children.push_back(std::move(clear));
    group->children.push_back(presetMap(tag, index + 1));
    postGroup(std::move(group));
}

void MappingMenus::automaticPattern(int tag, int index)
{
    const bool continuous = tag == kAutoMapMenuChromatic;
    if (continuous ? index != 0 : index < 0 || index >= kOctaveItems) return;
    auto group = std::make_unique<EDLGroupEntry>();
    // The matching manual pattern lays the map now, and the choice record after it stores the
    // pattern for later rebuilds.
    group->children.push_back(presetMap(tag - kAutoToManual, index + 1));
    auto choice = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kSetAutoMap, activeIndex());
    choice->presetTag = uint64_t(tag);
    // Continuous is stored with octaves 0; spread patterns store 1..10.
    choice->octaves = continuous ? 0 : index + 1;
    group->children.push_back(std::move(choice));
    postGroup(std::move(group));
    plug.setParameterAutomated(kAutoMapMenu, 0.0f);
}

void MappingMenus::automaticOff()
{
    // With always true the record is never null. It is posted alone, without postGroup's adjuster
    // request.
    plug.postEntry(clearingRecord(true));
    plug.setParameterAutomated(kAutoMapMenu, 0.0f);
}

void MappingMenus::checkAutoMapMenu(COptionMenu* autoMap, COptionMenu* keyboard)
{
    if (!autoMap) return;
    clearChecks(autoMap);
    int64_t tag = kNoAutoMapping;
    int octaves = 0;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        tag = handle->autoMappingTag;
        octaves = handle->autoMappingNumOctaves;
    }
    // Any tag outside the automatic range, kNoAutoMapping included, marks "Off" and leaves the
    // keyboard menu's marks alone.
    if (tag < kAutoMapMenuChromatic || tag > kAutoMapMenuBlackSpread) {
        autoMap->checkEntry(0, true);
        return;
    }
    clearChecks(keyboard);
    // The pattern's family (chromatic, white, black), the entry of its
    // sub-menu, and the octave item there.
    const int family = int(tag - kAutoMapMenuChromatic) / 4;
    const int within = int(tag - kAutoMapMenuChromatic) % 4;
    autoMap->checkEntry(1 + family, true);
    COptionMenu* patterns = autoMap->getSubMenu(1 + family);
    if (!patterns) return;
    // Example: tag c+6 gives family 1 (white) and within 2. autoMap entry 2 is marked, since "Off"
    // is entry 0. In the white menu entry 1 ("Divide between") is marked, because white and black
    // have no plain entry at within 0 the way chromatic's "Continuous" is.
    const int entry = family == 0 ? within : within - 1;
    patterns->checkEntry(entry, true);
    if (COptionMenu* counts = patterns->getSubMenu(entry)) counts->checkEntry(octaves - 1, true);
}

}  // namespace rareri
