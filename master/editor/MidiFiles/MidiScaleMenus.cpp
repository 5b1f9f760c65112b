// The MIDI conversion menus.
#include "master/editor/MidiFiles/MidiScaleMenus.h"

#include "Platform/kit/COptionMenu.h"

namespace rareri {

void fillScaleChooser(COptionMenu& menu, const std::vector<std::string>& scaleNames, int active)
{
    // Clearing first makes a refill replace the old entries instead of appending to them.
    menu.removeAllEntry();
    for (size_t i = 0; i < scaleNames.size(); ++i) {
        // Numbers start at 1, so index 0 reads "1 : name".
        const std::string title = std::to_string(i + 1) + " : " + scaleNames[i];
        // Only the entry whose index equals active is disabled; an active of -1 disables none.
        menu.addEntry(title.c_str(), -1, int(i) == active ? COptionMenu::kMenuDisabled : 0);
    }
}

void fillScaleParamsMenu(COptionMenu& menu, const std::vector<std::string>& scaleNames, int active, int maxScales)
{
    menu.removeAllEntry();
    menu.addEntry("---MIDI---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Create subset from MIDI files...", -1,
                  int(scaleNames.size()) < maxScales ? 0 : COptionMenu::kMenuDisabled);
    // With one scale, that scale is the active one and every chooser entry would be disabled, so
    // the sub-menus are left out.
    if (scaleNames.size() < 2) return;
    const struct {
        int tag;
        const char* title;
    } choosers[] = {{kScaleParamsConvertToMenu, "Convert MIDI files to scale..."},
                    {kScaleParamsConvertFromMenu, "Convert MIDI files from scale..."}};
    for (const auto& chooser : choosers) {
        // Each sub-menu reports to the parent's listener under its chooser's tag.
        auto* sub = new COptionMenu(CRect(), menu.getListener(), chooser.tag);
        fillScaleChooser(*sub, scaleNames, active);
        menu.addEntry(sub, chooser.title);
        // Drops this function's reference once the parent has been given the sub-menu.
        sub->forget();
    }
}

}  // namespace rareri
