#pragma once
// The setup page's preferences whose change needs more than a stored value:
// the snap settings, the comma ratio and the grid controller. One table,
// preference name to reaction; every other preference keeps the
// framework's handling.

#include <functional>
#include <optional>
#include <string>

class VaneGlobalPreferences;

namespace rareri {

// What the reactions reach, supplied by the editor (and by tests).
struct SetupContext {
    VaneGlobalPreferences* preferences = nullptr;
    // The schema entry of the changed control (its item texts).
    int entry = -1;
    // Posts a grid-controller record (kind 43): action, index, name.
    std::function<void(int action, int index, const std::string& name)> postControllerSetup;
    // The current item title of a port menu (0 in, 1 out, 2 MIDI out);
    // none when the menu does not exist.
    std::function<std::optional<std::string>(int menu)> portMenuTitle;
    // The index of the chosen item of a port menu (its first two items are
    // not ports).
    std::function<int(int menu)> portMenuIndex;
    // Sets the setup prime table's row count (when the table exists).
    std::function<void(int rows)> setSetupPrimeRows;
    // Pops up the comma-ratio menu.
    std::function<void()> showCommaRatioMenu;
    // Set while the editor restores the port menus from the preferences.
    bool restoringPorts = false;
};

class SetupReactions {
public:
    // Reacts to the preference called name (any letter case) taking the
    // control value v. Answers whether the value is to be recorded as shown;
    // none when the name has no reaction (the framework handles it).
    std::optional<bool> react(const std::string& name, float v, SetupContext& context);

private:
    // The port names last chosen in the three port menus, and their numbers.
    std::string portNames[3];
    int portIndexes[3] = {-1, -1, -1};
};

}  // namespace rareri
