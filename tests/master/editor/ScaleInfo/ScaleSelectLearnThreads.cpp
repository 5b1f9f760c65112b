// The scale-selection learn is armed and cancelled on the UI thread while
// the audio thread reads it for every block of host MIDI: the learn slot and
// the learn item are atomics, and the learn that is left armed completes
// from the next controller. The edit worker is held meanwhile: the audio
// thread's records wait in the queue, whose own fences the thread checker
// cannot follow.
#include "tests/master/editor/ScaleInfo/InfoFixture.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/PlugBaseEDLHold.h"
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
    addScaleMorphMacro();
    auto hold = std::make_unique<EDLHold>(*plug);
    hold->waitForExclusive();
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread audio([&] {
        started.count_down();
        // Each controller may complete the learn the UI thread armed. Fewer
        // blocks than the held queue takes: a learn record the full queue
        // refused would leave the engine without spare learn records.
        // Then empty blocks, which still read the learn slot.
        for (int n = 0; !stop.load(); ++n) {
            if (n < 400) {
                hostController(*plug, 100, uint8_t(n & 0x7f));
            } else {
                VstEvents none{};
                plug->processEvents(&none);
            }
        }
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
    hold.reset();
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
    // The editor closes after the worker stopped: whether the views are open
    // is a plain flag of the editor base, which a worker's statistics
    // request would read while the close writes it.
    plug->stopWorker();
}
