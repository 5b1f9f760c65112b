// The scale-selection learn is armed and cancelled on the UI thread while
// the audio thread reads it for every block of host MIDI: the learn slot and
// the learn item are atomics, and the learn that is left armed completes
// from the next controller.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "master/engine/RareriEditorTags.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace rareri;

namespace {

void hostController(Plug& plug, uint8_t controller, uint8_t value)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof e;
    e.midiData[0] = char(0xB0);
    e.midiData[1] = char(controller);
    e.midiData[2] = char(value);
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = reinterpret_cast<VstEvent*>(&e);
    plug.processEvents(&block);
}

int entryTitled(const COptionMenu* menu, const char* title)
{
    for (int i = 0; menu && i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->title == title) return i;
    return -1;
}

}  // namespace

TEST_F(InfoFixture, LearnArmedOnTheUiThreadWhileTheAudioThreadReadsIt)
{
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread audio([&] {
        started.count_down();
        // Controllers that complete no learn: the UI thread disarms again.
        for (uint8_t n = 0; !stop.load(); ++n) hostController(*plug, 100, n & 0x7f);
    });
    started.wait();
    COptionMenu* top = menu(kScaleListMenuMidi);
    ASSERT_TRUE(top);
    for (int round = 0; round < 200; ++round) {
        const int target = round % 2;
        CControl button(CRect(), nullptr, kScaleListMenuMidi);
        button.setValue(1.0f);
        editor().valueChanged(&button);
        COptionMenu* select = top->getSubMenu(target);
        const int learn = std::max(entryTitled(select, "Learn..."), entryTitled(select, "Relearn..."));
        const int cancel = entryTitled(select, "Cancel learn");
        top->choose(select, learn >= 0 ? learn : cancel);
    }
    stop.store(true);
    audio.join();
    MidiMap::instance().armLearn(-1);
    plug->waitUntilIdle();

    // The learn left armed now completes from one controller.
    CControl button(CRect(), nullptr, kScaleListMenuMidi);
    button.setValue(1.0f);
    editor().valueChanged(&button);
    COptionMenu* morph = top->getSubMenu(1);
    const int learn = std::max(entryTitled(morph, "Learn..."), entryTitled(morph, "Relearn..."));
    ASSERT_GE(learn, 0);
    top->choose(morph, learn);
    hostController(*plug, 40, 1);
    plug->waitUntilIdle();
    EXPECT_EQ(MidiMap::instance().learningParameter(), -1);
    const Plug::ScaleSelectWords words = plug->scaleSelectMidi[1].load();
    EXPECT_EQ(words.control, 3);
    EXPECT_EQ(words.word, 40);
}
