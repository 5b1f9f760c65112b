#pragma once
// The macro tests' pieces: the effect with its editor on the bundle's
// resources, a poster that keeps what the views post, macros put in place
// through the engine, and the views found in an open editor.

#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/Macros/MacroArea.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/PlugEd.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/editor/TypeInto.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rareri::test {

using BundleResources = RareriBundleResources;

// Menus whose choices the test runs itself.
// Keeps the control of the last report (for a menu, the (sub-)menu holding
// the choice).
struct ListenerStub : CControlListener {
    void valueChanged(CControl* control) override { reported = control; }
    CControl* reported = nullptr;
};

// Keeps every record and gesture instead of sending them.
class RecordingPoster : public MacroPoster {
public:
    void post(EDLEntryPtr entry) override { posted.push_back(std::move(entry)); }
    void beginGroup() override { events.push_back("begin"); }
    void endGroup() override { events.push_back("end"); }
    void setParameterGesture(int parameter, float normalised) override
    {
        events.push_back("gesture " + std::to_string(parameter));
        gestureValue = normalised;
    }
    float normalisedOf(int, float plain) override { return plain / 127.0f; }
    void setLearnTarget(int target) override { learning = target; }
    int learnTarget() override { return learning; }

    template <typename Record>
    const Record& only()
    {
        EXPECT_EQ(posted.size(), 1u);
        return static_cast<const Record&>(*posted.at(0));
    }

    std::vector<EDLEntryPtr> posted;
    std::vector<std::string> events;
    float gestureValue = -1;
    int learning = -1;
};

// A record that adds a group of one step, moved by 81/80, at position entry
// of the Bend macro's groups (scale -1: a global macro).
inline EDLEntryPtr bendGroupRecord(int scale, int macro, int step, int entry)
{
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, scale, macro);
    auto group = std::make_unique<StepMod>();
    group->amount = Ratio{81, 80};
    group->steps = {step};
    insert->ratioMods.push_back(std::move(group));
    insert->stepModIndex = entry;
    return insert;
}

struct MacroFixture : ::testing::Test {
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }

    // Appends a macro of the type to the global list (or the active scale's).
    void addMacro(int type, bool scale = false)
    {
        const int position = MacroPageAccess(*plug, scale).count();
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle,
                                                          scale ? plug->activeIndex.load() : -1, position);
        insert->type = type;
        post(*plug, std::move(insert));
    }
    // Applies one record through the engine and waits.
    void apply(EDLEntryPtr entry) { post(*plug, std::move(entry)); }
    Macro& globalMacro(int n) { return *plug->macros.macroAt(n); }
    // Sends a control change of the editor, as a control of the layout does.
    void control(int tag, float value)
    {
        CTagUpdate update(CRect(), nullptr, tag);
        update.setValue(value);
        editor().valueChanged(&update);
        waitForWorker(*plug);
        // Values of editor tags reach their controls on the idle step.
        editor().idle();
    }
    // The first view of the class in the open editor (that fits).
    template <typename View>
    View* find(const std::function<bool(View&)>& fits = {})
    {
        std::function<View*(CView*)> walk = [&](CView* view) -> View* {
            if (auto* found = dynamic_cast<View*>(view); found && (!fits || fits(*found))) return found;
            if (auto* container = dynamic_cast<CViewContainer*>(view))
                for (CView* child : container->getChildren())
                    if (View* found = walk(child)) return found;
            return nullptr;
        };
        CFrame* frame = editor().getFrame();
        return frame ? walk(frame) : nullptr;
    }

    BundleResources bundle;
    ManualIdleTimer idleTimer;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

}  // namespace rareri::test
