// The scale creators' controls.
#include "master/editor/Creators/CreatorsArea.h"

#include "Platform/kit/COptionMenu.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace rareri {

namespace {

// Collects the option texts a creator offers for a parameter.
class OptionList : public ParameterMenu {
public:
    void removeAllEntries() override { options.clear(); }
    void addEntry(const std::string& title) override { options.push_back(title); }
    std::vector<std::string> options;
};

}  // namespace

CreatorsArea::CreatorsArea(PlugEd& editor) : EditorArea(editor) {}

Plug& CreatorsArea::plug() { return *static_cast<Plug*>(editor.getEffect()); }

ScaleCreators& CreatorsArea::creators() { return plug().scaleCreators(); }

bool CreatorsArea::controlChanged(int tag, float value)
{
    const int whole = int(std::lround(value));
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
    creatorMenuTag = kCreatorValueTags + 1000 * c + p;
    creatorMenuOptions = list.options;
    const int index = editor.findNextIndexWithTag(kScaleCreatorParamMenu, -1);
    auto* menu = index >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(index)) : nullptr;
    if (!menu) return;
    menu->removeAllEntry();
    for (const std::string& option : creatorMenuOptions) menu->addEntry(option.c_str());
    menu->popup();
}

void CreatorsArea::stepOption(int c, int p, int value)
{
    OptionList list;
    creators().fillParameterMenu(c, p, &list);
    int current = 0;
    {
        ScaleHandle& active = plug().activeScale();
        std::lock_guard<Scale> lock(*active);
        current = active->creatorParameterCell(creators().parameterGroupRow(c, p), creators().parameterGroupIndex(c, p))
                      .intValue;
    }
    if (const auto next = steppedCreatorOption(list.options, current, value))
        postParameter(kCreatorValueTags + 1000 * c + p, *next, 0.0);
}

void CreatorsArea::pickOption(int item)
{
    const auto named = creatorParameterOf(creators(), creatorMenuTag, kCreatorValueTags);
    if (!named || item < 0 || item >= int(creatorMenuOptions.size()) || creatorMenuOptions[size_t(item)].empty())
        return;
    const int row = creators().parameterGroupRow(named->creator, named->parameter);
    const CreatorParamSpec* spec = creators().spec(row, creators().parameterGroupIndex(named->creator, named->parameter));
    if (!spec || spec->displayKind != kCreatorDisplayDynamicMenu) return;
    postParameter(creatorMenuTag, std::atoi(creatorMenuOptions[size_t(item)].c_str()), 0.0);
}

void CreatorsArea::showDisplayMenu()
{
    const int index = editor.findNextIndexWithTag(kCreatorDisplayMenu, -1);
    auto* menu = index >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(index)) : nullptr;
    if (!menu) return;
    for (int i = 0; i < menu->getNbEntries(); ++i) menu->checkEntry(i, i == editor.uiCreatorDisplay);
    menu->popup();
}

void CreatorsArea::setCreatorDisplay(int display)
{
    if (display == editor.uiCreatorDisplay || display < 0 || display > 1) return;
    editor.uiCreatorDisplay = display;
    editor.creatorDisplay.store(display);
    plug().setParameterAutomated(kCreatorDisplayMenu, float(display));
    editor.relayout();
}

}  // namespace rareri
