// The MIDI file drop frame: which drags it takes, what it tells its
// listener, and the paths it hands over during the drop.
#include "master/editor/MidiFiles/MiddleBoxDragFrame.h"
#include "tests/master/editor/MidiFiles/MidiFixtures.h"

#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDragContainer.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

// Records the values it is told and, on a drop, the frame's paths.
struct Listener : CControlListener {
    // Each reported value is recorded; on 797, the drop report, it also takes the paths from the
    // frame that is dropping at that moment, since the frame hands them over only during the drop.
    void valueChanged(CControl* control) override
    {
        values.push_back(control->getValue());
        if (control->getValue() == 797.0f && MiddleBoxDragFrame::dropping())
            MiddleBoxDragFrame::dropping()->collectMidiFiles(dropped);
    }
    std::vector<float> values;
    std::vector<std::string> dropped;
};

struct DropFrameFixture : ::testing::Test {
    MiddleBoxDragFrame* make()
    {
        MiddleBoxDragFrame::Questions questions;
        // The questions read the fixture's fields each time they are asked, so a test that changes
        // full changes what the frame refuses on the next drag.
        questions.scaleListFull = [this] { return full; };
        questions.exportFolder = [this] { return exportFolder; };
        return new MiddleBoxDragFrame(CRect(0, 0, 100, 50), nullptr, 748, 0, 0, 0, 4, &listener, questions);
    }
    Listener listener;
    bool full = false;
    std::string exportFolder = "/tmp/export.1/";
};

TEST_F(DropFrameFixture, AcceptsMidiFilesFromOutsideItsExportAndHandsOverOnlyThem)
{
    MiddleBoxDragFrame* frame = make();
    FileDrag mixed({"/home/a/notes.txt", "/home/a/tune.MID", "/home/a/b.mid"});
    // 2 whenever the drag holds at least one MIDI file, whatever else comes with it; tune.MID
    // shows the extension matches without regard to case.
    EXPECT_EQ(frame->onDragEnter(&mixed, {}), 2);
    EXPECT_EQ(frame->onDragMove(&mixed, {}), 2);
    EXPECT_TRUE(frame->onDrop(&mixed, {}));
    // Lit, dropped, and out again: no drag-leave follows a drop.
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 797.0f, 0.0f}));
    EXPECT_EQ(listener.dropped, (std::vector<std::string>{"/home/a/tune.MID", "/home/a/b.mid"}));
    // Once the drop is over no frame is dropping, and collectMidiFiles empties the vector it is
    // given ("x" goes) and adds nothing.
    EXPECT_EQ(MiddleBoxDragFrame::dropping(), nullptr);
    std::vector<std::string> after{"x"};
    frame->collectMidiFiles(after);
    EXPECT_TRUE(after.empty());
    frame->forget();
}

TEST_F(DropFrameFixture, RefusesItsOwnExportsNonMidiFilesAndAFullList)
{
    MiddleBoxDragFrame* frame = make();
    // A file inside the frame's own export folder is refused.
    FileDrag own({"/tmp/export.1/tune.mid"});
    FileDrag text({"/home/a/notes.txt", "/home/a/middle"});
    FileDrag outside({"/home/a/tune.mid"});
    EXPECT_EQ(frame->onDragEnter(&own, {}), 0);
    EXPECT_EQ(frame->onDragEnter(&text, {}), 0);
    EXPECT_EQ(frame->onDragMove(&text, {}), 0);
    EXPECT_TRUE(frame->onDrop(&text, {}));  // taken, but nothing happens
    EXPECT_TRUE(listener.values.empty());
    // With the list full, a MIDI file from outside is refused and its drop returns false.
    full = true;
    EXPECT_EQ(frame->onDragEnter(&outside, {}), 0);
    EXPECT_FALSE(frame->onDrop(&outside, {}));
    full = false;
    EXPECT_EQ(frame->onDragEnter(&outside, {}), 2);
    frame->onDragLeave(&outside, {});
    // Only the last enter and its leave were reported: 1, then 0.
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));
    // A null drag gets -1.
    EXPECT_EQ(frame->onDragMove(nullptr, {}), -1);
    frame->forget();
}

}  // namespace
