// Scale files dropped on the scale information box: exactly one scale file
// is taken and loaded into the active scale as one undo step.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "tests/master/editor/FileDrag.h"
#include "master/editor/ScaleInfo/ScaleInfoBox.h"

using namespace rareri;

namespace {

// Plain scale text whose count line says 5 and whose five ratios end at 2/1, so once it is loaded
// the active scale's octsize reads 5 instead of the 12 it had before.
const char* const kPentatonic = "! five.scl\nJust pentatonic\n5\n9/8\n5/4\n3/2\n5/3\n2/1\n";

}  // namespace

TEST(ScaleFileDrop, OnlyOneScaleFileIsTaken)
{
    struct Case {
        std::vector<std::string> paths;
        std::string taken;
    };
    // Each case pairs a drag's paths with the one path oneScaleFile should take, or empty text
    // when no path or more than one path is a scale file; upper-case extensions still count, and a
    // .kbm or .txt file alone is never taken.
    const Case cases[] = {
        {{"/a/one.scl"}, "/a/one.scl"},
        {{"/a/one.TUN"}, "/a/one.TUN"},
        {{"/a/one.VaveviDudir"}, "/a/one.VaveviDudir"},
        {{"/a/notes.txt", "/a/one.scl"}, "/a/one.scl"},
        {{"/a/one.scl", "/a/two.tun"}, ""},
        {{"/a/map.kbm"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        FileDrag drag(c.paths);
        EXPECT_EQ(oneScaleFile(&drag), c.taken);
    }
}

TEST_F(InfoFixture, ADroppedScaleFileLoadsIntoTheActiveScaleAsOneUndoStep)
{
    const std::string path = home.path() + "/five.scl";
    TemporaryHome::writeFile(path, kPentatonic);
    ScaleInfoBox* box = this->box();
    ASSERT_TRUE(box);
    // A creator-built scale leaves its creator first.
    plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    settle();

    // A drag holding two scale files is refused with 0, while a drag of one file is accepted with
    // 2, and moving it keeps that answer.
    FileDrag two({path, home.path() + "/other.tun"});
    EXPECT_EQ(box->onDragEnter(&two, CPoint()), 0);
    FileDrag one({path});
    ASSERT_EQ(box->onDragEnter(&one, CPoint()), 2);
    EXPECT_EQ(box->onDragMove(&one, CPoint()), 2);
    EXPECT_TRUE(box->onDrop(&one, CPoint()));
    settle();
    EXPECT_EQ(active().octsize, 5);
    withActive([](Scale& s) { EXPECT_FALSE(s.scaleCache); });

    // The undo entry alone brings back the 12 steps and the cache, so the drop's load was a single
    // step.
    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo));
    settle();
    EXPECT_EQ(active().octsize, 12);
    withActive([](Scale& s) { EXPECT_TRUE(s.scaleCache); });
}
