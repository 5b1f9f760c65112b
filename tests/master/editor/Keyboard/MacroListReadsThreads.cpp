// The editor reads the macro lists and the active scale every frame (the
// scale list asks whether a Scale morph macro follows the morph scale, the
// keyboard takes the macros' transposition and draws its keys) while the edit
// worker inserts and removes macros and changes the map size: every read goes
// under the lock of what it reads.
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "Platform/kit/CRecordingContext.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/Macro.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace rareri;

TEST_F(InfoFixture, MacroListsAndTheMapAreReadUnderTheirLocks)
{
    Keyboard* keyboard = findView<Keyboard>(editor().getFrame());
    ASSERT_NE(keyboard, nullptr);
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread edits([&] {
        started.count_down();
        for (int n = 0; !stop.load(); ++n) {
            const int list = n % 2 == 0 ? -1 : 0;  // the global list, then the active scale's
            auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0);
            insert->type = n % 4 < 2 ? kMacroTypeScaleMorph : kMacroTypeTranspose;
            plug->postEntry(std::move(insert));
            auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, list, 0);
            remove->indices = {0};
            plug->postEntry(std::move(remove));
            plug->postEntry(std::make_unique<MapEDLEntry>(0, 7 + n % 6, -1));
            plug->waitUntilIdle();
        }
    });
    started.wait();
    for (int frame = 0; frame < 300; ++frame) {
        editor().idle();
        plug->hasActiveType4Macro();
        plug->macroKeyOffset(true, true, nullptr);
        CRecordingContext context;
        keyboard->drawRect(&context, keyboard->getViewSize());
    }
    stop.store(true);
    edits.join();
}
