// The host saves and loads the master's state on a thread of its own while
// the UI thread keeps the views' states: the kept view states are copied and
// replaced under the editor's settings lock, and a loaded state's editor
// settings wait for the UI thread's idle step.
#include "tests/master/editor/HeadlessMasterEditor.h"

#include <cJSON.h>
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

TEST_F(EditorStateThreads, AStateLoadedOnTheHostsThreadReachesTheEditorAtItsIdleStep)
{
    editor().uiPage = 0;
    const std::string saved = state();
    editor().uiPage = 1;
    std::thread host([&] { plug->setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false); });
    host.join();
    EXPECT_EQ(editor().uiPage, 1) << "not read on the host's thread";
    cJSON* meanwhile = plug->createStateJSON(false);
    const cJSON* page = cJSON_GetObjectItem(cJSON_GetObjectItem(meanwhile, "settings"), "uiPage");
    EXPECT_EQ(cJSON_GetNumberValue(page), 0.0) << "a state saved meanwhile keeps the loaded settings";
    cJSON_Delete(meanwhile);
    plug->waitUntilIdle();
    editor().idle();
    EXPECT_EQ(editor().uiPage, 0);
}

}  // namespace
