// The grid link on real MIDI ports: a JACK server with its dummy driver, a
// second client with ports of its own, and the master opening its grid ports
// by name through RtMidi's JACK back end. Skipped where no JACK server can run.
#include "tests/master/engine/PlugTestSupport.h"

#include "master/engine/grid/LaunchpadModels.h"

#include <RtMidi.h>

#include <csignal>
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
        pid = spawn({"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"});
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

TEST(PlugGridJack, PortsOpenByNameAndMessagesFromAnotherClientArrive)
{
    JackServer server;
    if (!server.running) GTEST_SKIP() << "no JACK server could be started here";

    // The second client: a keyboard that sends, and a synth that listens.
    RtMidiOut keys(RtMidi::UNIX_JACK, "Orvix Test Keys");
    // A server that started but takes no clients (seen with many servers at once) is no server.
    try {
        keys.openVirtualPort("keys");
    } catch (const RtMidiError& error) {
        GTEST_SKIP() << "the JACK server takes no clients: " << error.getMessage();
    }
    // Made before the synth, so that it outlives the synth's input thread.
    struct FirstNote {
        std::promise<std::vector<unsigned char>> promise;
        std::atomic<bool> taken{false};
    } heard;
    RtMidiIn synth(RtMidi::UNIX_JACK, "Orvix Test Synth");
    synth.setCallback(
        [](double, std::vector<unsigned char>* message, void* first) {
            auto* note = static_cast<FirstNote*>(first);
            if (message && message->size() == 3 && (*message)[0] == 0x90 && (*message)[2] > 0 &&
                !note->taken.exchange(true))
                note->promise.set_value(*message);
        },
        &heard);
    synth.openVirtualPort("notes");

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
    plug->gridPreference = [&preferences](const char* name) { return preferences[name]; };
    waitForWorker(*plug);
    post(*plug, std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName));
    LaunchpadControl* device = plug->gridController();
    ASSERT_NE(device, nullptr);
    ASSERT_GE(device->portIndex(LaunchpadControl::kInRole), 0);
    ASSERT_GE(device->portIndex(LaunchpadControl::kMidiOutRole), 0);

    // The bottom-left pad, pressed on the keyboard, plays 60 to the synth.
    // JACK makes a new connection live some cycles after it is made, so a
    // press sent before then is lost: press and release until one is heard.
    const std::vector<unsigned char> press{0x90, 0x0B, 0x64}, release{0x80, 0x0B, 0x00};
    auto arrived = heard.promise.get_future();
    for (int attempt = 0; attempt < 60; ++attempt) {
        keys.sendMessage(&press);
        if (arrived.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready) break;
        keys.sendMessage(&release);
    }
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(arrived.get(), (std::vector<unsigned char>{0x90, 60, 0x64}));

    // The keyboard goes: the next grid record's check closes the port cleanly,
    // and the link opens it again once it is back.
    keys.closePort();
    post(*plug, std::make_unique<ControllerEDLEntry>(kGridLayoutUpStep));
    EXPECT_EQ(device->portIndex(LaunchpadControl::kInRole), -1);
    keys.openVirtualPort("keys");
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
