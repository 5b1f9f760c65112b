// The tuning record in a shared-memory segment: what one process publishes
// another reads, segments the library must not use are refused, values
// another process wrote are read as usable ones, a master whose process
// ended gives up its registration and leaves 12-TET, and clients are counted
// over the processes that run. Each view attaches its own mapping, as a
// process of its own would.

#include "libOrvix/SegmentFile.h"
#include "libOrvix/SegmentValues.h"
#include "libOrvix/SharedTuning.h"
#include "tests/libOrvix/ScratchSegment.h"
#include "tests/libOrvix/SegmentReaderChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A process's view on a segment through a mapping of its own.
struct Attached {
    Attached(const std::string& name, ProcessToken self)
    {
        SegmentAttachment a = attachTuningSegment(name);
        segment = a.segment;
        problem = a.problem;
        if (segment) view = std::make_unique<SharedTuning>(*segment, true, self);
    }
    ~Attached() { detachTuningSegment(segment); }
    TuningSegment* segment = nullptr;
    std::string problem;
    std::unique_ptr<SharedTuning> view;
};

// A token naming no process that runs: a process id above any in use.
constexpr ProcessToken kOtherProcess = (ProcessToken{7} << 22) | 4194303;

// A child process that waits until it is killed; its token is taken while it runs.
struct WaitingChild {
    WaitingChild()
    {
        pid = fork();
        if (pid == 0) {
            for (;;) pause();
        }
        for (token = 0; token == 0;) token = tokenOfRunningProcess(pid);
    }
    // Killed, and waited for until it has ended (a zombie not yet reaped).
    void kill()
    {
        ::kill(pid, SIGKILL);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
    ~WaitingChild()
    {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
    ProcessToken token = 0;
};

}  // namespace

TEST(SharedSegment, WhatOneProcessPublishesAnotherReads)
{
    ScratchSegment scratch;
    Attached master(scratch.name, currentProcessToken()), client(scratch.name, kOtherProcess);
    ASSERT_TRUE(master.view && client.view) << master.problem << client.problem;
    EXPECT_FALSE(client.view->hasMaster());
    EXPECT_DOUBLE_EQ(client.view->table()[69], 440.0);

    const double* table = client.view->table();
    const int retuning = client.view->retuningKey();
    master.view->registerMaster();
    double just[128];
    for (int key = 0; key < 128; ++key) just[key] = 264.0 * (1.0 + key / 128.0);
    master.view->setTable(just);
    master.view->setName("Just");
    master.view->setPeriodRatio(1.5);
    master.view->setMapSize(7);
    master.view->setBypassed(true);
    master.view->sendDump();

    EXPECT_TRUE(client.view->hasMaster());
    EXPECT_EQ(client.view->table(), table);  // the same address, updated in place
    EXPECT_EQ(table[100], just[100]);
    EXPECT_GT(client.view->retuningKey(), retuning);
    char name[TuningSegment::kNameBytes] = {};
    client.view->readName(name);
    EXPECT_STREQ(name, "Just");
    EXPECT_EQ(client.view->periodRatio(), 1.5);
    EXPECT_EQ(client.view->mapSize(), 7);
    EXPECT_TRUE(client.view->masterBypassed());
    EXPECT_EQ(client.view->dumpKey(), 1);

    // While the master holds the registration, another process publishes nothing.
    double other[128];
    for (double& f : other) f = 1000.0;
    client.view->setTable(other);
    client.view->setName("Other");
    EXPECT_EQ(client.view->table()[100], just[100]);
    client.view->readName(name);
    EXPECT_STREQ(name, "Just");

    master.view->deregisterMaster();
    EXPECT_FALSE(client.view->hasMaster());
}

TEST(SharedSegment, SegmentsItMustNotUseAreRefused)
{
    struct Case {
        const char* what;
        mode_t mode;
        off_t size;
        std::uint32_t version;
        const char* problem;
    };
    const Case cases[] = {
        {"writable by others", 0622, sizeof(TuningSegment), TuningSegment::kVersion, "other users can write it"},
        {"another size", 0600, 100, TuningSegment::kVersion, "another size"},
        {"another version", 0600, sizeof(TuningSegment), TuningSegment::kVersion + 1, "another version"},
    };
    for (const Case& c : cases) {
        ScratchSegment scratch;
        const int fd = shm_open(scratch.name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchmod(fd, c.mode), 0);  // past the creation mask
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        if (c.size == static_cast<off_t>(sizeof(TuningSegment))) {
            auto* header = static_cast<TuningSegment*>(
                mmap(nullptr, sizeof(TuningSegment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
            header->version.store(c.version);
            header->size.store(sizeof(TuningSegment));
            header->magic.store(TuningSegment::kMagic);
            munmap(header, sizeof(TuningSegment));
        }
        close(fd);
        const SegmentAttachment attached = attachTuningSegment(scratch.name);
        EXPECT_EQ(attached.segment, nullptr) << c.what;
        EXPECT_NE(attached.problem.find(c.problem), std::string::npos) << c.what << ": " << attached.problem;
    }
    for (const char* name : {"no-slash", "/two/slashes", "/"})
        EXPECT_EQ(attachTuningSegment(name).segment, nullptr) << name;
}

TEST(SharedSegment, ValuesAnotherProcessWroteAreReadAsUsable)
{
    ScratchSegment scratch;
    Attached writer(scratch.name, kOtherProcess), reader(scratch.name, currentProcessToken());
    ASSERT_TRUE(writer.view && reader.view);
    TuningSegment& raw = *writer.segment;

    double table[128];
    for (int key = 0; key < 128; ++key) table[key] = 300.0 + key;
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0,
                          -440.0, -std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 5; ++i) table[10 + i] = bad[i];
    raw.table.write(table, sizeof table);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(reader.view->table()[10 + i], twelveTetFrequency(10 + i));
    EXPECT_EQ(reader.view->table()[20], 320.0);

    raw.periodRatioBits.store(periodRatioBits(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(reader.view->periodRatio(), 2.0);
    raw.periodRatioBits.store(periodRatioBits(-3.0));
    EXPECT_EQ(reader.view->periodRatio(), 2.0);
    struct Byte {
        std::uint8_t stored;
        int size, start, ref;
    };
    for (const Byte& b : {Byte{0, 0, 0, 0}, Byte{128, 128, 60, 69}, Byte{200, 12, 60, 69}, Byte{255, 12, 60, 69}}) {
        raw.mapSize.store(b.stored);
        raw.mapStartKey.store(b.stored);
        raw.refKey.store(b.stored);
        EXPECT_EQ(reader.view->mapSize(), b.size) << int(b.stored);
        EXPECT_EQ(reader.view->mapStartKey(), b.start) << int(b.stored);
        EXPECT_EQ(reader.view->refKey(), b.ref) << int(b.stored);
    }

    char unterminated[TuningSegment::kNameBytes];
    std::memset(unterminated, 'x', sizeof unterminated);
    raw.name.write(unterminated, sizeof unterminated);
    char name[TuningSegment::kNameBytes];
    reader.view->readName(name);
    EXPECT_EQ(std::string(name), std::string(255, 'x'));

    unsigned char time[TuningSegment::kTimeInfoBytes];
    std::memset(time, 0xFF, sizeof time);  // every double a NaN
    raw.timeInfo.write(time, sizeof time);
    reader.view->readTimeInfo(time);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(time[i], 0) << i;

    raw.processes[3].token.store(kOtherProcess);
    raw.processes[3].midiClients.store(-50);
    raw.processes[4].token.store(kOtherProcess + 1);
    raw.processes[4].midiClients.store(std::numeric_limits<std::int32_t>::max());
    EXPECT_GE(reader.view->midiClientCount(), 0);
    reader.view->releaseSlotsOfEndedProcesses();  // neither process runs
    EXPECT_EQ(reader.view->midiClientCount(), 0);
}

TEST(SharedSegment, AWriterThatDiedMidWriteLeavesTheLastWholeTable)
{
    ScratchSegment scratch;
    Attached master(scratch.name, kOtherProcess), client(scratch.name, currentProcessToken());
    ASSERT_TRUE(master.view && client.view);
    double table[128];
    for (int key = 0; key < 128; ++key) table[key] = 500.0 + key;
    master.view->setTable(table);
    EXPECT_EQ(client.view->table()[1], 501.0);

    // A write stopped half-way: the sequence stays odd.
    auto& words = reinterpret_cast<std::atomic<std::uint32_t>&>(master.segment->table);
    words.fetch_add(1);
    EXPECT_EQ(client.view->table()[1], 501.0);

    // The next master's write is read again.
    for (int key = 0; key < 128; ++key) table[key] = 600.0 + key;
    master.view->setTable(table);
    EXPECT_EQ(client.view->table()[1], 601.0);
}

TEST(SharedSegment, AMasterWhoseProcessEndedGivesUpItsRegistration)
{
    ScratchSegment scratch;
    WaitingChild child;
    Attached newMaster(scratch.name, currentProcessToken());
    ASSERT_TRUE(newMaster.view);
    newMaster.segment->masterToken.store(child.token);

    // A running master keeps its registration.
    EXPECT_FALSE(newMaster.view->clearMasterIfEnded());
    EXPECT_TRUE(newMaster.view->hasMaster());

    const int retuning = newMaster.view->retuningKey();
    child.kill();
    EXPECT_TRUE(newMaster.view->clearMasterIfEnded());
    EXPECT_FALSE(newMaster.view->hasMaster());
    EXPECT_EQ(newMaster.view->retuningKey(), retuning + 1);  // clients retune to 12-TET

    newMaster.view->registerMaster();
    EXPECT_EQ(newMaster.segment->masterToken.load(), currentProcessToken());
    // One who saw another master end frees nothing after a new one registered.
    newMaster.view->clearEndedMaster(child.token);
    EXPECT_TRUE(newMaster.view->hasMaster());
}

TEST(SharedSegment, RandomBytesNeverBreakAReader)
{
    ScratchSegment scratch;
    Attached process(scratch.name, currentProcessToken());
    ASSERT_TRUE(process.view);
    std::mt19937_64 random(43);
    auto* bytes = reinterpret_cast<unsigned char*>(process.segment);
    for (int round = 0; round < 500; ++round) {
        for (std::size_t i = 0; i < sizeof(TuningSegment); ++i) bytes[i] = static_cast<unsigned char>(random());
        EXPECT_EQ(unusableReadings(*process.view), "") << "round " << round;
        process.view->clearMasterIfEnded();
        if (round % 50 == 0) process.view->releaseSlotsOfEndedProcesses();
        // A master over a damaged record writes whole values again.
        double table[128];
        for (double& f : table) f = 250.0;
        process.view->registerMaster();
        process.view->setTable(table);
        EXPECT_EQ(process.view->table()[77], 250.0);
    }
    // A segment of random bytes is not taken for the library's.
    Attached again(scratch.name, currentProcessToken());
    EXPECT_FALSE(again.view) << "random header accepted";
}

namespace {

// The library in a process of its own (SegmentPeer.cpp) on a segment,
// talking through its standard input and output.
struct Peer {
    Peer(const std::string& segment, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {SEGMENT_PEER, ORVIX_LIBRARY_FILE});
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string variable = "ORVIX_SEGMENT=" + segment;
        std::vector<char*> environment = {variable.data()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ORVIX_SEGMENT=", 14) != 0) environment.push_back(*e);
        environment.push_back(nullptr);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = fdopen(out[0], "r");
    }
    ~Peer()
    {
        closeInput();
        if (pid > 0) waitFor();
        if (output) std::fclose(output);
    }
    // The next line it writes (waits for it); empty at its end.
    std::string line()
    {
        char text[512] = {};
        if (!output || !std::fgets(text, sizeof text, output)) return {};
        return text;
    }
    void closeInput()
    {
        if (input >= 0) close(input);
        input = -1;
    }
    // Waits until it has ended and been reaped; answers its wait status.
    int waitFor()
    {
        int status = -1;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        pid = -1;
        return status;
    }
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

}  // namespace

// A master in one process publishes 19-EDO and ends, by leaving or by being
// killed; a client that was reading all along and a process that starts
// afterwards both read 12-TET, with the retuning key moved on.
TEST(SharedSegment, AMasterThatEndedLeavesTwelveTetInTheSegment)
{
    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "deregistered" : "killed");
        ScratchSegment scratch;
        Attached reader(scratch.name, currentProcessToken());
        ASSERT_TRUE(reader.view);
        const int retuning = reader.view->retuningKey();
        {
            Peer master(scratch.name, {"publish", leaves ? "leave" : "die"});
            ASSERT_GT(master.pid, 0);
            const int status = master.waitFor();
            EXPECT_EQ(leaves ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : WIFSIGNALED(status), true);
        }
        Peer next(scratch.name, {"read"});
        EXPECT_EQ(next.line(), "0 466.163762 12-TET 2 12 60 69\n");

        EXPECT_FALSE(reader.view->hasMaster());
        EXPECT_DOUBLE_EQ(reader.view->table()[70], twelveTetFrequency(70));
        char name[TuningSegment::kNameBytes] = {};
        reader.view->readName(name);
        EXPECT_STREQ(name, "12-TET");
        EXPECT_EQ(reader.view->periodRatio(), 2.0);
        EXPECT_EQ(reader.view->mapSize(), 12);
        EXPECT_EQ(reader.view->mapStartKey(), 60);
        EXPECT_EQ(reader.view->refKey(), 69);
        // Published, then put back: clients retuned to 19-EDO and back again.
        EXPECT_GE(reader.view->retuningKey(), retuning + 2);
    }
}

// Clients of another process are counted while it runs, and no longer once
// it has ended, whether it ended by itself or was killed.
TEST(SharedSegment, ClientsOfAnotherProcessCountWhileItRuns)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        ScratchSegment scratch;
        Attached master(scratch.name, currentProcessToken());
        ASSERT_TRUE(master.view);
        int own = 0;
        master.view->registerMidiClient(&own);
        Peer clients(scratch.name, {"clients"});
        ASSERT_EQ(clients.line(), "ready\n");
        EXPECT_EQ(master.view->midiClientCount(), 2);
        EXPECT_EQ(master.view->orvixClientCount(), 1);

        if (killed) kill(clients.pid, SIGKILL);
        clients.closeInput();
        EXPECT_EQ(clients.line(), "");  // its output ended with it
        const int status = clients.waitFor();
        EXPECT_EQ(killed ? WIFSIGNALED(status) : WIFEXITED(status), true);
        EXPECT_EQ(master.view->midiClientCount(), 1);
        EXPECT_EQ(master.view->orvixClientCount(), 0);
    }
}
