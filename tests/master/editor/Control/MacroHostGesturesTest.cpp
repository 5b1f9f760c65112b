// A gesture on a macro's value ends every host gesture it began, and no
// other, whether the macro views open or close while it runs and whatever
// the macro became meanwhile. A global priority adjuster is marked as edited,
// never automated.
#include "master/model/Macro.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include <map>
#include <mutex>

using namespace rareri;
using namespace rareri::test;

namespace {

// The parameter index the gestures are begun and ended on, and whose editing state is checked
// afterwards.
constexpr int kFirstGlobalMacro = 8;

// Guards the two counters below, which the host callback writes and the test resets and reads.
std::mutex hostMutex;
std::map<int32_t, int> hostGestures;  // begun minus ended, per parameter
// Counts begins alone, so the adjuster cases can show that no gesture reached the host at all.
int hostGestureBegins = 0;

// Host callback: a begin-edit raises the parameter's open count and the begin total, an end-edit
// lowers the open count, and every other opcode is ignored.
intptr_t gestureHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    std::lock_guard<std::mutex> lock(hostMutex);
    if (opcode == audioMasterBeginEdit) ++hostGestures[index], ++hostGestureBegins;
    if (opcode == audioMasterEndEdit) --hostGestures[index];
    return 0;
}

struct MacroHostGestures : MacroFixture {
    // The effect is built on the counting host, so every gesture notice it sends lands in the
    // counters.
    MacroHostGestures() { plug = std::make_unique<Plug>(&gestureHost, &makeMasterEditor); }
    void TearDown() override { editor().close(); }
    void showViews(bool open)
    {
        if (open)
            ASSERT_TRUE(editor().open(&window));
        else
            editor().close();
    }
    void bypassFirstMacro()
    {
        // The macro list's own mutex is held while the first macro is bypassed mid-gesture.
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        plug->macros.macros[0]->bypass = true;
    }
};

}  // namespace

TEST_F(MacroHostGestures, EveryBegunHostGestureEnds)
{
    struct Case {
        const char* name;
        int type;
        bool viewsAtBegin, viewsAtEnd, bypassMidway;
        int hostBegins;
    };
    const Case cases[] = {
        {"adjuster, views closed", kMacroTypePriorityAdjuster, false, false, false, 0},
        {"adjuster, views open", kMacroTypePriorityAdjuster, true, true, false, 0},
        {"adjuster, views closed midway", kMacroTypePriorityAdjuster, true, false, false, 0},
        {"adjuster, views opened midway", kMacroTypePriorityAdjuster, false, true, false, 0},
        {"adjuster bypassed midway", kMacroTypePriorityAdjuster, true, true, true, 0},
        {"bend, views closed midway", kMacroTypeBend, true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        first->type = c.type;
        apply(std::move(first));
        // Views are opened or closed after inserting the macro and before the counters are
        // cleared.
        showViews(c.viewsAtBegin);
        {
            std::lock_guard<std::mutex> lock(hostMutex);
            // Clearing here leaves only what beginEdit/endEdit below send to the host.
            hostGestures.clear();
            hostGestureBegins = 0;
        }
        editor().beginEdit(kFirstGlobalMacro);
        if (c.bypassMidway) bypassFirstMacro();
        // The views change only when the case asks for a different state at the end than at the
        // start.
        if (c.viewsAtEnd != c.viewsAtBegin) showViews(c.viewsAtEnd);
        editor().endEdit(kFirstGlobalMacro);
        std::lock_guard<std::mutex> lock(hostMutex);
        // Whatever was begun must be ended on the same parameter: every begun-minus-ended count is
        // back to zero.
        for (const auto& [parameter, open] : hostGestures) EXPECT_EQ(open, 0) << "parameter " << parameter;
        EXPECT_EQ(hostGestureBegins, c.hostBegins);
        // The effect's own editing state for the parameter must end as well, not only the host's.
        EXPECT_FALSE(plug->isParameterEditing(kFirstGlobalMacro));
    }
}
