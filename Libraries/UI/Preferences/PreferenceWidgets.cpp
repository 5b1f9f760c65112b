#include "Libraries/UI/Preferences/PreferenceWidgets.h"

#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/UiSettingsResource.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Preferences/Preferences.h"
#include "Libraries/UI/Preferences/UIPreferences.h"
#include "Libraries/UI/Preferences/VanePreferences.h"

void registerPreferenceWidgets(WidgetRegistry& registry)
{
    // The page reads and writes the editor's preferences, so only a VaneEd
    // makes it; the layout's tag is not used.
    registry.add("Preferences",
                 [](const LayoutElement& e) -> CView* {
                     auto* editor = dynamic_cast<VaneEd*>(&e.editor);
                     if (!editor) return nullptr;
                     return new VanePreferences(e.rect, e.frame, editor->editorTags().prefsChange, e.listener, editor,
                                                getTTFont("Montserrat-Bold"), e.text("pages"), e.integer("numPages"));
                 },
                 {"pages", "numPages"});
    // The button panel of the same preferences; a change is reported as the
    // preference page's is.
    registry.add("PreferencesPanel", [](const LayoutElement& e) -> CView* {
        auto* editor = dynamic_cast<VaneEd*>(&e.editor);
        if (!editor) return nullptr;
        return new Preferences(e.rect, e.listener, editor->editorTags().prefsChange, getTTFont("Montserrat-Bold"),
                               dynamic_cast<PlugBase*>(editor->getEffect()), editor->prefs());
    });
    // The UI settings panels edit a tree of their own, read from the bundle's
    // "uisettings".
    registry.add("UIPreferences",
                 [](const LayoutElement& e) -> CView* {
                     auto* panel = new UIPreferences(e.rect, e.listener, e.tag, getTTFont("Montserrat-Bold"),
                                                     dynamic_cast<PlugBase*>(e.editor.getEffect()));
                     panel->adoptSettings(readUiSettingsResource());
                     panel->showAllSections(!e.flag("metersAndMiscOnly"));
                     return panel;
                 },
                 {"metersAndMiscOnly"});
    registry.add("UIGraphPreferences",
                 [](const LayoutElement& e) -> CView* {
                     const char* category = e.text("category");
                     auto* panel = new UIGraphPreferences(e.rect, e.listener, e.tag, getTTFont("Montserrat-Bold"),
                                                          dynamic_cast<PlugBase*>(e.editor.getEffect()),
                                                          category ? category : "Graph");
                     panel->adoptSettings(readUiSettingsResource());
                     panel->setMenuFlag(e.flag("menusAbove"));
                     return panel;
                 },
                 {"category", "menusAbove"});
}
