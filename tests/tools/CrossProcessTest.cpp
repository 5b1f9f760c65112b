// The master and its clients in separate orvix-host processes, sharing the
// tuning through the library's shared-memory segment: the client's MIDI
// carries the master's tuning as it does within one process, a master
// killed with SIGKILL leaves the clients on 12-TET and lets the next master
// register, and a client reads the tuning with no system call.
//
// This test process links the library too and reads the segment as a client
// would, to know when a master has registered and published.

#include "libOrvix/Orvix.h"
#include "Platform/midifile/MidiFile.h"
#include "tests/libOrvix/ScratchSegment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

// This process's segment, named before the library's first call and removed at exit.
const std::string segmentName = [] {
    const std::string name = "/orvix-test-cross-" + std::to_string(getpid());
    setenv("ORVIX_SEGMENT", name.c_str(), 1);
    std::atexit([] { shm_unlink(("/orvix-test-cross-" + std::to_string(getpid())).c_str()); });
    return name;
}();

const std::string host = ORVIX_HOST_PATH;
const std::string masterState = ORVIX_EXAMPLE_STATE;  // a 5-limit just major scale, A = 440 Hz

// E above middle C in the just scale (5/4 above C = 264 Hz).
bool justScaleServed() { return Orvix_HasMaster(nullptr) && std::fabs(Orvix_GetTuningTable()[64] - 330.0) < 1e-6; }

struct Scratch {
    Scratch()
    {
        char pattern[] = "/tmp/orvix-cross-process-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// An orvix-host process, its output in files, sharing the tuning through
// `segment` (empty: everything it loads shares within the process only).
class Host {
public:
    Host(const Scratch& scratch, const std::string& label, std::vector<std::string> args,
         const std::string& segment = segmentName)
        : log(scratch.path(label + ".log"))
    {
        args.insert(args.begin(), host);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("ORVIX_SEGMENT=", 0) != 0) env.emplace_back(*e);
        env.push_back("ORVIX_SEGMENT=" + segment);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid, host.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Host()
    {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            finish();
        }
    }
    // The exit code, -1 for a death by signal.
    int finish()
    {
        if (status < 0 && pid > 0) waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool running()
    {
        if (pid <= 0 || status >= 0) return false;
        int ended = 0;
        if (waitpid(pid, &ended, WNOHANG) != pid) return true;
        status = ended;
        return false;
    }
    // Waits until `ready` holds, as long as the process runs.
    bool waitFor(const std::function<bool()>& ready)
    {
        while (!ready()) {
            if (!running()) return false;
            sched_yield();
        }
        return true;
    }
    std::string output() const
    {
        std::string text;
        if (FILE* f = std::fopen(log.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    pid_t pid = -1;

private:
    std::string log;
    int status = -1;
};

std::vector<std::string> servingMaster()
{
    return {"run", "--until-stopped", "--plugin", ORVIX_MASTER_BUNDLE, "--state-in", masterState};
}

// The README example's client: MIDI retuned by pitch bend in Poly mode,
// with no master in its process, or with one given before or after it.
enum class Master { kNone, kBefore, kAfter };
std::vector<std::string> client(const Scratch& s, const std::string& out, Master master = Master::kNone)
{
    const std::vector<std::string> beside = {"--beside", ORVIX_MASTER_BUNDLE, "--state-in", masterState};
    std::vector<std::string> args = {"run", "--midi", s.path("in.mid"), "--midi-out", s.path(out)};
    if (master == Master::kBefore) args.insert(args.end(), beside.begin(), beside.end());
    args.insert(args.end(), {"--plugin", ORVIX_CLIENT_BUNDLE, "--set", "1=MIDI PB", "--set", "2=Poly"});
    if (master == Master::kAfter) args.insert(args.end(), beside.begin(), beside.end());
    return args;
}

void writeChord(const Scratch& s)
{
    MidiFile in;
    in.tracks.resize(1);
    in.tracks[0].events = {{0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}, {0, {0x90, 67, 100}},
                           {480, {0x80, 60, 0}}, {480, {0x80, 64, 0}}, {480, {0x80, 67, 0}}};
    std::string error;
    ASSERT_TRUE(writeMidiFile(s.path("in.mid"), in, error)) << error;
}

// The pitch bends of a MIDI file, as (channel, value) in order.
std::vector<std::pair<int, int>> bendsOf(const std::string& path)
{
    MidiFile file;
    std::string error;
    std::vector<std::pair<int, int>> bends;
    if (!readMidiFile(path, file, error)) return bends;
    for (const MidiFileTrack& t : file.tracks)
        for (const MidiFileEvent& e : t.events)
            if (!e.isMeta() && e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xE0)
                bends.emplace_back(e.bytes[0] & 0x0F, e.bytes[1] | (e.bytes[2] << 7));
    return bends;
}

// Each channel's bend after a list of bends.
std::map<int, int> bendPerChannel(const std::vector<std::pair<int, int>>& bends)
{
    std::map<int, int> last;
    for (auto [channel, value] : bends) last[channel] = value;
    return last;
}

}  // namespace

TEST(CrossProcess, TheClientInAnotherProcessPlaysTheMastersTuning)
{
    Scratch s;
    writeChord(s);
    // References within one process: with the master beside the client, and with no master.
    Host together(s, "together", client(s, "together.mid", Master::kBefore), "");
    Host alone(s, "alone", client(s, "alone.mid"), "");
    ASSERT_EQ(together.finish(), 0) << together.output();
    ASSERT_EQ(alone.finish(), 0) << alone.output();
    ASSERT_NE(bendsOf(s.path("together.mid")), bendsOf(s.path("alone.mid")));
    // A master given after the client, which then starts without one, is
    // heard from the first note on.
    // (Noticing the master's arrival at the end of that block, it sends the
    // same bends again, which changes no pitch.)
    Host after(s, "after", client(s, "after.mid", Master::kAfter), "");
    ASSERT_EQ(after.finish(), 0) << after.output();
    const auto reference = bendsOf(s.path("together.mid")), late = bendsOf(s.path("after.mid"));
    ASSERT_GE(late.size(), reference.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), late.begin()));
    EXPECT_EQ(bendPerChannel(late), bendPerChannel(reference));

    Host master(s, "master", servingMaster());
    ASSERT_TRUE(master.waitFor(justScaleServed)) << master.output();
    EXPECT_TRUE(Orvix_HasIPC());
    Host apart(s, "apart", client(s, "apart.mid"));
    ASSERT_EQ(apart.finish(), 0) << apart.output();
    EXPECT_EQ(bendsOf(s.path("apart.mid")), bendsOf(s.path("together.mid")));

    kill(master.pid, SIGTERM);
    EXPECT_EQ(master.finish(), 0) << master.output();
    EXPECT_FALSE(Orvix_HasMaster(nullptr));  // it deregistered as it closed
}

TEST(CrossProcess, AKilledMasterLeavesClientsOn12TetAndTheNextOneRegisters)
{
    Scratch s;
    Host first(s, "first", servingMaster());
    ASSERT_TRUE(first.waitFor(justScaleServed)) << first.output();

    // While it serves, another master process does not take the registration,
    // and says so.
    Host second(s, "second", {"run", "--seconds", "0.1", "--plugin", ORVIX_MASTER_BUNDLE});
    ASSERT_EQ(second.finish(), 0) << second.output();
    EXPECT_TRUE(justScaleServed());
    EXPECT_EQ(second.output(), "another master, process " + std::to_string(first.pid) +
                                   ", holds the tuning: this one publishes nothing\n");

    const int retuning = Orvix_GetNotifyKeyForRetuning();
    kill(first.pid, SIGKILL);
    EXPECT_EQ(first.finish(), -1);
    // The library's watch in this process sees the end: no master, and
    // clients are told to retune (to 12-TET, the tuning with no master).
    while (Orvix_HasMaster(nullptr) || Orvix_GetNotifyKeyForRetuning() == retuning) sched_yield();
    // A client that reads the table itself reads 12-TET too, not the dead master's scale.
    while (std::string(Orvix_GetScaleName()) != "12-TET") sched_yield();
    EXPECT_NEAR(Orvix_GetTuningTable()[64], 440.0 * std::pow(2.0, -5.0 / 12.0), 1e-9);
    EXPECT_EQ(Orvix_GetMapSize(), 12);

    Host next(s, "next", servingMaster());
    ASSERT_TRUE(next.waitFor(justScaleServed)) << next.output();
    kill(next.pid, SIGTERM);
    EXPECT_EQ(next.finish(), 0) << next.output();
}

// A client's audio-thread reads, in a process that the kernel kills at its
// first system call other than read, write and exit: a new master's
// publication is copied in without one.
TEST(CrossProcess, AClientReadsTheTuningWithoutSystemCalls)
{
    Scratch s;
    ASSERT_FALSE(Orvix_HasMaster(nullptr));
    // With no master anyone may publish: the segment starts from 12-TET, so
    // the reader below must copy the master's table in.
    double twelveTet[128];
    for (int key = 0; key < 128; ++key) twelveTet[key] = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    Orvix_SetNoteTunings(twelveTet);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        const auto readEverything = [] {
            Orvix_GetScaleName();
            Orvix_GetTimeInfo(0);
            Orvix_ShouldFilterNote(64, 0);
            Orvix_GetPeriodRatio();
            Orvix_GetMapSize();
            Orvix_GetNotifyKeyForDump();
            Orvix_GetNotifyKeyForRetuning();
            return justScaleServed();
        };
        readEverything();  // first use of the thread-local copies
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0) syscall(SYS_exit, 2);
        [[maybe_unused]] ssize_t written = write(ready[1], "r", 1);
        while (!readEverything()) {}
        written = write(done[1], "d", 1);
        syscall(SYS_exit, 0);
    }
    // Only the reader writes: its death ends the reads below.
    close(ready[1]);
    close(done[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    Host master(s, "master", servingMaster());
    ASSERT_TRUE(master.waitFor(justScaleServed)) << master.output();
    EXPECT_EQ(read(done[0], &byte, 1), 1);
    close(ready[0]);
    close(done[0]);
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "exited");
    kill(master.pid, SIGTERM);
    EXPECT_EQ(master.finish(), 0) << master.output();
}

// A segment of the name that others can write is not used: the plug-ins of
// the process share the tuning among themselves, and the library says why
// once, however many plug-ins load it.
TEST(CrossProcess, ASegmentOthersCanWriteLeavesSharingWithinTheProcess)
{
    Scratch s;
    writeChord(s);
    ScratchSegment foreign;
    const int fd = shm_open(foreign.name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);
    Host together(s, "together", client(s, "together.mid", Master::kBefore), "");
    Host refused(s, "refused", client(s, "refused.mid", Master::kBefore), foreign.name);
    ASSERT_EQ(together.finish(), 0) << together.output();
    ASSERT_EQ(refused.finish(), 0) << refused.output();
    EXPECT_EQ(bendsOf(s.path("refused.mid")), bendsOf(s.path("together.mid")));
    const std::string said = refused.output();
    const size_t first = said.find("other users can write it");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("other users can write it", first + 1), std::string::npos) << said;
}
