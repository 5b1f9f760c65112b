// The heap a conversion of the largest MIDI file takes: in proportion to the
// file, not to the number of its messages times the cost of a list each.
#include "tests/support/HeapCounters.h"

#include "master/editor/MidiFiles/MidiFilesArea.h"

#include "Platform/os/Alerts.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "tests/master/editor/Creators/AreaFixture.h"
#include "tests/master/editor/MidiFiles/MidiFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

using namespace rareri;
namespace fs = std::filesystem;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// A file of the largest size read, one track: a note, then two-byte events
// (a delta of 0 and one data byte of channel pressure in running status).
std::string writeDenseFile(const fs::path& path)
{
    std::vector<uint8_t> track = {0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0, 0x00, 0xD0, 1};
    const size_t header = 14 + 8, end = 4;
    while (header + track.size() + 2 + end <= kMaxMidiFileBytes) track.insert(track.end(), {0x00, 0x40});
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(track.size() >> shift));
    bytes.insert(bytes.end(), track.begin(), track.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

struct MidiMemoryFixture : AreaFixture<MidiFilesArea> {
    MidiMemoryFixture()
    {
        char pattern[] = "/tmp/orvix-midi-memory-test-XXXXXX";
        folder = ::mkdtemp(pattern);
        ::setenv("TMPDIR", folder.c_str(), 1);
        area = std::make_unique<MidiFilesArea>(editor());  // exports into the folder above
        path = writeDenseFile(folder / "dense.mid");
        ScaleHandle& handle = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*handle);
        scale = std::make_unique<Scale>(*handle);
        Alerts::getInstance().takeAll();
    }
    ~MidiMemoryFixture() override
    {
        area.reset();
        fs::remove_all(folder);
    }
    fs::path folder;
    std::string path;
    std::unique_ptr<Scale> scale;
};

TEST_F(MidiMemoryFixture, TheLargestFileOfTwoByteEventsConvertsWithin200MB)
{
    ASSERT_LE(fs::file_size(path), kMaxMidiFileBytes);

    long long peak = 0;
    {
        heap::HeapScope scope;
        area->convertMidiFiles(scale.get(), scale.get(), {path});
        peak = heap::peak;
    }
    RecordProperty("peakHeapMB", int(peak >> 20));
    EXPECT_LT(peak, 200ll << 20) << "peak heap " << (peak >> 20) << " MB";
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
    ASSERT_FALSE(area->exportFolder().path().empty());
    MidiFile written;
    std::string error;
    ASSERT_TRUE(readMidiFile(area->exportFolder().path() + "dense.mid", written, error)) << error;
    EXPECT_EQ(noteOnKeys(written), std::vector<int>{60});
}

// Where memory runs out, the file is skipped with an alert; the editor, and
// the host with it, go on.
TEST_F(MidiMemoryFixture, AFileThatDoesNotFitInMemoryIsSkippedWithAnAlert)
{
    {
        heap::HeapScope scope(64ll << 20);
        area->convertMidiFiles(scale.get(), scale.get(), {path});
    }
    EXPECT_TRUE(area->exportFolder().path().empty());
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "dense.mid is too large to convert in the memory there is and was skipped");
}

}  // namespace
