// Reactions to setup preferences.
#include "master/editor/ExportLocations/SetupReactions.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"

#include <cJSON.h>
#include <strings.h>

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

// Menu items below index 2 are not ports. Subtracting this makes item 2 port 0.
constexpr int kFirstPortItem = 2;

}  // namespace

std::optional<bool> SetupReactions::react(const std::string& name, float v, SetupContext& context)
{
    // Every preference name is matched without regard to letter case.
    auto is = [&name](const char* other) { return strcasecmp(name.c_str(), other) == 0; };
    VaneGlobalPreferences* prefs = context.preferences;
    if (is("Snap Max Error")) {
        // The slider's 0..1 covers 0.01 to 1200 cents; the store keeps the
        // ratio, changed only where it holds both of its parts.
        JsonPtr stored = prefs ? prefs->findValue("Snap Max Error") : nullptr;
        // Only a stored object holding both "num" and "den" is rewritten. Otherwise nothing is
        // stored, yet the answer is still true.
        if (stored && cJSON_GetObjectItem(stored.get(), "num") && cJSON_GetObjectItem(stored.get(), "den")) {
            cJSON* ratio = cJSON_Duplicate(stored.get(), true);
            const double slider = std::clamp(double(v), 0.0, 1.0);
            // Slider 0 gives 2^(0.01/1200), about 1.0000058. Slider 0.5 gives 2^(600.005/1200),
            // about 1.41422. Slider 1 gives 2.
            cJSON_SetNumberValue(cJSON_GetObjectItem(ratio, "num"), std::pow(2.0, (slider * 1199.99 + 0.01) / 1200.0));
            cJSON_SetNumberValue(cJSON_GetObjectItem(ratio, "den"), 1.0);
            prefs->setJSON("Snap Max Error", ratio);
        }
        return true;
    }
    if (is("Snap Prime Limit")) {
        // int(v) truncates, so 7.9 becomes 7. A limit of 7 gives the prime table 6 rows.
        const int limit = int(v);
        if (prefs) prefs->setInt("Snap Prime Limit", limit);
        if (context.setSetupPrimeRows) context.setSetupPrimeRows(limit - 1);
        return true;
    }
    if (is("Comma Ratio")) {
        if (context.showCommaRatioMenu) context.showCommaRatioMenu();
        // False: the shown value is not recorded, because the choice is made in the menu.
        return false;
    }
    if (is("Grid Controller Model")) {
        // The model is the entry's item text at the rounded value. A missing text gives an empty
        // string, which is still posted and stored.
        const std::string model =
            prefs ? prefs->getItemValueText(context.entry, int(std::lround(v))).value_or(std::string()) : std::string();
        if (context.postControllerSetup) context.postControllerSetup(1, 0, model);
        if (prefs) prefs->setString("Grid Controller Model", model.c_str());
        return true;
    }
    const struct {
        const char* name;
        int menu;
        bool storeWhileRestoring;
    } ports[] = {{"Grid Controller In", 0, false}, {"Grid Controller Out", 1, false}, {"Grid Controller MIDI Out", 2, true}};
    for (const auto& port : ports) {
        if (!is(port.name)) continue;
        const std::optional<std::string> title = context.portMenuTitle ? context.portMenuTitle(port.menu) : std::nullopt;
        if (!title) return false;  // without its menu the port changes nothing
        std::string& remembered = portNames[port.menu];
        int& rememberedIndex = portIndexes[port.menu];
        const int index = context.portMenuIndex ? context.portMenuIndex(port.menu) - kFirstPortItem : -1;
        // A port that kept its name but moved to another number is opened
        // again at the new number.
        if (*title != remembered || index != rememberedIndex) {
            remembered = *title;
            rememberedIndex = index;
            // The action is 2 + menu, so in is 2, out is 3 and MIDI out is 4. It carries the port
            // number and name, and is posted only when either one changed.
            if (context.postControllerSetup) context.postControllerSetup(2 + port.menu, index, remembered);
        }
        // The answer is true even when restoring keeps the port from being stored.
        if (prefs && (port.storeWhileRestoring || !context.restoringPorts)) prefs->setString(port.name, remembered.c_str());
        return true;
    }
    // Names without a reaction are left to the framework.
    return std::nullopt;
}

}  // namespace rareri
