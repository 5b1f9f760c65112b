// The grid link on real MIDI ports: a JACK server with its dummy driver, a
// second client with ports of its own, and the master opening its grid ports
// by name through RtMidi's JACK back end. Skipped where no JACK server can run.
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/SkipOutsideCI.h"

#include "master/engine/RareriPreferences.h"
#include "master/engine/grid/LaunchpadModels.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <map>
#include <sys/prctl.h>
#include <unistd.h>
#include <sys/wait.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Runs a program with arguments, its output discarded; its pid, or -1. The
// program is ended with the test process, however that ends.
pid_t spawn(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

int runToEnd(std::vector<std::string> arguments)
{
    const pid_t pid = spawn(std::move(arguments));
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class JackServer {
public:
    JackServer() : name("orvix-grid-test-" + std::to_string(::getpid()))
    {
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        // A long client timeout: a sanitizer build on a loaded machine can be
        // slow through a cycle, and a client the server drops hears nothing.
        pid = spawn({"jackd", "--no-realtime", "-t", "30000", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"});
        // jack_wait returns once the server takes clients (or gives up).
        running = pid > 0 && runToEnd({"jack_wait", "-s", name, "-w", "-t", "20"}) == 0;
    }
    ~JackServer()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    const std::string name;
    pid_t pid = -1;
    bool running = false;
};

std::string portContaining(const std::vector<std::string>& names, const std::string& part)
{
    for (const std::string& name : names)
        if (name.find(part) != std::string::npos) return name;
    return {};
}

// A client on the JACK server with one MIDI port, run by JACK's process
// cycle. A receiver hands over its first note-on, or an empty message with
// the reason why none will come. A sender presses a pad (and releases it) in
// cycles whose graph connects both its own port and a given downstream port,
// so nothing is sent before the connections are live; it presses again
// every kPressInterval frames of the server's clock until the receiver
// hears, since a cycle the loaded server skips loses what it carried, and
// gives up after kPressFrames frames.
class JackPeer {
public:
    static constexpr jack_nframes_t kPressInterval = 4800;  // 0.1 s at 48 kHz
    static constexpr jack_nframes_t kPressFrames = 48000 * 60;

    JackPeer(const char* clientName, const char* portName, bool output) : output(output)
    {
        client = jack_client_open(clientName, JackNoStartServer, nullptr);
        if (!client) return;
        jack_on_shutdown(client, &JackPeer::serverLeft, this);
        port = jack_port_register(client, portName, JACK_DEFAULT_MIDI_TYPE, output ? JackPortIsOutput : JackPortIsInput,
                                  0);
        if (!port || jack_set_process_callback(client, &JackPeer::process, this) != 0 || jack_activate(client) != 0)
            close();
    }
    ~JackPeer() { close(); }
    // The port goes away (its connections with it) and comes back under the
    // same name; the client stays, as a device that is unplugged and plugged
    // in again would.
    void removePort()
    {
        jack_deactivate(client);
        jack_port_unregister(client, port);
        port = nullptr;
    }
    bool restorePort(const char* portName)
    {
        port = jack_port_register(client, portName, JACK_DEFAULT_MIDI_TYPE, output ? JackPortIsOutput : JackPortIsInput,
                                  0);
        return port && jack_activate(client) == 0;
    }
    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;

    bool ready() const { return port != nullptr; }
    jack_port_t* jackPort() const { return port; }

    // Presses until `listener` hears a note-on (or gives up, telling it why).
    void pressUntilHeard(std::array<uint8_t, 3> press, JackPeer& listener)
    {
        message = press;
        this->listener.store(&listener);
        pending.store(true, std::memory_order_release);
    }
    std::future<std::vector<uint8_t>> firstNoteOn() { return noteOn.get_future(); }
    // Why the first note-on is empty.
    std::string failure() const { return reason.load() ? reason.load() : ""; }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        static_cast<JackPeer*>(self)->cycle(frames);
        return 0;
    }
    // A client the server drops runs no more cycles: whoever waits on it hears why.
    static void serverLeft(void* self)
    {
        auto* peer = static_cast<JackPeer*>(self);
        peer->settle({}, "the JACK server shut the synth's client down");
        if (JackPeer* listener = peer->listener.load())
            listener->settle({}, "the JACK server shut the keys' client down");
    }
    void cycle(jack_nframes_t frames)
    {
        void* buffer = jack_port_get_buffer(port, frames);
        if (output) {
            jack_midi_clear_buffer(buffer);
            if (pending.load(std::memory_order_acquire)) press(buffer, frames);
            return;
        }
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size != 3) continue;
            if (event.buffer[0] == 0x90 && event.buffer[2] > 0)
                settle(std::vector<uint8_t>(event.buffer, event.buffer + 3), nullptr);
        }
    }
    void press(void* buffer, jack_nframes_t frames)
    {
        JackPeer* listener = this->listener.load();
        if (listener->heard.load()) {
            pending.store(false);
            return;
        }
        const bool live = jack_port_connected(port) > 0 && jack_port_connected(listener->port) > 0;
        if (live && sinceLastPress >= kPressInterval) {
            const std::array<uint8_t, 3> release{0x80, message[1], 0};
            if (jack_midi_event_write(buffer, 0, message.data(), 3) == 0 &&
                jack_midi_event_write(buffer, frames > 1 ? 1 : 0, release.data(), 3) == 0) {
                sinceLastPress = 0;
                ++presses;
            }
        }
        sinceLastPress += frames;
        waited += frames;
        if (waited >= kPressFrames) {
            pending.store(false);
            listener->settle({}, presses == 0 ? "the grid's ports were never connected to the test's ports"
                                              : "the synth heard no note from the grid, however often the pad "
                                                "was pressed");
        }
    }
    // The first outcome stands.
    void settle(std::vector<uint8_t> note, const char* why)
    {
        if (heard.exchange(true)) return;
        reason.store(why);
        noteOn.set_value(std::move(note));
    }
    void close()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
        client = nullptr;
        port = nullptr;
    }

    const bool output;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::array<uint8_t, 3> message{};
    std::atomic<JackPeer*> listener{nullptr};
    std::atomic<bool> pending{false};
    jack_nframes_t sinceLastPress = kPressInterval, waited = 0;
    int presses = 0;
    std::promise<std::vector<uint8_t>> noteOn;
    std::atomic<bool> heard{false};
    std::atomic<const char*> reason{nullptr};
};


TEST(PlugGridJack, PortsOpenByNameAndMessagesFromAnotherClientArrive)
{
    JackServer server;
    if (!server.running) SKIP_OUTSIDE_CI("no JACK server could be started here");

    // The second client's ports: a keyboard that sends, and a synth that listens.
    JackPeer synth("Orvix Test Synth", "notes", false);
    JackPeer keys("Orvix Test Keys", "keys", true);
    // A server that started but takes no clients is no server.
    if (!synth.ready() || !keys.ready()) SKIP_OUTSIDE_CI("the JACK server takes no clients");
    std::future<std::vector<uint8_t>> heard = synth.firstNoteOn();

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    auto plug = std::make_unique<Plug>(nullptr);
    plug->gridPortFactory = rtMidiPortFactory(MidiBackEnd::jack);
    std::map<std::string, std::string> preferences;
    {
        auto lister = rtMidiPortFactory(MidiBackEnd::jack);
        auto in = lister(MidiPort::Direction::input, "lister");
        auto out = lister(MidiPort::Direction::output, "lister");
        ASSERT_TRUE(in && out);
        std::vector<std::string> inputs, outputs;
        for (int i = 0; i < in->portCount(); ++i) inputs.push_back(in->portName(i));
        for (int i = 0; i < out->portCount(); ++i) outputs.push_back(out->portName(i));
        preferences["Grid Controller In"] = portContaining(inputs, "keys");
        preferences["Grid Controller MIDI Out"] = portContaining(outputs, "notes");
        ASSERT_FALSE(preferences["Grid Controller In"].empty());
        ASSERT_FALSE(preferences["Grid Controller MIDI Out"].empty());
    }
    for (const auto& [name, port] : preferences) rareriPreferences().setString(name.c_str(), port.c_str());
    waitForWorker(*plug);
    post(*plug, std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName));
    LaunchpadControl* device = plug->gridController();
    ASSERT_NE(device, nullptr);
    ASSERT_GE(device->portIndex(LaunchpadControl::kInRole), 0);
    ASSERT_GE(device->portIndex(LaunchpadControl::kMidiOutRole), 0);

    // The bottom-left pad, pressed on the keyboard once the connections to
    // and from the grid are live, plays 60 to the synth.
    keys.pressUntilHeard({0x90, 0x0B, 0x64}, synth);
    EXPECT_EQ(heard.get(), (std::vector<uint8_t>{0x90, 60, 0x64})) << synth.failure();

    // The keyboard goes: the next grid record's check closes the port cleanly,
    // and the link opens it again once it is back.
    keys.removePort();
    post(*plug, std::make_unique<ControllerEDLEntry>(kGridLayoutUpStep));
    EXPECT_EQ(device->portIndex(LaunchpadControl::kInRole), -1);
    ASSERT_TRUE(keys.restorePort("keys"));
    const std::vector<std::string> inputs = device->portNames(true);
    const std::string again = portContaining(inputs, "keys");
    const auto index = std::find(inputs.begin(), inputs.end(), again) - inputs.begin();
    ASSERT_FALSE(again.empty());
    post(*plug, std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kOpenInPort,
                                                          static_cast<int32_t>(index), again));
    EXPECT_EQ(device->portIndex(LaunchpadControl::kInRole), index);
    plug.reset();
}

}  // namespace
