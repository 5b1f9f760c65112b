/*
 * Registers the layout type names that the master's editor makes itself. Each maker builds its
 * view from the layout element and, where other areas need it, stores the pointer in editor.views.
 * A container maker runs before the table it holds; putTableInto then hands the table to the
 * container stored for its box. The scale-creator section makes one page per creator and has the
 * creators' area fill each page.
 */
#include "master/editor/MasterViews.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/PlugEd.h"
#include "master/editor/TuningControlText.h"
#include "master/engine/Plug.h"

namespace rareri {

namespace {

// The font is looked up on every call rather than kept.
const stbtt_fontinfo* font() { return getTTFont("Montserrat-Bold"); }

constexpr uint32_t kAccent = textColour(190, 143, 87);
constexpr uint32_t kValue = textColour(139, 175, 198);
constexpr uint32_t kGreyText = textColour(128, 128, 128);
constexpr uint32_t kGreyKit = 0xff808080;
// The heading band of every container (red 22, green 46, blue 64).
constexpr uint32_t kHeadingBand = 0xff402e16;
// Kit words of the list colours: selection (11, 23, 32), separators (16, 28, 38).
constexpr uint32_t kSelection = 0xff20170b;
constexpr uint32_t kSeparator = 0xff261c10;
constexpr uint32_t kSelectedText = textColour(204, 204, 204);
// The tag of the creator pages: its value is the creator shown.
constexpr int kGUIScaleCreator = 753;

// Pairs a layout name with the box that its container fills.
struct ContainerName {
    const char* name;
    TableBox table;
};

// The scale list's and the macro lists' containers are made by their own
// areas, with the tables inside.
constexpr ContainerName kContainerNames[] = {
    {"TuningTableContainer", TableBox::tuningTable},
    {"GeneratorListContainer", TableBox::generatorList},
    {"PrimeTableContainer", TableBox::macroPrimeTable},
};

}  // namespace

nTable* MasterViews::table(TableBox which) const
{
    // With no container stored for the box, the result is null.
    nTableContainer* c = containers[size_t(which)];
    return c ? c->getTable() : nullptr;
}

void putTableInto(MasterViews& views, TableBox box, nTable* table)
{
    if (nTableContainer* c = views.container(box)) c->setTable(table);
}

void registerMasterViews(WidgetRegistry& registry, PlugEd& editor)
{
    // The tuning texts' registration reports the period row it makes, and the editor keeps it.
    registerTuningControlTexts(registry, [&editor](nVaneTuningControlText* row) {
        editor.views.dualTuningControlText = row;
    });
    for (const ContainerName& c : kContainerNames) {
        // The box is copied into the maker, which runs later, when the layout is built; editor is
        // captured by reference and must outlive the registry's use of these makers.
        const TableBox table = c.table;
        registry.add(c.name, [&editor, table](const LayoutElement& e) -> CView* {
            auto* container = new nTableContainer(e.rect, e.frame, -1, e.listener, font(), 25, 4, kHeadingBand);
            // A later container with the same box replaces the stored one, so a table made after
            // it goes into the newest container.
            editor.views.container(table) = container;
            return container;
        });
    }
    registry.add("GeneratorList", [&editor](const LayoutElement& e) -> CView* {
        auto* list = new nLazyTable(e.rect, e.frame, e.tag, e.listener, &editor, 24, 2, font(), 2048, false, 0,
                                    kSelectedText, kSelection, kSeparator);
        list->setHorizontalScrolling(false);
        list->setMargins(8, 2, 8, 2);
        // Left outside any container when the layout made no generator list container first.
        putTableInto(editor.views, TableBox::generatorList, list);
        return list;
    });
    registry.add("nTTLabelledKickButton2",
                 [](const LayoutElement& e) -> CView* {
                     return new nTTLabelledKickButton(e.rect, e.listener, e.tag, font(), e.text("text"),
                                                      float(largeFontSize), kAccent, 0x00808080, 1, e.text("label"),
                                                      float(largeFontSize), kValue, true);
                 },
                 {"text", "label"});
    registry.add("ConnectionInfoText", [&editor](const LayoutElement& e) -> CView* {
        auto* line = new nToolTips(e.rect, e.tag, font(), kAccent, kGreyKit, false);
        line->setAlignment(1);
        line->setShowIcon(false);
        // Stored so the editor can write status text into it.
        editor.views.connectionInfoText = line;
        return line;
    });
    registry.add("MacroInfoText", [&editor](const LayoutElement& e) -> CView* {
        auto* line = new nToolTips(e.rect, e.tag, font(), kGreyText, kGreyKit, false);
        line->setAlignment(0);
        line->setFontSize(mediumFontSize);
        line->setShowIcon(false);
        // Kept for the editor's macro information text.
        editor.views.macroInfoText = line;
        return line;
    });
    registry.add("TextDisplay",
                 [](const LayoutElement& e) -> CView* {
                     // A missing fontsize falls back to mediumFontSize, and a missing colour to
                     // the grey text colour.
                     return new nTextDisplay(e.rect, e.tag, e.text("text"), font(), 1,
                                             float(e.integerOr("fontsize", mediumFontSize)), true,
                                             e.textColour("col", kGreyText));
                 },
                 {"text", "fontsize", "col"});
    registry.add("ScaleCreatorControlSection", [&editor](const LayoutElement& e) -> CView* {
        auto* section = new CGViewContainer(e.rect, e.frame);
        section->setTransparency(true);
        // The pages fill the section from its own origin, so all of them lie on top of one
        // another.
        const CRect inside(0, 0, e.rect.width(), e.rect.height());
        // Cleared so that a rebuilt layout does not keep the pages of an earlier view tree.
        editor.views.creatorPages.clear();
        const int count = editor.effect().scaleCreators().creatorCount();
        for (int c = 0; c < count; ++c) {
            auto* page = new nPage(inside, e.frame, kGUIScaleCreator, c);
            page->setTransparency(true);
            page->setValue(0);
            // With fillCreatorPage unset, a page stays empty.
            if (editor.views.fillCreatorPage) editor.views.fillCreatorPage(*page, c);
            section->addView(page);
            // The index in creatorPages equals the creator number, because pages are pushed in
            // creator order.
            editor.views.creatorPages.push_back(page);
        }
        return section;
    });
}

}  // namespace rareri
