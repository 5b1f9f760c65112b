#include "master/editor/ScaleInfo/ScaleInfoArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/editor/ScaleInfo/ScaleInfoBox.h"
#include "master/editor/TuningControlText.h"
#include "master/editor/ScaleInfo/TypedInfo.h"
#include "master/engine/Plug.h"
#include "master/engine/TagTextFormat.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <strings.h>

namespace rareri {

namespace {

Plug& plugOf(PlugEd& editor) { return *static_cast<Plug*>(editor.getEffect()); }

float frequencyValue(double frequency) { return float((frequency - 0.001) / 21999.999); }

int indexIn(const std::vector<int>& keys, int key)
{
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? -1 : int(found - keys.begin());
}

// "Default Tuning Adjust" set to "Fine" makes a plain drag fine.
bool fineByDefault()
{
    const std::optional<std::string> adjust = rareriPreferences().getString("Default Tuning Adjust");
    return adjust && strcasecmp(adjust->c_str(), "Fine") == 0;
}

bool isInfoTag(int tag) { return tag >= kScaleName && tag <= kLinkTonicKey; }

}  // namespace

ScaleInfoArea::ScaleInfoArea(PlugEd& editor)
    : EditorArea(editor), CControlListener(), plug(plugOf(editor)), edits(plug, editor.whiteKeys, editor.blackKeys),
      mapping(plug), kbm(
          plug, [&editor] { return editor.mappingsFolderName(); },
          [&editor] { return editor.mappingPresetsFolder(); }), select(plug, editor)
{}

void ScaleInfoArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("ScaleInfo", [this](const LayoutElement& e) -> CView* {
        ScaleInfoBox::Owner owner;
        owner.typed = [this](int tag, const std::string& text) { return typed(tag, text); };
        owner.reset = [this](int tag) { edits.resetToSaved(tag); };
        owner.drop = [this](const std::string& path) { edits.loadScaleFile(path); };
        box = new ScaleInfoBox(e.rect, e.frame, e.listener, &e.editor, getTTFont("Montserrat-Bold"), owner);
        return box;
    });
}

COptionMenu* ScaleInfoArea::addMenu(COptionMenu* menu)
{
    // The frame shows a menu only when it holds it; it stays out of sight
    // until popped up.
    menu->setVisible(false);
    editor.getFrame()->addView(menu);
    return menu;
}

void ScaleInfoArea::viewsOpened()
{
    refreshWanted = true;
    // Made once per opening: a master that regains the tuning opens its
    // views again on the frame that holds them.
    if (!editor.getFrame() || keyboard) return;
    keyboard = addMenu(MappingMenus::makeKeyboardMenu(this));
    autoMap = addMenu(MappingMenus::makeAutoMapMenu(this));
    fileMenu = addMenu(new COptionMenu(CRect(), this, kKeyboardFileMenu));
    selectMenu = addMenu(new COptionMenu(CRect(), this, kScaleListMenuMidi));
}

void ScaleInfoArea::viewsClosing()
{
    // The frame frees its views.
    box = nullptr;
    keyboard = autoMap = fileMenu = selectMenu = nullptr;
}

void ScaleInfoArea::popUp(COptionMenu* menu)
{
    if (menu) editor.popUpMenuAtPointer(menu);
}

bool ScaleInfoArea::controlChanged(int tag, float value)
{
    if (isInfoTag(tag)) {
        // Alt is read from the press, drag or wheel that made this change, on
        // whichever field shows the tag; the link button keeps no modifiers,
        // the box saw its press.
        const int32_t buttons =
            tag == kLinkTonicKey ? (box ? box->lastButtons(tag) : 0) : editor.changeButtons();
        edits.change(tag, value, (buttons & kAlt) != 0);
        return true;
    }
    switch (tag) {
        case kGUIKeyboardMenu:
            if (value != 0.0f && keyboard) {
                for (int i = 0; i < keyboard->getNbEntries(); ++i) keyboard->checkEntry(i, false);
                popUp(keyboard);
            }
            return true;
        case kGUIAutoMapMenu:
            mapping.checkAutoMapMenu(autoMap, keyboard);
            popUp(autoMap);
            return true;
        case kGUIKeyboardFileMenu:
            if (value != 0.0f && fileMenu) {
                kbm.fillMenu(fileMenu, this);
                popUp(fileMenu);
            }
            return true;
        case kScaleListMenuMidi:
            if (value != 0.0f && selectMenu) {
                select.fillMenu(selectMenu, this, editor.octaveLabellingStart);
                popUp(selectMenu);
            }
            return true;
        default: return false;
    }
}

void ScaleInfoArea::valueChanged(CControl* control)
{
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (!menu) return;
    int index = -1;
    COptionMenu* chosen = menu->getLastItemMenu(index);
    if (!chosen) return;
    const int tag = chosen->getTag();
    if (mapping.choose(tag, index)) return;
    if (select.choose(tag, chosen, index)) return;
    kbm.choose(tag, chosen, index, editor.getFrame());
}

void ScaleInfoArea::refreshViews(Views stale)
{
    if (stale.has(View::scaleInfo)) refreshWanted = true;
}

void ScaleInfoArea::idle()
{
    nVaneTuningControlText* periods = editor.views.dualTuningControlText;
    if (!box && !periods) return;
    if (!refreshWanted) return;
    refreshWanted = false;
    const InfoValues values = readValues();
    if (box) box->update(values);
    if (periods) {
        PeriodRow row{values.period, values.savedPeriod, values.savedPeriodText, {}};
        // A reset click brings back the saved period, as the box's own
        // period fields do.
        row.resetToSaved = [this] { edits.resetToSaved(kScaleInfoPeriodLog); };
        showPeriods(*periods, row);
    }
    // The name, the description and the tonic link wherever else they show.
    editor.setParameter(kScaleName, 1.0f);
    editor.setParameter(kScaleInfo, 1.0f);
    editor.setParameter(kLinkTonicKey, values.linked ? 1.0f : 0.0f);
}

InfoValues ScaleInfoArea::readValues()
{
    InfoValues v;
    v.refChoices = edits.referenceKeyChoices();
    ScaleHandle& handle = plug.activeScale();
    std::lock_guard<Scale> lock(*handle);
    const ScaleDefinition& d = handle->definition;
    const ScaleDefinition& saved = handle->savedDefinition;
    v.steps = d.octsize;
    v.savedSteps = saved.octsize;
    v.mapSize = d.mapsize;
    v.savedMapSize = saved.mapsize;
    v.mapStart = d.tonickey;
    v.savedMapStart = saved.tonickey;
    v.period = float(ratioToSliderValue(d.period));
    v.savedPeriod = float(ratioToSliderValue(saved.period));
    v.savedPeriodText = intervalUnitsText(saved.period.value(), plug.getLIMConvert(), -1);
    v.refFreq = frequencyValue(d.reffreq);
    v.savedRefFreq = frequencyValue(saved.reffreq);
    v.linked = handle->tonicLinked;
    v.fromCreator = handle->scaleCache != nullptr;
    v.creatorAutoMapped = holdsAutoMapping(*handle);
    v.refIndex = indexIn(v.refChoices, d.refkey);
    v.savedRefIndex = indexIn(v.refChoices, saved.refkey);
    if (fineByDefault()) std::swap(v.coarseStep, v.fineStep);
    return v;
}

bool ScaleInfoArea::typed(int tag, const std::string& text)
{
    if (tag == kScaleInfo) {
        edits.setDescription(text);
        return true;
    }
    // The scale settings read the editor's own grammar (counts and
    // frequencies clamped, periods in every ratio form, keys as names or
    // numbers): the field hands the text to the editor.
    if (tag != kMapSizeSnap) return false;
    if (const std::optional<int> count = typedCount(text))
        edits.change(tag, float(*count), false);
    else
        alertRefusedText(text);
    return true;
}

}  // namespace rareri
