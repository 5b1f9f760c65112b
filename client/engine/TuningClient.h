#pragma once

struct VstTimeInfo;

namespace midiclient {

// One plug-in instance's view of the master's tuning. Every query asks the
// shared tuning library when a master is present and otherwise answers from
// the client's own table (12-TET until a received MIDI Tuning Standard
// message changes it). A null handle is accepted everywhere and gives the
// plain 12-TET answers.


struct TuningClient {
    double localTable[128];
    char scaleName[17];
    bool filterChannelValid = false;  // last filter query named a channel below 16
    bool tuningChannelValid = false;  // last frequency query named a channel below 16
    bool tuningQueried = false;       // a frequency query has happened
    bool localTableValid = false;     // a system exclusive message has been parsed
};

TuningClient* registerTuningClient();
void deregisterTuningClient(TuningClient* client);

bool clientHasMaster(const TuningClient* client);
bool clientShouldFilterNote(TuningClient* client, int key, int channel);
double clientNoteToFrequency(TuningClient* client, int key, int channel);
double clientRetuningInSemitones(TuningClient* client, int key, int channel);
double clientRetuningAsRatio(TuningClient* client, int key, int channel);
int clientFrequencyToNote(TuningClient* client, double frequency, int channel);
int clientFrequencyToNoteAndChannel(TuningClient* client, double frequency, int& channel);
const char* clientScaleName(const TuningClient* client);
double clientPeriodRatio(const TuningClient* client);
int clientMapSize(const TuningClient* client);
int clientMapStartKey(const TuningClient* client);
int clientRefKey(const TuningClient* client);
bool clientMasterIsBypassed(const TuningClient* client);
const VstTimeInfo* clientTimeInfo(const TuningClient* client, int filter);
int clientNotifyKeyForRetuning(const TuningClient* client);
int clientNotifyKeyForDump(const TuningClient* client);

// Parses MIDI Tuning Standard messages into the client's own table; true when
// a tuning message header was seen.
bool clientParseMidiData(TuningClient* client, const unsigned char* bytes, int length);

}  // namespace midiclient
