#pragma once
// One process's side of the tuning record behind the C interface: what the
// master publishes and every client reads. The record is shared with the
// other processes of the user when that could be arranged, else it is the
// process's own; the answers are the same either way.
//
// Clients read the tuning table from a copy in this process, at an address
// that never moves; the copy follows the record without system calls or
// waiting: one load tells whether the record's table changed, and a whole
// table is copied then.

#include "libOrvix/ProcessToken.h"
#include "libOrvix/TuningSegment.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

class SharedTuning {
public:
    // The process-wide instance, attached on first use; never destroyed, so
    // clients may read the table while the process exits.
    static SharedTuning& instance();

    // A view on a record; `self` names this process in it.
    SharedTuning(TuningSegment& record, bool sharedBetweenProcesses, ProcessToken self);

    bool sharesBetweenProcesses() const { return shared; }
    TuningSegment& record() { return segment; }
    ProcessToken self() const { return token; }

    // Master side. Publications are dropped while a master in another
    // process holds the registration.
    bool hasMaster();
    // The registered master's process id, 0 when none is registered.
    int masterProcessId() const;
    void registerMaster();
    // Puts 12-TET back for every reader before giving the registration up.
    void deregisterMaster();
    void setTable(const double* frequencies);
    void setName(const char* name);
    void setPeriodRatio(double ratio);
    void setMapSize(std::uint8_t size);
    void setMapStartKey(std::uint8_t key);
    void setRefKey(std::uint8_t key);
    void setFilter(const std::uint32_t* words);
    void setBypassed(bool bypassed);
    void sendDump();
    void setTimeInfo(const void* info, int size);
    // Back to 12-TET with no master; keys, client registrations and the
    // table's address stay.
    void reinitialize();

    // Registration of a master whose process ended: `clearMasterIfEnded`
    // checks the process (not for audio threads); `clearEndedMaster` is told
    // by someone who saw it end. Either acts only while the registration
    // still names that process: it puts 12-TET back, frees the registration
    // and tells clients to retune.
    bool clearMasterIfEnded();
    void clearEndedMaster(ProcessToken ended);

    // Clients counted over every process of the segment: MIDI clients, and
    // Orvix clients (plug-ins that read the tuning table themselves). The
    // counts leave out processes that ended, as the master's registration
    // does; they read /proc, so they are for editors, not audio threads.
    void registerMidiClient(const void* client);
    void deregisterMidiClient(const void* client);
    void registerOrvixClient(const void* client);
    void deregisterOrvixClient(const void* client);
    int midiClientCount();
    int orvixClientCount();
    // Frees the client-count slots of processes that ended (reads /proc).
    void releaseSlotsOfEndedProcesses();

    // Client side: no locks, no waiting, no system calls.
    const double* table();
    void readName(char (&out)[TuningSegment::kNameBytes]) const;
    void readTimeInfo(unsigned char (&out)[TuningSegment::kTimeInfoBytes]) const;
    bool filterBit(int key, int channel) const;
    double periodRatio() const;
    int mapSize() const;
    int mapStartKey() const;
    int refKey() const;
    bool masterBypassed() const;
    int retuningKey();
    int dumpKey() const;

private:
    bool mayPublish() const;
    void bumpRetuningKey();
    void writeTwelveTetForReaders();
    void refreshTable();
    void publishClientCounts();
    int countOfRunningProcesses(std::atomic<std::int32_t> TuningSegment::ProcessSlot::*count);

    TuningSegment& segment;
    const bool shared;
    const ProcessToken token;

    // The clients' copy of the record's table, written one aligned double at
    // a time.
    alignas(64) double mirror[TuningSegment::kKeys];
    std::atomic<std::uint32_t> mirroredSequence;
    std::atomic_flag refreshing = ATOMIC_FLAG_INIT;

    // Writers in this process (the master's worker and audio threads may
    // both publish); other processes do not publish while this one is master.
    std::mutex tableWriter, nameWriter;
    std::atomic_flag timeInfoWriter = ATOMIC_FLAG_INIT;

    mutable std::mutex clientsMutex;
    std::set<const void*> midiClients;   // identities only, never dereferenced
    std::set<const void*> orvixClients;  // the same
    int slot = -1;                       // this process's client-count slot
};
