#include "VaneEdFixtures.h"

#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Platform/os/FileDialogs.h"

#include <memory>
#include <vector>

namespace {

// The host's window as the editor sees it: shown or hidden, and whether the
// dialog program's window has appeared, so that it can be attached to it.
class HostWindowBackend : public HeadlessFrameBackend {
public:
    using HeadlessFrameBackend::HeadlessFrameBackend;
    bool topLevelShown() const override { return shown; }
    bool attachWindowOf(int processId) override
    {
        attached.push_back(processId);
        return dialogShows;
    }
    bool shown = true;
    bool dialogShows = false;
    std::vector<int> attached;
};

std::unique_ptr<CFrameBackend> makeHostWindowBackend(CFrame* frame, void*)
{
    return std::make_unique<HostWindowBackend>(frame);
}

// Dialogs shown by a program of their own, as the desktop's are.
class ProgramDialogs : public FakeFileDialogs {
public:
    int dialogProcess() const override { return isOpen() ? 4242 : 0; }
};

struct DialogsTest : VaneEdFixture {
    DialogsTest()
    {
        dialogs.holdAnswers = true;
        setFileDialogs(&dialogs);
        setFrameBackendFactory(makeHostWindowBackend);
        open("<root>\n<CHorizontalSlider x=10 y=40 width=100 height=20 tag=kLevel/>\n</root>");
        setFrameBackendFactory(nullptr);
        window = static_cast<HostWindowBackend*>(editor->getFrame()->getBackend());
    }
    ~DialogsTest() override { setFileDialogs(nullptr); }
    static void ignore(const std::string&) {}

    ProgramDialogs dialogs;
    HostWindowBackend* window = nullptr;
};

}  // namespace

// Another editor's dialog is left alone; the editor's own is attached to the
// host's window once its window shows, and no more after that.
TEST_F(DialogsTest, TheEditorsDialogIsAttachedToTheHostsWindowOnceItShows)
{
    CFrame other(CRect(0, 0, 10, 10), nullptr, nullptr);
    ASSERT_TRUE(openFileDialog(&other, "Open", "/tmp", "tun", ignore));
    editor->idle();
    EXPECT_TRUE(window->attached.empty());
    dialogs.cancel(&other);

    ASSERT_TRUE(openFileDialog(editor->getFrame(), "Open", "/tmp", "tun", ignore));
    editor->idle();
    editor->idle();
    window->dialogShows = true;
    editor->idle();
    editor->idle();
    EXPECT_EQ(window->attached, (std::vector<int>{4242, 4242, 4242}));
    EXPECT_TRUE(dialogs.isOpen());
}

// The host hiding the editor's window (its close button) ends the dialog.
TEST_F(DialogsTest, HidingTheHostsWindowEndsTheEditorsDialog)
{
    ASSERT_TRUE(openFileDialog(editor->getFrame(), "Open", "/tmp", "tun", ignore));
    editor->idle();
    EXPECT_TRUE(dialogs.isOpen());
    window->shown = false;
    editor->idle();
    EXPECT_FALSE(dialogs.isOpen());
}
