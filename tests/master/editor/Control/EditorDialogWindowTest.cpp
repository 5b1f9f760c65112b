// The master's file dialogs and the host's window around the editor, on a
// back end that stands in for it: a dialog is made transient for the
// top-level window, asking again while one is open brings that one to the
// front, and the host hiding the window for good cancels it.
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/os/FileDialogs.h"
#include "master/editor/PlugEd.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

constexpr unsigned long kHostWindow = 0x2a00007;
constexpr int kDialogProcess = 4321;

// The host's window as the editor's frame sees it.
struct HostWindowBackend : HeadlessFrameBackend {
    using HeadlessFrameBackend::HeadlessFrameBackend;
    unsigned long topLevelWindow() override { return kHostWindow; }
    bool topLevelShown() const override { return shown; }
    void raiseWindowOf(int processId) override { raised.push_back(processId); }
    bool shown = true;
    std::vector<int> raised;
};

HostWindowBackend* hostWindow = nullptr;

std::unique_ptr<CFrameBackend> makeHostWindowBackend(CFrame* frame, void*)
{
    auto backend = std::make_unique<HostWindowBackend>(frame);
    hostWindow = backend.get();
    return backend;
}

// A dialog shown by a program of its own, answered when the test says.
struct DialogProgram : FakeFileDialogs {
    int dialogProcess() const override { return isOpen() ? kDialogProcess : 0; }
};

struct DialogWindow : ::testing::Test, OpenMasterEditor {
    void SetUp() override
    {
        setFrameBackendFactory(makeHostWindowBackend);
        ASSERT_TRUE(openEditor());
        ASSERT_NE(hostWindow, nullptr);
        dialogs.holdAnswers = true;
        dialogs.answer = {"/tmp/chosen"};
        setFileDialogs(&dialogs);
    }
    void TearDown() override
    {
        setFileDialogs(nullptr);
        closeEditor();
        setFrameBackendFactory(nullptr);
        hostWindow = nullptr;
    }
    bool askToLoad()
    {
        return openFileDialog(editor().getFrame(), "Load folder", "/tmp", nullptr,
                              [this](const std::string& path) { chosen.push_back(path); });
    }

    DialogProgram dialogs;
    std::vector<std::string> chosen;
};

}  // namespace

TEST_F(DialogWindow, IsTransientForTheHostWindowAndRaisedWhenAskedAgain)
{
    ASSERT_TRUE(askToLoad());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].attachWindow, kHostWindow);
    EXPECT_TRUE(hostWindow->raised.empty());
    EXPECT_FALSE(askToLoad());
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(hostWindow->raised, std::vector<int>{kDialogProcess});
}

TEST_F(DialogWindow, EndsWhenTheHostHidesTheWindowForGood)
{
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "window shown" : "window hidden");
        hostWindow->shown = shown;
        ASSERT_TRUE(askToLoad());
        editor().idle();
        EXPECT_EQ(dialogs.isOpen(), shown);
        if (shown) dialogs.finish();
    }
    EXPECT_EQ(chosen, std::vector<std::string>{"/tmp/chosen"});
}
