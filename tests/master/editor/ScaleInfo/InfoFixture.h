#pragma once
// The master with its drawn editor open headless, in a home of its own, for
// the scale information tests: helpers post through the editor's controls
// and menus, wait for the engine, and read the active scale back.

#include "Platform/kit/COptionMenu.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/PlugEd.h"
#include "Platform/kit/CFrame.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "master/editor/ScaleInfo/ScaleInfoBox.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "tests/Platform/os/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace rareri {

struct InfoFixture : ::testing::Test {
    struct Bundle {
        Bundle() { setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents"); }
        ~Bundle() { setBundleContentsFolder({}); }
    };
    struct IdleTimer {
        IdleTimer() { IdleRunLoop::offerHostTimer(&source); }
        ~IdleTimer() { IdleRunLoop::withdrawHostTimer(&source); }
        ManualTimerSource source;
    };

    InfoFixture()
    {
        // The effect's start-up records are applied before the views open:
        // the editor base's open flag is no atomic.
        plug->waitUntilIdle();
        editor().open(&window);
        settle();
    }
    ~InfoFixture() override { editor().close(); }

    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // The scale information box of the open editor.
    ScaleInfoBox* box() { return findBox(editor().getFrame()); }
    static ScaleInfoBox* findBox(CViewContainer* container)
    {
        for (CView* view : container->getChildren()) {
            if (auto* found = dynamic_cast<ScaleInfoBox*>(view)) return found;
            if (auto* inner = dynamic_cast<CViewContainer*>(view))
                if (ScaleInfoBox* found = findBox(inner)) return found;
        }
        return nullptr;
    }
    // A menu the scale information part keeps in the frame, by tag.
    COptionMenu* menu(int tag)
    {
        for (CView* view : editor().getFrame()->getChildren())
            if (auto* found = dynamic_cast<COptionMenu*>(view); found && found->getTag() == tag) return found;
        return nullptr;
    }

    // A control of the editor reports tag and value.
    void change(int tag, float value)
    {
        CControl control(CRect(), nullptr, tag);
        control.setValue(value);
        editor().valueChanged(&control);
        settle();
    }
    // The entry index of menu (or of its sub-menu) is chosen.
    void choose(COptionMenu* top, COptionMenu* menu, int index)
    {
        ASSERT_TRUE(top);
        ASSERT_TRUE(menu);
        top->popup();
        ASSERT_TRUE(top->choose(menu, index));
        settle();
    }
    // Text typed into a field's entry, key by key, and confirmed with Return.
    void typeKeys(CTTText& field, const std::string& text)
    {
        ASSERT_TRUE(field.openTextEntry()) << field.getTag();
        for (char c : text) {
            VstKeyCode key{};
            key.character = c;
            field.onKeyDown(key);
        }
        VstKeyCode confirm{};
        confirm.virt = VKEY_RETURN;
        field.onKeyDown(confirm);
    }
    // Typed, confirmed and applied.
    void typeInto(CTTText& field, const std::string& text)
    {
        typeKeys(field, text);
        settle();
    }
    // The engine has applied everything and the editor took it back.
    void settle()
    {
        plug->waitUntilIdle();
        editor().idle();
    }
    // A global scale morph macro: the MIDI selection then offers the morph
    // scale too.
    void addScaleMorphMacro()
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = kMacroTypeScaleMorph;
        plug->postEntry(std::move(insert));
        settle();
    }
    // Undo steps the engine keeps (read while its worker is idle): an edit
    // that posts nothing leaves their number as it was.
    size_t undoSteps() { return plug->undoHistory.size(); }
    ScaleDefinition active()
    {
        ScaleHandle& handle = plug->activeScale();
        std::lock_guard<Scale> lock(*handle);
        return handle->definition;
    }
    template <class F>
    void withActive(F f)
    {
        ScaleHandle& handle = plug->activeScale();
        std::lock_guard<Scale> lock(*handle);
        f(*handle);
    }

    TemporaryHome home;
    Bundle bundle;
    IdleTimer idleTimer;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

}  // namespace rareri
