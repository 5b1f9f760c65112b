// The host saves the master's state on a thread of its own while the UI
// thread keeps the views' states: the kept view states are copied and
// replaced under the editor's settings lock.
#include "tests/master/editor/HeadlessMasterEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>

using namespace rareri;

namespace {

struct EditorStateThreads : ::testing::Test, HeadlessMasterEditor {
    EditorStateThreads() { EXPECT_TRUE(editor().open(&window)); }
    ~EditorStateThreads() override { editor().close(); }
    std::string state()
    {
        void* data = nullptr;
        const int32_t size = plug->getChunk(&data, false);
        return std::string(static_cast<char*>(data), size_t(size));
    }
};

TEST_F(EditorStateThreads, TheHostSavesStateWhileTheUiThreadKeepsTheViewStates)
{
    std::atomic<bool> done{false};
    std::latch started(1);
    std::thread host([&] {
        started.count_down();
        for (int n = 0; n < 200; ++n) EXPECT_FALSE(state().empty());
        done.store(true);
    });
    started.wait();
    while (!done.load()) editor().storeViewState();
    host.join();
}

}  // namespace
