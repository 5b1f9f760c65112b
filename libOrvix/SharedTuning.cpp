/*
 * Ties one process to the tuning record and builds its single SharedTuning over it. The record is
 * the shared segment if it can be attached, else a private one set to 12-TET. A master publishes
 * through the setters, each dropped unless mayPublish finds the registration free or held by this
 * process. Clients read the record directly, except the table, which refreshTable copies into a
 * local mirror whenever the record's sequence moves. Registrations and client slots of ended
 * processes are freed by whichever process notices the token no longer runs.
 */
#include "libOrvix/SharedTuning.h"

#include "libOrvix/MasterWatch.h"
#include "libOrvix/SegmentFile.h"
#include "libOrvix/SegmentValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A slot's count is bounded so that a damaged one cannot swamp the total.
constexpr std::int32_t kMostClientsPerProcess = 1 << 16;

// Runs once, from instance(). An empty name or a failed attachment leaves a static record that
// only this process initialises; only a shared record is checked for leftovers of ended processes
// and watched.
SharedTuning* attachProcessInstance(void* storage)
{
    const std::string name = tuningSegmentName();
    SegmentAttachment attachment;
    if (!name.empty()) {
        attachment = attachTuningSegment(name);
        if (!attachment.segment)
            std::fprintf(stderr,
                         "libOrvix: not sharing the tuning with other processes through the shared memory \"%s\": %s. "
                         "Plug-ins share it within this process only.\n",
                         name.c_str(), attachment.problem.c_str());
    }
    TuningSegment* record = attachment.segment;
    if (!record) {
        alignas(TuningSegment) static unsigned char own[sizeof(TuningSegment)];
        record = new (own) TuningSegment();
        writeTwelveTetState(*record);
        writeFallbackTimeInfo(*record);
    }
    auto* shared = new (storage) SharedTuning(*record, attachment.segment != nullptr, currentProcessToken());
    if (shared->sharesBetweenProcesses()) {
        shared->clearMasterIfEnded();
        shared->releaseSlotsOfEndedProcesses();
        watchForEndedMasters(*shared);
    }
    return shared;
}

}  // namespace

SharedTuning& SharedTuning::instance()
{
    // Placement new into static storage is never destroyed, so the instance outlives static
    // destruction; the function-local static makes concurrent first callers wait for one
    // attachment.
    alignas(SharedTuning) static unsigned char storage[sizeof(SharedTuning)];
    static SharedTuning* shared = attachProcessInstance(storage);
    return *shared;
}

SharedTuning::SharedTuning(TuningSegment& record, bool sharedBetweenProcesses, ProcessToken self)
    : segment(record), shared(sharedBetweenProcesses), token(self)
{
    for (int key = 0; key < TuningSegment::kKeys; ++key) mirror[key] = twelveTetFrequency(key);
    // Odd: never a completed write, so the first read copies the record.
    mirroredSequence.store(1);
    // If the table is mid-write and tryRead gives up, the mirror stays 12-TET and the sequence
    // stays 1, so a later call retries.
    refreshTable();
}

// ---- Master side --------------------------------------------------------------

bool SharedTuning::mayPublish() const
{
    // Token 0 means no master, so any process may publish until one registers; only another
    // process's token blocks.
    const ProcessToken master = segment.masterToken.load(std::memory_order_acquire);
    return master == 0 || master == token;
}

void SharedTuning::bumpRetuningKey() { segment.retuningKey.fetch_add(1, std::memory_order_acq_rel); }

bool SharedTuning::hasMaster()
{
    refreshTable();
    return segment.masterToken.load(std::memory_order_acquire) != 0;
}

int SharedTuning::masterProcessId() const
{
    return processIdOf(segment.masterToken.load(std::memory_order_acquire));
}

void SharedTuning::registerMaster() { segment.masterToken.store(token, std::memory_order_release); }

// 12-TET for every reader while the registration still keeps other masters
// out, so that a master registering next never has its tuning overwritten.
void SharedTuning::deregisterMaster()
{
    // A process that no longer holds the registration changes nothing.
    if (segment.masterToken.load(std::memory_order_acquire) != token) return;
    writeTwelveTetForReaders();
    ProcessToken mine = token;
    // Compare-exchange rather than store, so a registration another process took meanwhile
    // survives.
    segment.masterToken.compare_exchange_strong(mine, 0, std::memory_order_acq_rel);
}

void SharedTuning::writeTwelveTetForReaders()
{
    {
        // scoped_lock takes both mutexes at once without deadlock against setTable and setName,
        // which take one each.
        std::scoped_lock lock(tableWriter, nameWriter);
        writeTwelveTetState(segment);
    }
    // This process's copy of the table is refreshed by its readers on their
    // next read: the master watch's thread must not write under a reader.
    bumpRetuningKey();
}

void SharedTuning::setTable(const double* frequencies)
{
    // The own refresh lets this process's clients see the table at once; the key bump then tells
    // clients everywhere to re-read.
    if (!mayPublish()) return;
    {
        std::lock_guard<std::mutex> lock(tableWriter);
        segment.table.write(frequencies, TuningSegment::kKeys * sizeof(double));
    }
    refreshTable();
    bumpRetuningKey();
}

void SharedTuning::setName(const char* text)
{
    if (!mayPublish()) return;
    char copy[TuningSegment::kNameBytes] = {};
    // At most kNameBytes-1 characters are copied, so the zeroed last byte terminates; a null text
    // publishes an empty name.
    if (text) std::strncpy(copy, text, TuningSegment::kNameBytes - 1);
    std::lock_guard<std::mutex> lock(nameWriter);
    segment.name.write(copy, sizeof copy);
}

void SharedTuning::setPeriodRatio(double ratio)
{
    // Readers still check through usablePeriodRatio, since another process may store anything.
    if (std::isfinite(ratio) && ratio > 0.0 && mayPublish()) segment.periodRatioBits.store(periodRatioBits(ratio));
}

void SharedTuning::setMapSize(std::uint8_t size)
{
    if (mayPublish()) segment.mapSize.store(size);
}

void SharedTuning::setMapStartKey(std::uint8_t key)
{
    if (mayPublish()) segment.mapStartKey.store(key);
}

void SharedTuning::setRefKey(std::uint8_t key)
{
    if (mayPublish()) segment.refKey.store(key);
}

void SharedTuning::setFilter(const std::uint32_t* words)
{
    if (!mayPublish()) return;
    // words must hold kFilterWords entries: channel c's four words cover keys 0-31, 32-63, 64-95
    // and 96-127.
    for (int i = 0; i < TuningSegment::kFilterWords; ++i) segment.filter[i].store(words[i], std::memory_order_relaxed);
    bumpRetuningKey();
}

void SharedTuning::setBypassed(bool bypassed)
{
    if (!mayPublish()) return;
    segment.masterBypassed.store(bypassed ? 1 : 0);
    bumpRetuningKey();
}

void SharedTuning::sendDump()
{
    if (mayPublish()) segment.dumpKey.fetch_add(1, std::memory_order_acq_rel);
}

void SharedTuning::setTimeInfo(const void* info, int size)
{
    if (!info || size <= 0 || !mayPublish()) return;
    unsigned char record[TuningSegment::kTimeInfoBytes] = {};
    // Starting from the published bytes means a short record, say 40 bytes, leaves bytes 40 to 87
    // as they were; if tryRead gives up they are 0.
    segment.timeInfo.tryRead(record);  // bytes beyond a short record keep their values
    std::memcpy(record, info, size < TuningSegment::kTimeInfoBytes ? size : TuningSegment::kTimeInfoBytes);
    // The audio thread supplies this every block: never wait, a concurrent
    // supplier's record is as current as ours.
    if (timeInfoWriter.test_and_set(std::memory_order_acquire)) return;
    segment.timeInfo.write(record, sizeof record);
    timeInfoWriter.clear(std::memory_order_release);
}

// Unlike deregisterMaster, no retuning key is bumped; only this process's mirror is refreshed.
void SharedTuning::reinitialize()
{
    // Re-linking takes the registration over, whoever held it.
    segment.masterToken.store(0, std::memory_order_release);
    {
        std::scoped_lock lock(tableWriter, nameWriter);
        writeTwelveTetState(segment);
    }
    refreshTable();
}

bool SharedTuning::clearMasterIfEnded()
{
    const ProcessToken master = segment.masterToken.load(std::memory_order_acquire);
    // Only a foreign registration reaches processTokenRuns, the check that keeps this off audio
    // threads.
    if (master == 0 || master == token || processTokenRuns(master)) return false;
    clearEndedMaster(master);
    return true;
}

void SharedTuning::clearEndedMaster(ProcessToken ended)
{
    // The registration passes to this process while the ended master's
    // tuning is put back, so that no new master registers in between and
    // only one of the processes that saw the end writes.
    if (ended == token || !segment.masterToken.compare_exchange_strong(ended, token, std::memory_order_acq_rel))
        return;
    writeTwelveTetForReaders();
    ProcessToken mine = token;
    // Frees only this process's temporary registration, so a master that registered meanwhile
    // keeps it.
    segment.masterToken.compare_exchange_strong(mine, 0, std::memory_order_acq_rel);
}

// ---- Client counts ---------------------------------------------------------------

void SharedTuning::registerMidiClient(const void* client)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    // Null clients are never counted and duplicates do not republish; erasing an unknown client
    // publishes nothing either.
    if (client && midiClients.insert(client).second) publishClientCounts();
}

void SharedTuning::deregisterMidiClient(const void* client)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    if (midiClients.erase(client)) publishClientCounts();
}

void SharedTuning::registerOrvixClient(const void* client)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    if (client && orvixClients.insert(client).second) publishClientCounts();
}

void SharedTuning::deregisterOrvixClient(const void* client)
{
    std::lock_guard<std::mutex> lock(clientsMutex);
    if (orvixClients.erase(client)) publishClientCounts();
}

void SharedTuning::publishClientCounts()
{
    // Once claimed, the slot is kept for the process; a second pass, after freeing ended
    // processes' slots, runs only when the first found none free.
    for (int attempt = 0; slot < 0 && attempt < 2; ++attempt) {
        if (attempt > 0) releaseSlotsOfEndedProcesses();
        for (int i = 0; i < TuningSegment::kProcessSlots && slot < 0; ++i) {
            ProcessToken empty = 0;
            // A slot is claimed only while it holds 0, so two processes never take the same one.
            if (segment.processes[i].token.compare_exchange_strong(empty, token)) slot = i;
        }
    }
    // With every slot taken this process's clients go uncounted.
    if (slot < 0) return;
    segment.processes[slot].midiClients.store(static_cast<std::int32_t>(midiClients.size()));
    segment.processes[slot].orvixClients.store(static_cast<std::int32_t>(orvixClients.size()));
}

int SharedTuning::midiClientCount() { return countOfRunningProcesses(&TuningSegment::ProcessSlot::midiClients); }

int SharedTuning::orvixClientCount() { return countOfRunningProcesses(&TuningSegment::ProcessSlot::orvixClients); }

int SharedTuning::countOfRunningProcesses(std::atomic<std::int32_t> TuningSegment::ProcessSlot::*count)
{
    releaseSlotsOfEndedProcesses();
    int total = 0;
    for (const auto& process : segment.processes) {
        if (process.token.load() == 0) continue;
        const std::int32_t clients = (process.*count).load();
        // Negative counts are skipped and each slot adds at most 65536: slots holding 3 and 100000
        // give 65539.
        if (clients > 0) total += clients < kMostClientsPerProcess ? clients : kMostClientsPerProcess;
    }
    return total;
}

void SharedTuning::releaseSlotsOfEndedProcesses()
{
    for (auto& process : segment.processes) {
        ProcessToken owner = process.token.load();
        if (owner == 0 || owner == token || processTokenRuns(owner)) continue;
        // The count goes first: a process taking the slot afterwards writes
        // its own.
        process.midiClients.store(0);
        process.orvixClients.store(0);
        // Frees the slot only if the ended process still owns it.
        process.token.compare_exchange_strong(owner, 0);
    }
}

// ---- Client side ------------------------------------------------------------------

void SharedTuning::refreshTable()
{
    // An odd sequence, a write under way, never equals the mirrored one; if tryRead then gives up,
    // the old copy stays for the next call.
    if (segment.table.currentSequence() == mirroredSequence.load(std::memory_order_relaxed)) return;
    // One refresher at a time; the others go on with the copy as it is.
    if (refreshing.test_and_set(std::memory_order_acquire)) return;
    double fresh[TuningSegment::kKeys];
    std::uint32_t sequence = 0;
    if (segment.table.tryRead(fresh, &sequence)) {
        for (int key = 0; key < TuningSegment::kKeys; ++key)
            std::atomic_ref<double>(mirror[key]).store(usableFrequency(key, fresh[key]), std::memory_order_relaxed);
        mirroredSequence.store(sequence, std::memory_order_release);
    }
    refreshing.clear(std::memory_order_release);
}

const double* SharedTuning::table()
{
    refreshTable();
    return mirror;
}

void SharedTuning::readName(char (&out)[TuningSegment::kNameBytes]) const
{
    char fresh[TuningSegment::kNameBytes];
    // A failed read leaves out unchanged; the last byte is forced to '\0' since another process
    // may leave the name unterminated.
    if (!segment.name.tryRead(fresh)) return;
    fresh[TuningSegment::kNameBytes - 1] = '\0';
    std::memcpy(out, fresh, sizeof fresh);
}

void SharedTuning::readTimeInfo(unsigned char (&out)[TuningSegment::kTimeInfoBytes]) const
{
    unsigned char fresh[TuningSegment::kTimeInfoBytes];
    // A failed read leaves out unchanged; a good one has its non-finite doubles zeroed first.
    if (!segment.timeInfo.tryRead(fresh)) return;
    makeTimeInfoUsable(fresh);
    std::memcpy(out, fresh, sizeof fresh);
}

bool SharedTuning::filterBit(int key, int channel) const
{
    // Masking maps key 130 to 2. Channel c's bit is in word 4*c + key/32, bit key%32: key 69 on
    // channel 1 is word 6, bit 5.
    key &= 127;
    auto bit = [&](int c) {
        const std::uint32_t word = segment.filter[4 * c + key / 32].load(std::memory_order_relaxed);
        return (word >> (key % 32)) & 1u;
    };
    if (channel >= 0 && channel < 16) return bit(channel);
    // No usable channel: filtered only when every channel filters the key.
    for (int c = 0; c < 16; ++c)
        if (!bit(c)) return false;
    return true;
}

double SharedTuning::periodRatio() const { return usablePeriodRatio(segment.periodRatioBits.load()); }

int SharedTuning::mapSize() const { return usableMapSize(segment.mapSize.load()); }

int SharedTuning::mapStartKey() const { return usableKey(segment.mapStartKey.load(), 60); }

int SharedTuning::refKey() const { return usableKey(segment.refKey.load(), 69); }

bool SharedTuning::masterBypassed() const { return segment.masterBypassed.load() != 0; }

int SharedTuning::retuningKey()
{
    refreshTable();
    return segment.retuningKey.load(std::memory_order_acquire);
}

int SharedTuning::dumpKey() const { return segment.dumpKey.load(std::memory_order_acquire); }
