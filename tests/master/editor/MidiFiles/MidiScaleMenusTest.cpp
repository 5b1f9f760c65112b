// The MIDI conversion menus' entries.
#include "master/editor/MidiFiles/MidiScaleMenus.h"

#include "Platform/kit/COptionMenu.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

// "title" with " (off)" for a disabled entry and " >" for a sub-menu.
std::vector<std::string> entries(const COptionMenu& menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < menu.getNbEntries(); ++i) {
        const COptionMenu::Entry* e = menu.getEntry(i);
        // A disabled entry with a sub-menu reads "title (off) >", because the disabled marker is
        // always appended before the sub-menu marker.
        out.push_back(e->title + (e->flags & COptionMenu::kMenuDisabled ? " (off)" : "") + (e->subMenu ? " >" : ""));
    }
    return out;
}

TEST(MidiScaleMenus, TheChooserOffersEveryScaleButTheActiveOne)
{
    auto* menu = new COptionMenu(CRect(), nullptr, 790);
    // Index 1 is the second name, so "Just" is the entry disabled; the titles are numbered from 1,
    // as in "2 : Just".
    fillScaleChooser(*menu, {"12-TET", "Just", "Pelog"}, 1);
    EXPECT_EQ(entries(*menu), (std::vector<std::string>{"1 : 12-TET", "2 : Just (off)", "3 : Pelog"}));
    menu->forget();
}

TEST(MidiScaleMenus, ScaleParametersOfferConversionsOnlyWithTwoScales)
{
    auto* menu = new COptionMenu(CRect(), nullptr, 800);
    // With a single scale there are no conversion sub-menus, only the MIDI heading and the subset
    // entry, which is enabled here.
    fillScaleParamsMenu(*menu, {"12-TET"}, 0, 128);
    EXPECT_EQ(entries(*menu), (std::vector<std::string>{"---MIDI---", "Create subset from MIDI files..."}));

    // Filling the same menu again replaces its entries rather than adding to them; with 2 as the
    // last argument the subset entry is disabled.
    fillScaleParamsMenu(*menu, {"12-TET", "Just"}, 0, 2);
    EXPECT_EQ(entries(*menu), (std::vector<std::string>{"---MIDI---", "Create subset from MIDI files... (off)",
                                                        "Convert MIDI files to scale... >",
                                                        "Convert MIDI files from scale... >"}));
    EXPECT_EQ(menu->getSubMenu(2)->getTag(), kScaleParamsConvertToMenu);
    EXPECT_EQ(menu->getSubMenu(3)->getTag(), kScaleParamsConvertFromMenu);
    // The convert-from sub-menu disables scale 0, the active one, just as the chooser does.
    EXPECT_EQ(entries(*menu->getSubMenu(3)), (std::vector<std::string>{"1 : 12-TET (off)", "2 : Just"}));
    menu->forget();
}

}  // namespace
