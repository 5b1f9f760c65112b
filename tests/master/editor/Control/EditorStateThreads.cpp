// The host saves and loads the master's state on a thread of its own while
// the UI thread keeps the views' states and ticks: the kept view states are
// copied and replaced under the editor's settings lock, and a loaded state's
// editor settings wait for the UI thread's idle step.
#include "Platform/kit/CFrame.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "tests/master/editor/FindView.h"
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
    void load(const std::string& saved) { plug->setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false); }
    // The state with the editor on page `page`.
    std::string stateOnPage(int page)
    {
        const int shown = editor().uiPage;
        editor().uiPage = page;
        std::string saved = state();
        editor().uiPage = shown;
        return saved;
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
    editor().uiPage = 1;
    const std::string saved = stateOnPage(0);
    std::thread host([&] { load(saved); });
    host.join();
    EXPECT_EQ(editor().uiPage, 1) << "read on the host's thread";
    cJSON* meanwhile = plug->createStateJSON(false);
    const cJSON* page = cJSON_GetObjectItem(cJSON_GetObjectItem(meanwhile, "settings"), "uiPage");
    EXPECT_EQ(cJSON_GetNumberValue(page), 0.0) << "a state saved meanwhile keeps the loaded settings";
    cJSON_Delete(meanwhile);
    editor().idle();
    EXPECT_EQ(editor().uiPage, 0);
}

// A save on the host's thread writes the settings the UI thread last kept: it
// never reads the views, which the UI thread scrolls and frees as it closes.
TEST_F(EditorStateThreads, TheHostSavesStateWhileTheUiThreadOpensScrollsAndClosesTheEditor)
{
    std::atomic<bool> done{false};
    std::latch started(2);
    std::thread host([&] {
        started.arrive_and_wait();
        while (!done.load()) EXPECT_FALSE(state().empty());
    });
    started.arrive_and_wait();
    for (int round = 0; round < 4; ++round) {
        editor().close();
        ASSERT_TRUE(editor().open(&window));
        auto* list = findView<ScaleList>(editor().getFrame());
        ASSERT_NE(list, nullptr);
        for (float scroll : {1.0f, 0.0f, 0.5f}) {
            list->setScrollY(scroll);
            editor().idle();
        }
    }
    editor().uiPage = 2;
    editor().idle();
    done.store(true);
    host.join();
    cJSON* tree = nullptr;
    std::thread([&] { tree = plug->createStateJSON(false); }).join();
    const cJSON* page = cJSON_GetObjectItem(cJSON_GetObjectItem(tree, "settings"), "uiPage");
    EXPECT_EQ(cJSON_GetNumberValue(page), 2.0) << "the settings of the UI thread's last step";
    cJSON_Delete(tree);
}

// While the editor is closed its idle step may run on the plug-in's own timer
// thread: a state the host loads on its thread (the one that opened the
// editor) waits for that step instead of being read beside it.
TEST_F(EditorStateThreads, AStateLoadedWhileTheTimerThreadRunsTheClosedEditorsIdleWaitsForIt)
{
    const std::string pages[] = {stateOnPage(0), stateOnPage(1)};
    editor().close();
    std::atomic<bool> done{false};
    std::latch started(2);
    std::thread timer([&] {
        started.arrive_and_wait();
        while (!done.load()) editor().idle();
        editor().idle();
    });
    started.arrive_and_wait();
    for (int n = 0; n < 20; ++n) load(pages[n % 2]);
    done.store(true);
    timer.join();
    EXPECT_EQ(editor().uiPage, 1) << "the last state loaded";
}

// The UI thread's tick reads what a loaded state's settings ask (the mode, the
// relayout): the host's loads leave them to it.
TEST_F(EditorStateThreads, TheUiThreadTicksWhileTheHostLoadsStates)
{
    const std::string pages[] = {stateOnPage(0), stateOnPage(1)};
    std::atomic<bool> done{false};
    std::latch started(1);
    std::thread host([&] {
        started.count_down();
        for (int n = 0; n < 20; ++n) load(pages[n % 2]);
        done.store(true);
    });
    started.wait();
    while (!done.load()) editor().idle();
    host.join();
    editor().idle();
    EXPECT_EQ(editor().uiPage, 1) << "the last state loaded";
}

}  // namespace
