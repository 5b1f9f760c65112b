#include "Libraries/UI/Preferences/PreferenceWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VaneEd.h"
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
}
