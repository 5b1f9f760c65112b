/*
 * Answers tuning queries for one client through the library binding: the master's tables when a
 * master is present, otherwise the client's local table or fixed defaults. Each library function
 * pointer is checked before it is called, so an unbound entry yields the default value instead. A
 * channel's own table is used only when the channel is in 0..15, both channel-validity flags are
 * set, and the library reports multi-channel tuning for that channel. Filter and frequency queries
 * set those flags, so later channel choices depend on which queries ran first.
 */
#include "client/engine/TuningClient.h"

#include "Platform/vst2/VstRecords.h"
#include "client/engine/NearestKey.h"
#include "client/engine/OrvixClientBinding.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace midiclient {

namespace {

const OrvixClientBinding& lib() { return orvixClientBinding(); }

bool masterPresent(const TuningClient* client)
{
    // A master counts only when the shared table exists and hasMaster is bound and returns true.
    return lib().sharedTable && lib().hasMaster && lib().hasMaster(client);
}

bool multiChannelApplies(const TuningClient* client, int channel, bool needTable)
{
    // needTable also requires the channel's own table; the filter path passes false because it
    // only asks the library.
    if (channel < 0 || channel >= 16 || !client->filterChannelValid || !client->tuningChannelValid) return false;
    if (!lib().useMultiChannelTuning || !lib().useMultiChannelTuning(channel)) return false;
    return !needTable || lib().multiChannelTables[channel] != nullptr;
}

// The table the master supplies for a channel.
const double* masterTable(const TuningClient* client, int channel)
{
    // Any channel that fails the check, including an out-of-range one, uses the shared table.
    return multiChannelApplies(client, channel, true) ? lib().multiChannelTables[channel] : lib().sharedTable;
}

// A library entry that is not a usable frequency reads as the key's 12-TET
// frequency, so no bend or byte is ever computed from zero or NaN. The
// library updates its tables in place from other threads: one whole double
// is read at a time.
double usableFrequency(const double* table, int key)
{
    const double value = std::atomic_ref<const double>(table[key]).load(std::memory_order_relaxed);
    return std::isfinite(value) && value > 0.0 ? value : twelveTetFrequency(key);
}

void noteFrequencyQuery(TuningClient* client, int channel)
{
    // Once a frequency query has run, clientShouldFilterNote no longer overwrites
    // tuningChannelValid.
    client->tuningQueried = true;
    client->tuningChannelValid = channel >= 0 && channel < 16;
}

bool libraryFilters(TuningClient* client, int key, int channel)
{
    // key & 127 keeps the key in 0..127, so 130 is asked about as key 2.
    if (multiChannelApplies(client, channel, false))
        return lib().shouldFilterNoteMultiChannel && lib().shouldFilterNoteMultiChannel(key & 127, channel);
    return lib().shouldFilterNote && lib().shouldFilterNote(key & 127, channel);
}

}  // namespace

TuningClient* registerTuningClient()
{
    auto* client = new TuningClient;
    // Until a master appears, the local table answers in 12-TET under the scale name 12-TET.
    for (int key = 0; key < 128; ++key) client->localTable[key] = twelveTetFrequency(key);
    std::strcpy(client->scaleName, "12-TET");
    if (lib().registerMidiClient) lib().registerMidiClient(client);
    return client;
}

void deregisterTuningClient(TuningClient* client)
{
    // A null client is ignored; otherwise the library is told before the client is freed.
    if (!client) return;
    if (lib().deregisterMidiClient) lib().deregisterMidiClient(client);
    delete client;
}

bool clientHasMaster(const TuningClient* client) { return client && masterPresent(client); }

bool clientShouldFilterNote(TuningClient* client, int key, int channel)
{
    if (!client) return false;
    client->filterChannelValid = channel >= 0 && channel < 16;
    // Before any frequency query, the tuning channel's validity mirrors the filter channel's.
    if (!client->tuningQueried) client->tuningChannelValid = client->filterChannelValid;
    return masterPresent(client) && libraryFilters(client, key, channel);
}

double clientNoteToFrequency(TuningClient* client, int key, int channel)
{
    key &= 127;
    if (!client) return twelveTetFrequency(key);
    noteFrequencyQuery(client, channel);
    if (masterPresent(client)) return usableFrequency(masterTable(client, channel), key);
    return client->localTable[key];
}

double clientRetuningAsRatio(TuningClient* client, int key, int channel)
{
    key &= 127;
    if (!client) return 1.0;
    noteFrequencyQuery(client, channel);
    // The ratio is the master's frequency over 12-TET: key 69 at 445 Hz against 440 Hz gives about
    // 1.0114.
    if (masterPresent(client)) return usableFrequency(masterTable(client, channel), key) * reciprocalTwelveTet(key);
    // Without a master, a local table that is not marked valid reports no retuning.
    return client->localTableValid ? client->localTable[key] * reciprocalTwelveTet(key) : 1.0;
}

double clientRetuningInSemitones(TuningClient* client, int key, int channel)
{
    if (!client) return 0.0;
    const bool fromTable = masterPresent(client) || client->localTableValid;
    const double ratio = clientRetuningAsRatio(client, key, channel);
    // With no master and no valid local table the answer is 0 semitones; otherwise a ratio of 2.0
    // gives 12.0.
    return fromTable ? 12.0 * std::log2(ratio) : 0.0;
}

int clientFrequencyToNote(TuningClient* client, double frequency, int channel)
{
    if (!client) return nearestTwelveTetKey(frequency);
    if (!masterPresent(client))
        return nearestKey(
            frequency, [&](int key) { return client->localTable[key]; }, [](int) { return false; });
    const double* table = masterTable(client, channel);
    const int key = nearestKey(
        frequency, [&](int k) { return usableFrequency(table, k); },
        [&](int k) { return libraryFilters(client, k, channel); });
    return key >= 0 ? key : nearestTwelveTetKey(frequency);  // the master filters every key
}

int clientFrequencyToNoteAndChannel(TuningClient* client, double frequency, int& channel)
{
    // Channel 0 is the answer unless a channel table wins below.
    channel = 0;
    if (!client) return nearestTwelveTetKey(frequency);
    if (masterPresent(client)) {
        int bestKey = -1;
        double bestDistance = 0.0;
        // Every channel with its own table is searched, and distances are compared in log space,
        // so half and double the frequency count as equally far. Only a strictly smaller distance
        // replaces the best, so the lowest channel wins a tie.
        for (int c = 0; c < 16; ++c) {
            if (!multiChannelApplies(client, c, true)) continue;
            const double* table = lib().multiChannelTables[c];
            const int key = nearestKey(
                frequency, [&](int k) { return usableFrequency(table, k); },
                [&](int k) { return libraryFilters(client, k, c); });
            if (key < 0) continue;
            const double distance = std::fabs(std::log(usableFrequency(table, key) / frequency));
            if (bestKey < 0 || distance < bestDistance) {
                bestKey = key;
                bestDistance = distance;
                channel = c;
            }
        }
        if (bestKey >= 0) return bestKey;
    }
    // When no channel table yields a key, the single-channel search on channel 0 decides.
    return clientFrequencyToNote(client, frequency, 0);
}

const char* clientScaleName(const TuningClient* client)
{
    if (!client) return "";
    // The library's name is used only when a master is present and the getter is bound.
    return masterPresent(client) && lib().getScaleName ? lib().getScaleName() : client->scaleName;
}

double clientPeriodRatio(const TuningClient* client)
{
    // Without the binding, the defaults are a period ratio of 2.0, a 12-key map starting at key
    // 60, and reference key 69.
    return client && lib().getPeriodRatio ? lib().getPeriodRatio() : 2.0;
}

int clientMapSize(const TuningClient* client) { return client && lib().getMapSize ? lib().getMapSize() : 12; }

int clientMapStartKey(const TuningClient* client)
{
    return client && lib().getMapStartKey ? lib().getMapStartKey() : 60;
}

int clientRefKey(const TuningClient* client) { return client && lib().getRefKey ? lib().getRefKey() : 69; }

bool clientMasterIsBypassed(const TuningClient* client)
{
    // With no client or no binding, the master counts as bypassed.
    return !client || !lib().masterIsBypassed || lib().masterIsBypassed();
}

const VstTimeInfo* clientTimeInfo(const TuningClient* client, int filter)
{
    if (!client) return nullptr;
    if (lib().getTimeInfo) return lib().getTimeInfo(filter);
    // Without a library time source, a single static record built on first use reports 120 BPM in
    // 4/4, with every other field zero.
    static const VstTimeInfo fallback = [] {
        VstTimeInfo info{};
        info.tempo = 120.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        return info;
    }();
    return &fallback;
}

int clientNotifyKeyForRetuning(const TuningClient* client)
{
    // Both notify keys read 0 when there is no client or no bound getter.
    return client && lib().getNotifyKeyForRetuning ? lib().getNotifyKeyForRetuning() : 0;
}

int clientNotifyKeyForDump(const TuningClient* client)
{
    return client && lib().getNotifyKeyForDump ? lib().getNotifyKeyForDump() : 0;
}

}  // namespace midiclient
