#pragma once
// The master's editor open headless on a master effect of its own, on the
// bundle's layout, stepped by hand: each step applies what was posted, runs
// one idle step and draws. Its texts are those of the views in view-tree
// order, read after a drawing pass (labels take their texts as they draw).

#include "master/editor/PlugEd.h"
#include "tests/master/editor/SteppedEditor.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/editor/ScaleList/ScaleSelectorText.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rareri {

// Buttons whose state a new editor on a loaded state cannot share: UNDO and
// REDO follow the history, the reset buttons what was loaded or saved.
inline bool followsHistory(int tag)
{
    return tag == kGUIUndo || tag == kGUIRedo || tag == kResetTable || tag == kResetMapping || tag == kResetScale;
}

// The text a view shows, or the state a button or the scale list shows (a
// switch's side, whether a button can act, where the list is scrolled); none
// for views without either.
inline std::optional<std::string> shownText(CView* view)
{
    if (auto* button = dynamic_cast<CTextValueButton*>(view)) return button->getValue() > 0.5f ? "on" : "off";
    if (auto* kick = dynamic_cast<nTTKickButton*>(view); kick && !followsHistory(kick->getTag()))
        return std::string(kick->isActive() ? "active " : "inactive ") + kick->getText();
    if (auto* list = dynamic_cast<ScaleList*>(view)) {
        char scroll[32];
        std::snprintf(scroll, sizeof scroll, "scroll %.3f", list->getScrollY());
        return std::string(scroll);
    }
    if (auto* selector = dynamic_cast<ScaleSelectorText*>(view)) return selector->fittedText();
    if (auto* name = dynamic_cast<CNameTTText*>(view)) return name->fittedText();
    if (auto* field = dynamic_cast<CTTText*>(view)) return field->getText();
    // The status, help and macro lines before the labels they derive from.
    if (auto* line = dynamic_cast<nToolTips*>(view)) return std::string(line->getText());
    if (auto* label = dynamic_cast<CStaticTextLabel*>(view)) return label->getText();
    return std::nullopt;
}

// Views a comparison passes over (none without a test).
using SkippedView = std::function<bool(CView*)>;

inline void collectTexts(CView* view, std::vector<std::string>& out, const SkippedView& skipped = {})
{
    if (!view->isVisible() || (skipped && skipped(view))) return;
    // The saved period, too, is what was loaded or saved: a fresh editor on
    // a state shows the state's period there.
    if (auto* row = dynamic_cast<nDualCTTText*>(view->getParentView()); row && view == row->getSecond()) return;
    if (auto text = shownText(view)) {
        // The marks of unsaved changes ("*") compare with what was loaded or
        // saved, and a loaded state is the new baseline: a fresh editor on
        // it shows none.
        if (!text->empty() && text->back() == '*') text->pop_back();
        auto* control = dynamic_cast<CControl*>(view);
        // Whether the control takes edits shows as much as its text.
        const auto* canDisable = dynamic_cast<const nCanDisable*>(view);
        if (canDisable && canDisable->isDisabled()) *text += " (disabled)";
        out.push_back(std::to_string(control ? control->getTag() : -1) + " " + *text);
    }
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren()) collectTexts(child, out, skipped);
}

// What the graphs, their read-out and the keyboard draw as texts of their
// own (labels, octave numbers, the read-out's fields), drawn alone.
inline void collectDrawnTexts(CView* view, std::vector<std::string>& out)
{
    if (!view->isVisible()) return;
    if (dynamic_cast<Keyboard*>(view) || dynamic_cast<LineGraph*>(view) || dynamic_cast<GraphTooltip*>(view)) {
        CRecordingContext own;
        view->drawRect(&own, view->getViewSize());
        for (const std::string& text : own.texts()) out.push_back("drawn " + text);
        return;
    }
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren()) collectDrawnTexts(child, out);
}

struct OpenEditor {
    explicit OpenEditor(const std::string& state = {})
    {
        if (!state.empty()) {
            plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
            waitForWorker(*plug);
        }
        opened = editor().open(&window);
        step();
    }
    ~OpenEditor() { editor().close(); }
    SteppedEd& editor() { return *static_cast<SteppedEd*>(plug->getEditor()); }

    // The engine applies what was posted; the effect and the editor take one
    // idle step, and the editor draws.
    void step()
    {
        waitForWorker(*plug);
        // The host's idle timer: the effect's parameters follow its selections.
        plug->idle();
        editor().now += 1000;
        editor().idle();
        CRecordingContext context;
        CFrame* frame = editor().getFrame();
        frame->drawRect(&context, frame->getViewSize());
    }
    std::vector<std::string> texts(const SkippedView& skipped = {})
    {
        // A second pass: what the first drew may have rebuilt rows.
        CRecordingContext context;
        CFrame* frame = editor().getFrame();
        frame->drawRect(&context, frame->getViewSize());
        std::vector<std::string> out;
        collectTexts(frame, out, skipped);
        collectDrawnTexts(frame, out);
        return out;
    }
    std::string state()
    {
        void* data = nullptr;
        const int32_t size = plug->getChunk(&data, false);
        return std::string(static_cast<char*>(data), size_t(size));
    }
    template <typename View>
    View* viewWithTag(int tag)
    {
        std::function<View*(CView*)> walk = [&](CView* view) -> View* {
            if (auto* found = dynamic_cast<View*>(view); found && found->getTag() == tag) return found;
            if (auto* container = dynamic_cast<CViewContainer*>(view))
                for (CView* child : container->getChildren())
                    if (View* found = walk(child)) return found;
            return nullptr;
        };
        return walk(editor().getFrame());
    }
    void post(EDLEntryPtr entry) { plug->postEntry(std::move(entry)); }
    int active() { return plug->activeIndex.load(); }

    // No shared tuning library, whatever is installed: the changed and the
    // fresh master live in one process, where the second would find the
    // first holding the tuning and show that instead of its own state.
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    RareriBundleResources bundle;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeSteppedEditor);
    int window = 0;
    bool opened = false;
};

inline EDLEntryPtr insertAtEnd(OpenEditor& e, int32_t action)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(action);
    insert->scale = e.plug->scaleCount();
    return insert;
}

// The control with tag reports value (a press turns a switch or a
// heading to 1, a menu reports its entry), as its listener hears it.
inline void choose(OpenEditor& e, int tag, float value = 1.0f)
{
    CTagUpdate update(CRect(), nullptr, tag);
    update.setValue(value);
    e.editor().valueChanged(&update);
}

}  // namespace rareri
