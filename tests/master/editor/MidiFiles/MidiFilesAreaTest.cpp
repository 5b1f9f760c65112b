// The MIDI files of the master's editor on the master effect: subset scales
// and conversions of small files, with what they post and what they write.
#include "master/editor/MidiFiles/MidiFilesArea.h"
#include "master/editor/MidiFiles/MiddleBoxDragFrame.h"
#include "tests/master/editor/FileDrag.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/FileDialogs.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "tests/master/editor/MidiFiles/MidiFixtures.h"
#include "tests/master/editor/Creators/AreaFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace rareri;
namespace fs = std::filesystem;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Exported files stay after their folder is replaced or the editor goes, so
// the exports of these tests go to a temporary folder of their own, removed
// at the end.
class PrivateTemporaryFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("orvix-midi-exports-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder); }

private:
    fs::path folder;
};

const auto* const exports = ::testing::AddGlobalTestEnvironment(new PrivateTemporaryFolder);

struct MidiFilesFixture : AreaFixture<MidiFilesArea> {
    MidiFilesFixture()
    {
        char pattern[] = "/tmp/orvix-midi-area-test-XXXXXX";
        folder = ::mkdtemp(pattern);
        Alerts::getInstance().takeAll();
    }
    ~MidiFilesFixture() override { fs::remove_all(folder); }
    std::string save(const std::string& name, const MidiFile& file)
    {
        fs::create_directories((folder / name).parent_path());
        std::string error;
        EXPECT_TRUE(writeMidiFile((folder / name).string(), file, error));
        return (folder / name).string();
    }
    MidiFile exportedFile(const std::string& name)
    {
        MidiFile file;
        std::string error;
        EXPECT_TRUE(readMidiFile(area->exportFolder().path() + name, file, error)) << name;
        return file;
    }
    // Makes the keys of the active scale's map positions unmapped.
    void unmap(std::initializer_list<int> positions)
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        for (int p : positions) active->setMappingEntry(p, -1, true);
    }
    // A second scale after the first: 24 equal steps.
    void insertFinerScale()
    {
        auto finer = std::make_unique<ScaleHandle>(new Scale(*plug->activeScale()));
        {
            Scale& s = **finer;
            std::lock_guard<Scale> lock(s);
            s.setNumSteps(24);
            for (int i = 0; i < 23; ++i) s.setStepRatio(i, 1, std::pow(2.0, (i + 1) / 24.0), 1.0);
            s.setMapSize(24);
            s.autoMap(601, true);
        }
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
        insert->indices = {1};
        insert->scales.push_back(std::move(finer));
        post(*plug, std::move(insert));
    }


    fs::path folder;
};

TEST_F(MidiFilesFixture, SubsetOfDroppedFilesInsertsAndSelectsTheScaleAndExportsItsNotes)
{
    const std::array<double, kNumKeys> before = publishedTable(*plug);
    const std::string name = scaleName(*plug, 0);
    const MidiFile piece = notesFile({60, 64, 67, 72, 55});
    area->droppedMidiFiles = {save("piece.mid", piece)};
    EXPECT_TRUE(area->controlChanged(kGUICreateSubsetFromMidi, 1.0f));
    waitForWorker(*plug);

    EXPECT_TRUE(area->droppedMidiFiles.empty());
    ASSERT_EQ(plug->scaleCount(), 2);
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(scaleName(*plug, 1), name + " (subset)");
    EXPECT_EQ(stepCount(*plug, 1), 3);

    const MidiFile written = exportedFile("piece.mid");
    EXPECT_EQ(noteOnKeys(written), (std::vector<int>{60, 61, 62, 63, 59}));
    EXPECT_EQ(withoutKeys(written), withoutKeys(piece));
    // Each note sounds as it did.
    const std::array<double, kNumKeys> after = publishedTable(*plug);
    const std::vector<int> oldKeys = noteOnKeys(piece), newKeys = noteOnKeys(written);
    for (size_t i = 0; i < oldKeys.size(); ++i)
        EXPECT_NEAR(after[size_t(newKeys[i])], before[size_t(oldKeys[i])], 1e-6) << oldKeys[i];

    // One undo step takes the scale and its selection back.
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(plug->scaleCount(), 1);
    EXPECT_EQ(plug->activeIndex.load(), 0);
}

// A piece that never plays the tonic: its lowest step becomes the subset's
// tonic on key T, which sounds at the source's tonic frequency.
TEST_F(MidiFilesFixture, ASubsetWithoutTheTonicPutsItsLowestStepAtTheTonicFrequency)
{
    const std::array<double, kNumKeys> before = publishedTable(*plug);
    area->droppedMidiFiles = {save("piece.mid", notesFile({62, 65, 74}))};
    EXPECT_TRUE(area->controlChanged(kGUICreateSubsetFromMidi, 1.0f));
    waitForWorker(*plug);
    ASSERT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(noteOnKeys(exportedFile("piece.mid")), (std::vector<int>{60, 61, 62}));
    const std::array<double, kNumKeys> after = publishedTable(*plug);
    EXPECT_NEAR(after[60], before[60], 1e-6);
    EXPECT_NEAR(after[61] / after[60], before[65] / before[62], 1e-9);
}

TEST_F(MidiFilesFixture, FilesThatGiveNoScaleAlertAndPostAndWriteNothing)
{
    unmap({1, 3});
    std::ofstream(folder / "damaged.mid") << "MThd\x00\x00\x00\x06 not a file";
    // A readable piece padded past the size no MIDI file reaches.
    std::vector<uint8_t> huge = writeMidiFile(notesFile({60, 64, 67}));
    huge.resize(kMaxMidiFileBytes + 1024 * 1024);
    std::ofstream(folder / "huge.mid", std::ios::binary).write(reinterpret_cast<const char*>(huge.data()),
                                                               std::streamsize(huge.size()));
    const struct {
        const char* name;
        std::vector<std::string> files;
        const char* alert;
    } cases[] = {
        {"unmapped notes only", {save("unmapped.mid", notesFile({61, 63, 73, 49}))}, kNoMappedNotesAlert},
        {"no notes at all", {save("empty.mid", notesFile({}))}, kNoMappedNotesAlert},
        {"a damaged file", {(folder / "damaged.mid").string()}, "1 MIDI file could not be read"},
        {"a file over the size cap", {(folder / "huge.mid").string()}, "huge.mid is larger than 16 MB"},
    };
    ASSERT_FALSE(plug->canUndo());
    for (const auto& c : cases) {
        area->droppedMidiFiles = c.files;
        area->controlChanged(kGUICreateSubsetFromMidi, 1.0f);
        waitForWorker(*plug);
        EXPECT_EQ(plug->scaleCount(), 1) << c.name;
        EXPECT_FALSE(plug->canUndo()) << c.name;
        EXPECT_TRUE(area->exportFolder().path().empty()) << c.name;
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_NE(alerts[0].message.find(c.alert), std::string::npos) << c.name << ": " << alerts[0].message;
    }
}

// A drop with several unreadable files says so once, with their number, and
// the readable file still makes its scale.
TEST_F(MidiFilesFixture, UnreadableFilesOfADropGiveOneAlertWithTheirNumber)
{
    std::ofstream(folder / "damaged.mid") << "MThd\x00\x00\x00\x06 not a file";
    area->droppedMidiFiles = {(folder / "damaged.mid").string(), save("piece.mid", notesFile({60, 64, 67})),
                              (folder / "missing.mid").string()};
    area->controlChanged(kGUICreateSubsetFromMidi, 1.0f);
    waitForWorker(*plug);
    EXPECT_EQ(plug->scaleCount(), 2);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "2 MIDI files could not be read and were skipped");
}

// The buttons' release reports (value 0) leave the dropped files alone.
TEST_F(MidiFilesFixture, TheButtonsReleaseDoesNothing)
{
    area->droppedMidiFiles = {save("piece.mid", notesFile({60, 64, 67}))};
    for (int tag : {kGUICreateSubsetFromMidi, kGUIConvertMidiFromScale, kGUIConvertMidiToScale, kGUICloseProcessMIDI}) {
        EXPECT_TRUE(area->controlChanged(tag, 0.0f)) << tag;
        waitForWorker(*plug);
        EXPECT_EQ(area->droppedMidiFiles.size(), 1u) << tag;
    }
    EXPECT_EQ(plug->scaleCount(), 1);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
}

TEST_F(MidiFilesFixture, AFullListRefusesTheSubsetAndKeepsTheDroppedFiles)
{
    auto fill = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    for (int i = 1; i < 128; ++i) {
        fill->indices.push_back(i);
        fill->scales.push_back(std::make_unique<ScaleHandle>(new Scale(*plug->activeScale())));
    }
    post(*plug, std::move(fill));
    ASSERT_EQ(plug->scaleCount(), 128);
    const int active = plug->activeIndex.load();
    area->droppedMidiFiles = {save("piece.mid", notesFile({60, 64, 67}))};
    // The button reports its press and then its release.
    area->controlChanged(kGUICreateSubsetFromMidi, 1.0f);
    area->controlChanged(kGUICreateSubsetFromMidi, 0.0f);
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), active);
    EXPECT_TRUE(area->exportFolder().path().empty());
    EXPECT_EQ(area->droppedMidiFiles.size(), 1u);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, kScaleListFullAlert);
}

TEST_F(MidiFilesFixture, ConversionToAnotherScaleSelectsItAndWritesEachFileUnderItsOwnName)
{
    insertFinerScale();
    ASSERT_EQ(plug->scaleCount(), 2);

    area->controlChanged(kConvertMidiDestScaleSelectMenu, 1.0f);
    EXPECT_EQ(editor().midiConvertDestScale, 1);
    const MidiFile first = notesFile({60, 61, 66}), second = notesFile({72, 59});
    area->droppedMidiFiles = {save("a/tune.mid", first), save("b/tune.mid", second)};
    area->controlChanged(kGUIConvertMidiToScale, 1.0f);
    waitForWorker(*plug);

    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(noteOnKeys(exportedFile("tune.mid")), (std::vector<int>{60, 62, 72}));
    EXPECT_EQ(noteOnKeys(exportedFile("tune 2.mid")), (std::vector<int>{84, 58}));
    EXPECT_EQ(withoutKeys(exportedFile("tune 2.mid")), withoutKeys(second));
    EXPECT_FALSE(area->exportFolder().taken);

    // The drag out marks the export taken; the files dragged stay when the
    // editor goes, for the program they were dragged into.
    area->controlChanged(kGUIExportMidi, -1.0f);
    EXPECT_TRUE(area->exportFolder().taken);
    const std::string made = area->exportFolder().path();
    area.reset();
    EXPECT_TRUE(fs::exists(made + "tune.mid"));
}

// A convert item's dialog converts between the scale it chose and the scale
// active when it opened, whichever scale is active when it answers.
TEST_F(MidiFilesFixture, AConversionDialogConvertsWithTheScaleActiveWhenItOpened)
{
    insertFinerScale();
    ASSERT_EQ(plug->scaleCount(), 2);
    ASSERT_EQ(plug->activeIndex.load(), 0);
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    dialogs.holdAnswers = true;
    dialogs.answer = {save("tune.mid", notesFile({60, 62, 72}))};
    // Files written in the finer scale, to the active one.
    area->controlChanged(kConvertMidiFromMenu, 1.0f);
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0));
    ASSERT_EQ(plug->activeIndex.load(), 1);
    dialogs.finish();
    setFileDialogs(nullptr);
    waitForWorker(*plug);
    EXPECT_EQ(noteOnKeys(exportedFile("tune.mid")), (std::vector<int>{60, 61, 66}));
}

TEST_F(MidiFilesFixture, ConvertPicksStepAroundTheActiveScaleAndNeedTwoScales)
{
    PlugEd& ed = editor();
    area->controlChanged(kConvertMidiSrcScaleSelectMenu, 0.0f);
    EXPECT_EQ(ed.midiConvertSrcScale, -1);
    area->droppedMidiFiles = {save("x.mid", notesFile({60}))};
    area->controlChanged(kGUIConvertMidiFromScale, 1.0f);
    EXPECT_TRUE(area->exportFolder().path().empty());
    EXPECT_EQ(area->droppedMidiFiles.size(), 1u);

    for (int i = 0; i < 3; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = plug->scaleCount();
        post(*plug, std::move(insert));
    }
    ASSERT_EQ(plug->scaleCount(), 4);
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0));
    ASSERT_EQ(plug->activeIndex.load(), 1);
    area->controlChanged(kConvertMidiSrcScaleSelectMenu, 0.0f);
    EXPECT_EQ(ed.midiConvertSrcScale, 0);
    area->controlChanged(kConvertMidiSrcScaleSelectMenu, -2.0f);  // next skips the active scale
    EXPECT_EQ(ed.midiConvertSrcScale, 2);
    area->controlChanged(kConvertMidiSrcScaleSelectMenu, -1.0f);  // and so does previous
    EXPECT_EQ(ed.midiConvertSrcScale, 0);
    area->controlChanged(kConvertMidiSrcScaleSelectMenu, 1.0f);  // the active scale itself: the one before it
    EXPECT_EQ(ed.midiConvertSrcScale, 0);
    EXPECT_EQ(ed.convertMidiSrcScale.load(), 0);
    // The list changed under the choice: it is checked again.
    area->controlChanged(kConvertMidiSrcScaleSelectMenu, 3.0f);
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = {2, 3};
    const ScaleListEDLEntry applied(ScaleListEDLEntry::kRemove);
    post(*plug, std::move(remove));
    area->refreshViews(viewsOf(applied));
    EXPECT_EQ(ed.midiConvertSrcScale, 0) << "past the list, then the active scale 1: the one before it";
}

// Files dropped with two scales or more open the box with picks other than
// the active scale (nothing picked shows "-" until then); with one scale the
// picks stay none.
TEST_F(MidiFilesFixture, ADropOpensTheBoxWithUsableConvertPicks)
{
    PlugEd& ed = editor();
    EXPECT_EQ(ed.convertMidiSrcScale.load(), -1);
    EXPECT_EQ(ed.convertMidiDestScale.load(), -1);
    struct Forward : CControlListener {
        MidiFilesArea* area;
        void valueChanged(CControl* c) override { area->controlChanged(c->getTag(), c->getValue()); }
    } forward;
    forward.area = area.get();
    MiddleBoxDragFrame::Questions questions;
    questions.scaleListFull = [] { return false; };
    questions.exportFolder = [] { return std::string(); };
    MiddleBoxDragFrame* strip = new MiddleBoxDragFrame(CRect(0, 0, 100, 50), nullptr, 748, 0, 0, 0, 4, &forward, questions);
    const auto drop = [&] {
        area->droppedMidiFiles.clear();
        FileDrag files({save("x.mid", notesFile({60}))});
        strip->onDragEnter(&files, {});
        EXPECT_TRUE(strip->onDrop(&files, {}));
        EXPECT_EQ(area->droppedMidiFiles.size(), 1u);
    };
    drop();
    EXPECT_EQ(ed.midiConvertSrcScale, -1) << "one scale";

    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = plug->scaleCount();
    post(*plug, std::move(insert));
    ASSERT_EQ(plug->scaleCount(), 2);
    drop();
    const int other = 1 - plug->activeIndex.load();
    EXPECT_EQ(ed.midiConvertSrcScale, other);
    EXPECT_EQ(ed.midiConvertDestScale, other);
    EXPECT_EQ(ed.convertMidiSrcScale.load(), other);
    EXPECT_EQ(ed.convertMidiDestScale.load(), other);
    strip->forget();
}

}  // namespace

namespace {

// The MIDI box of the layout holds the buttons of the MIDI files.
TEST_F(MidiFilesFixture, TheLayoutHasTheMidiFileButtons)
{
    PlugEd& ed = editor();
    int window = 0;
    ASSERT_TRUE(ed.open(&window));
    EXPECT_EQ(ed.layoutReports, std::vector<std::string>{});
    for (int tag : {kGUICreateSubsetFromMidi, kGUIConvertMidiFromScale, kGUIConvertMidiToScale, kGUIExportMidi,
                    kGUICloseProcessMIDI})
        EXPECT_GE(ed.findNextIndexWithTag(tag, -1), 0) << tag;
    ed.close();
}

}  // namespace
