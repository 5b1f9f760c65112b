// Events the effect sends from other threads while the audio thread
// processes all arrive, each sender's in order, sysex bytes intact; edits the
// effect reports from other threads reach the host on its UI thread.

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "Libraries/vst3wrap/EventRing.h"
#include "tests/Libraries/vst3wrap/WrapFixture.h"

TEST(EventRing, ManyProducersOneConsumerLoseNothingUntilFull)
{
    EventRing<int> ring(1024);
    constexpr int kPerThread = 256;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&ring, t] {
            for (int i = 0; i < kPerThread; ++i)
                while (!ring.push(t * 100000 + i)) std::this_thread::yield();
        });
    int last[4] = {-1, -1, -1, -1};
    int received = 0;
    while (received < 4 * kPerThread) {
        int v;
        if (!ring.pop(v)) continue;
        int t = v / 100000, i = v % 100000;
        EXPECT_EQ(i, last[t] + 1);
        last[t] = i;
        ++received;
    }
    for (auto& p : producers) p.join();
    int v;
    EXPECT_FALSE(ring.pop(v));
    EventRing<int> small(2);
    EXPECT_TRUE(small.push(1));
    EXPECT_TRUE(small.push(2));
    EXPECT_FALSE(small.push(3));  // full
}

TEST_F(WrapTest, EventsFromBackgroundThreadsReachTheHostInOrder)
{
    setup(64);
    std::atomic<bool> done{false};
    std::thread sender([this, &done] {
        for (int i = 0; i < 200; ++i) {
            sendController(effect(), 1, 1, i % 128);
            char bytes[] = {char(0xF0), 0x7D, char(i % 128), char(0xF7)};
            sendSysex(effect(), bytes, 4);
            if (i % 16 == 0) std::this_thread::yield();
        }
        done = true;
    });
    std::vector<int> controllers, sysex;
    auto collect = [&](host::EventList& out) {
        for (const Event& e : out.events) {
            if (e.type == Event::kLegacyMIDICCOutEvent) controllers.push_back(e.midiCCOut.value);
            if (e.type == Event::kDataEvent) sysex.push_back(e.data.bytes[2]);
        }
    };
    while (!done) {
        host::EventList out;
        run(64, nullptr, &out);
        collect(out);
    }
    sender.join();
    for (int k = 0; k < 8; ++k) {
        host::EventList out;
        run(64, nullptr, &out);
        collect(out);
    }
    ASSERT_EQ(controllers.size(), 200u);
    ASSERT_EQ(sysex.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(controllers[size_t(i)], i % 128);
        EXPECT_EQ(sysex[size_t(i)], i % 128);
    }
}

// A host sets controller values through the controller on its UI thread
// while the audio thread processes: the effect receives each change once, in
// order, on the audio thread (its event handling is not guarded against a
// second thread).
TEST_F(WrapTest, ControllerValuesSetOffTheAudioThreadReachTheEffectOnIt)
{
    setup(64);
    constexpr int kValues = 300;
    std::atomic<bool> done{false};
    std::thread ui([this, &done] {
        for (int i = 1; i <= kValues; ++i) {
            wrap->setParamNormalized(VST3Wrap::kControllerId + 7, (i % 128) / 127.0);
            if (i % 16 == 0) std::this_thread::yield();
        }
        done = true;
    });
    while (!done) run(64);
    ui.join();
    run(64);
    std::vector<int> values;
    for (const auto& r : effect().received)
        if (r.bytes[0] == 0xB0 && r.bytes[1] == 7) values.push_back(r.bytes[2]);
    ASSERT_EQ(values.size(), size_t(kValues));
    for (int i = 1; i <= kValues; ++i) EXPECT_EQ(values[size_t(i - 1)], i % 128);
}

namespace {

// A host that notes, for every call, whether it came on its UI thread (the
// thread the adapter was made and initialised on), and what it was.
class ThreadNotingHandler : public host::ComponentHandler {
public:
    explicit ThreadNotingHandler(std::thread::id ui) : ui(ui) {}
    tresult beginEdit(ParamID id) override { return note("begin", id); }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        char tail[32];
        std::snprintf(tail, sizeof tail, " %.3f", value);
        return note("perform", id, tail);
    }
    tresult endEdit(ParamID id) override { return note("end", id); }
    tresult restartComponent(int32 flags) override { return note("restart", ParamID(flags)); }

    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    int callsOffTheUiThread() const { return offUi.load(); }

private:
    tresult note(const char* what, ParamID id, const char* tail = "")
    {
        if (std::this_thread::get_id() != ui) ++offUi;
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(std::string(what) + " " + std::to_string(id) + tail);
        return kResultOk;
    }
    std::thread::id ui;
    std::atomic<int> offUi{0};
    mutable std::mutex mutex;
    std::vector<std::string> seen;
};

}  // namespace

// The effect reports edits from its edit worker and from the audio thread
// (a value coupled to one the host automates); the host hears each of them,
// on its UI thread only, at that thread's next idle step, and the audio
// thread leaves the undo stack alone.
TEST_F(WrapTest, EditsFromOtherThreadsReachTheHostOnItsUiThread)
{
    ThreadNotingHandler counting(std::this_thread::get_id());
    wrap->setComponentHandler(&counting);
    setup();
    const size_t undoBefore = effect().undoEntries().size();
    std::thread worker([this] { effect().setValueWithGesture(1, true, 0.25f); });
    worker.join();
    std::thread audio([this] {
        const PlugBase::AudioThreadScope inProcess;
        effect().setValueWithGesture(4, false, 0.5f);  // with undo, were it not the audio thread
        VST3Wrap::hostCallback(effect().getAeffect(), audioMasterAutomate, 3, 0, nullptr, 0.75f);
    });
    audio.join();
    EXPECT_TRUE(counting.calls().empty());  // nothing yet: the UI thread has had no step
    EXPECT_EQ(effect().undoEntries().size(), undoBefore);
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(3), 0.75);  // the controller answers at once

    effect().takeHostRequests();  // the idle step on the host's thread
    EXPECT_EQ(counting.callsOffTheUiThread(), 0);
    EXPECT_EQ(counting.calls(), (std::vector<std::string>{"begin 1", "perform 1 0.250", "end 1", "perform 3 0.750",
                                                           "begin 4", "perform 4 0.500", "end 4"}));
    wrap->setComponentHandler(&handler);
}

// Many gestures from a worker while the UI thread takes steps: every call
// on the UI thread, the gestures whole (each begun one ended), and the last
// value the host hears is the last one reported.
TEST_F(WrapTest, GesturesFromAWorkerStayWholeAcrossIdleSteps)
{
    ThreadNotingHandler counting(std::this_thread::get_id());
    wrap->setComponentHandler(&counting);
    std::atomic<bool> done{false};
    std::thread worker([this, &done] {
        for (int i = 1; i <= 2000; ++i) effect().setValueWithGesture(1 + i % 2, true, float(i % 100) / 100.0f);
        effect().setValueWithGesture(1, true, 0.5f);
        done = true;
    });
    while (!done) effect().takeHostRequests();
    worker.join();
    effect().takeHostRequests();
    EXPECT_EQ(counting.callsOffTheUiThread(), 0);
    int open[5] = {};
    std::string lastOfOne;
    for (const std::string& call : counting.calls()) {
        const int id = call[call.find(' ') + 1] - '0';
        if (call.starts_with("begin")) {
            EXPECT_EQ(open[id]++, 0) << "nested begin of " << id;
        }
        if (call.starts_with("end")) {
            EXPECT_EQ(--open[id], 0) << "end without begin of " << id;
        }
        if (call.starts_with("perform")) {
            EXPECT_EQ(open[id], 1) << "a value outside a gesture of " << id;
            if (id == 1) lastOfOne = call;
        }
    }
    EXPECT_EQ(open[1], 0);
    EXPECT_EQ(open[2], 0);
    EXPECT_EQ(lastOfOne, "perform 1 0.500");
    wrap->setComponentHandler(&handler);
}
