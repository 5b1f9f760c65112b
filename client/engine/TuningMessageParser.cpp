// MIDI Tuning Standard messages received by the client retune its own table,
// which it uses while no master is present.

#include "client/engine/OrvixClientBinding.h"
#include "Libraries/PlugBase/MidiBytes.h"
#include "client/engine/TuningClient.h"

#include <cmath>

namespace midiclient {

namespace {

// Form is the data layout that follows the header. None covers dump requests, which carry no data.
enum class Form { None, Bulk, SingleNote, ScaleOctave1, ScaleOctave2 };

// State is where the parser stands within a system-exclusive message; a new F0 restarts it at any
// point.
enum class State {
    Idle,
    Universal,
    DeviceId,
    SubId1,
    SkipOne,
    SubId2,
    Bank,
    Program,
    ChannelMask,
    ChangeCount,
    Name,
    Data,
    Checksum
};

// Converts a semitone number, fractions allowed, to a frequency, with 69 at 440 Hz.
double semitoneFrequency(double semitone) { return 440.0 * std::pow(2.0, (semitone - 69.0) / 12.0); }

// A Parser lives for one clientParseMidiData call only. A message cut off at the end of the bytes
// is dropped, and its rest arriving in a later call is ignored while Idle.
class Parser {
public:
    explicit Parser(TuningClient& client) : client(client) {}

    bool run(const unsigned char* bytes, int length)
    {
        for (int i = 0; i < length; ++i) feed(bytes[i]);
        return seenTuningHeader;
    }

private:
    void feed(unsigned char byte)
    {
        if (byte == midi::kSysexStart) {
            state = State::Universal;
            return;
        }
        if (byte == midi::kSysexEnd) {
            state = State::Idle;
            return;
        }
        // Status bytes other than F0 and F7 leave the state unchanged, so real-time bytes inside a
        // message do not break it.
        if (byte & 0x80) return;  // real-time and other status bytes pass through a message
        switch (state) {
            case State::Idle: break;
            // Only universal real-time and non-real-time messages go on; anything else waits in
            // Idle for the next F0.
            case State::Universal: state = (byte == 0x7E || byte == 0x7F) ? State::DeviceId : State::Idle; break;
            case State::DeviceId: state = State::SubId1; break;
            // A sub-id other than tuning skips one more byte and then ignores the rest of the
            // message.
            case State::SubId1: state = byte == 0x08 ? State::SubId2 : State::SkipOne; break;
            case State::SkipOne: state = State::Idle; break;
            case State::SubId2: startMessage(byte); break;
            case State::Bank: state = State::Program; break;
            // Single-note messages carry a change count after the program. Bulk, named
            // scale/octave and dump requests carry a 16-byte name.
            case State::Program:
                if (form == Form::SingleNote) {
                    state = State::ChangeCount;
                } else {
                    state = State::Name;
                    nameLength = 0;
                }
                break;
            // The three mask bytes are counted but not kept, so a real-time scale/octave message
            // retunes the table for every channel.
            case State::ChannelMask:
                if (++maskBytes == 3) startData();
                break;
            case State::ChangeCount:
                // A count of 0 makes readData end the message on its first data byte.
                changeCount = byte;
                startData();
                break;
            case State::Name: readName(byte); break;
            case State::Data: readData(byte); break;
            case State::Checksum:
                state = State::Idle;  // not verified
                break;
        }
    }

    void startMessage(unsigned char subId)
    {
        // Any tuning sub-id counts as a header, including dump requests and sub-ids it does not
        // know, because the flag is set before the switch.
        seenTuningHeader = true;
        realTime = false;
        switch (subId) {
            case 0x00:
                form = Form::None;
                state = State::Program;
                break;
            case 0x01:
                form = Form::Bulk;
                state = State::Program;
                break;
            case 0x02:
                form = Form::SingleNote;
                state = State::Program;
                break;
            case 0x03:
                form = Form::None;
                state = State::Bank;
                break;
            case 0x04:
                form = Form::Bulk;
                state = State::Bank;
                break;
            case 0x05:
                form = Form::ScaleOctave1;
                state = State::Bank;
                break;
            case 0x06:
                form = Form::ScaleOctave2;
                state = State::Bank;
                break;
            case 0x07:
                form = Form::SingleNote;
                state = State::Bank;
                break;
            case 0x08:
                form = Form::ScaleOctave1;
                realTime = true;
                maskBytes = 0;
                state = State::ChannelMask;
                break;
            case 0x09:
                form = Form::ScaleOctave2;
                realTime = true;
                maskBytes = 0;
                state = State::ChannelMask;
                break;
            default: state = State::Idle; break;
        }
    }

    void readName(unsigned char byte)
    {
        // Only forms with data store the name. The terminator after each byte keeps scaleName a
        // valid string, and 16 bytes plus the terminator fill its 17 bytes.
        if (form != Form::None) {
            client.scaleName[nameLength] = static_cast<char>(byte);
            client.scaleName[nameLength + 1] = '\0';
        }
        // After 16 name bytes a dump request ends and every other form starts its data.
        if (++nameLength == 16) {
            if (form == Form::None)
                state = State::Idle;
            else
                startData();
        }
    }

    void startData()
    {
        state = State::Data;
        position = 0;
        item = 0;
        changesDone = 0;
    }

    void readData(unsigned char byte)
    {
        data[position++] = byte;
        switch (form) {
            case Form::Bulk:
                // Each key takes three bytes. Key 69 with 69, 0, 0 sets 440 Hz, and the checksum
                // follows after the 128th key.
                if (position == 3) {
                    setKey(item, data[0], data[1], data[2], item == 127);
                    position = 0;
                    if (++item == 128) state = State::Checksum;
                }
                break;
            case Form::SingleNote:
                if (changesDone >= changeCount) {
                    state = State::Idle;
                    break;
                }
                // Each change takes four bytes: the key, then the semitone and 14-bit fraction.
                if (position == 4) {
                    position = 0;
                    ++changesDone;
                    const bool ignoredLast =
                        changesDone == 128 && data[0] == 0 && data[1] == 0 && data[2] == 0x7F && data[3] == 0x7F;
                    if (!ignoredLast) setKey(data[0], data[1], data[2], data[3], false);
                    if (changesDone >= changeCount) state = State::Idle;
                }
                break;
            case Form::ScaleOctave1:
                // Each byte is cents around 64, so 74 shifts its pitch class up 0.1 semitone.
                position = 0;
                setPitchClass(item, (byte - 64) / 100.0);
                finishPitchClass();
                break;
            case Form::ScaleOctave2:
                if (position == 2) {
                    position = 0;
                    const int value = (data[0] << 7) | data[1];
                    // 8192 is centre; 0 gives -1 semitone and 16383 gives +1 semitone.
                    setPitchClass(item, value <= 8192 ? (value - 8192) / 8192.0 : (value - 8192) / 8191.0);
                    finishPitchClass();
                }
                break;
            case Form::None: state = State::Idle; break;
        }
    }

    void finishPitchClass()
    {
        // The real-time form ends without a checksum; the named form expects one before F7.
        if (++item == 12) state = realTime ? State::Idle : State::Checksum;
    }

    // 7F 7F 7F means "no change"; key 127's 00 7F 7F in a bulk dump as well.
    void setKey(int key, int semitone, int high, int low, bool lastOfBulk)
    {
        if (semitone == 0x7F && high == 0x7F && low == 0x7F) return;
        if (lastOfBulk && semitone == 0 && high == 0x7F && low == 0x7F) return;
        // 14 bits of a semitone, 16384 steps: as the client's own writer encodes them.
        client.localTable[key & 127] = semitoneFrequency(semitone + ((high << 7) | low) / 16384.0);
    }

    void setPitchClass(int pitchClass, double offset)
    {
        // The offset is applied to every octave of the pitch class, using the key number itself as
        // the equal-tempered semitone.
        for (int key = pitchClass; key < 128; key += 12) client.localTable[key] = semitoneFrequency(key + offset);
    }

    TuningClient& client;
    State state = State::Idle;
    Form form = Form::None;
    bool realTime = false;
    bool seenTuningHeader = false;
    int maskBytes = 0;
    int nameLength = 0;
    int changeCount = 0;
    int changesDone = 0;
    int item = 0;
    int position = 0;
    unsigned char data[4] = {};
};

}  // namespace

bool clientParseMidiData(TuningClient* client, const unsigned char* bytes, int length)
{
    if (!client || !bytes) return false;
    // The local table counts as valid once any bytes are passed in, even if they hold no tuning
    // message.
    client->localTableValid = true;
    return Parser(*client).run(bytes, length);
}

}  // namespace midiclient
