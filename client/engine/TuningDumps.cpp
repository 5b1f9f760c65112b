/*
 * Encodes a 128-key frequency table, or plain 12-TET, as outgoing tuning messages. These are MIDI
 * Tuning Standard bulk, single-note and scale/octave system-exclusive messages, a bulk dump
 * request, a tuning program select sent as registered-parameter controller messages, and a
 * manufacturer-specific bulk and per-key format. Every builder writes into the caller's buffer and
 * answers the number of bytes written. Shared helpers turn one key's frequency into a semitone
 * byte plus a 14-bit fraction, turn a pitch class into cents, fit the name into 16 seven-bit bytes
 * and compute the XOR checksum. buildTuningSysex's single-note form is meant to be called again
 * and again, advancing keyIndex, until it answers 0.
 */
#include "client/engine/TuningDumps.h"
#include "Libraries/PlugBase/MidiBytes.h"

#include "client/engine/OrvixClientBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace midiclient {

namespace {

// Truncation after a value that should be whole but came out a hair short.
double snapped(double value)
{
    // A value within a millionth of a whole number becomes that number, so 68.9999999 floors to 69
    // and not to 68.
    const double nearest = std::round(value);
    return std::fabs(value - nearest) < 1e-6 ? nearest : value;
}

double usable(const double* current, int key)
{
    const double f = current[key];
    // Table entries that are not finite and positive fall back to the key's 12-TET frequency, so
    // the log2 calls that follow never see zero, a negative value or NaN.
    return std::isfinite(f) && f > 0.0 ? f : twelveTetFrequency(key);
}

void noteData(unsigned char* out, const double* current, int key, bool twelveTet)
{
    if (twelveTet) {
        out[0] = static_cast<unsigned char>(key);
        out[1] = out[2] = 0;
        return;
    }
    const double f = usable(current, key);
    // s is the equal-tempered key at or below f, counted from key 69 at 440 Hz and clamped to
    // 0..127. For example, 445 Hz gives 69.196…, so s is 69.
    int s = static_cast<int>(std::clamp(std::floor(snapped(12.0 * std::log2(f / 440.0) + 69.0)), 0.0, 127.0));
    // r is what remains above s, in semitones: f's deviation from the key's 12-TET pitch minus the
    // whole semitones between s and key, held to 0..1. For 445 Hz on key 69, r is about 0.1956, so
    // v is about 3205, and the bytes become 69, 25, 5.
    const double r = std::clamp(12.0 * std::log2(f * reciprocalTwelveTet(key)) - (s - key), 0.0, 1.0);
    int v = static_cast<int>(std::lround(r * 16384.0));
    // Rounding can push v to 16384, a whole semitone, which then carries into s. At s = 127 there
    // is nothing to carry into, so v stays and is clipped by the next line.
    if (v >= 16384 && s < 127) {
        ++s;
        v = 0;
    }
    if (s == 127 && v >= 16383) v = 16382;  // 7F 7F 7F would mean "no change"
    out[0] = static_cast<unsigned char>(s);
    out[1] = static_cast<unsigned char>((v >> 7) & 0x7F);
    out[2] = static_cast<unsigned char>(v & 0x7F);
}

// Cents of pitch class i against 12-TET, from the keys 60..71.
double centsOfPitchClass(const double* current, int i, bool twelveTet)
{
    if (twelveTet) return 0.0;
    const int key = 60 + i;
    return 1200.0 * std::log2(usable(current, key) * reciprocalTwelveTet(key));
}

unsigned char* scaleOctaveData(unsigned char* p, const DumpSettings& s, const double* current, bool twelveTet)
{
    // Each of the 12 values comes from keys 60..71 and stands for every octave of that pitch
    // class.
    for (int i = 0; i < 12; ++i) {
        const double c = centsOfPitchClass(current, i, twelveTet);
        if (!s.twoByte) {
            // Whole cents are all the 1-byte form holds.
            const int whole = static_cast<int>(std::trunc(snapped(std::clamp(c, -64.0, 63.0))));
            *p++ = static_cast<unsigned char>(whole + 64);
            continue;
        }
        // The 2-byte form has 8192 steps per 100 cents down and 8191 up: the
        // cents go in unrounded, to the nearest step.
        const double limited = std::clamp(c, -100.0, 100.0);
        // The negative side scales by 8192 and the positive side by 8191. So -50 cents gives 4096,
        // 0 gives 8192, and +100 gives 16383, the largest 14-bit value.
        const int w = static_cast<int>(
            std::lround(limited < 0.0 ? limited / 100.0 * 8192.0 + 8192.0 : limited / 100.0 * 8191.0 + 8192.0));
        *p++ = static_cast<unsigned char>((w >> 7) & 0x7F);
        *p++ = static_cast<unsigned char>(w & 0x7F);
    }
    return p;
}

// The name in 16 bytes, zero-padded. System-exclusive data bytes have 7 bits:
// each character beyond ASCII (a UTF-8 sequence, or any other byte of 0x80
// or more) becomes one '?'.
unsigned char* name16(unsigned char* p, const char* name)
{
    // The memset supplies the zero padding when the name has fewer than 16 characters.
    std::memset(p, 0, 16);
    int length = 0;
    int continuations = 0;  // still expected after a UTF-8 lead byte
    // The loop stops after 16 output characters, so longer names are cut.
    for (const char* c = name; *c != '\0' && length < 16; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Continuation bytes are dropped only while a lead byte still expects them. A stray
        // continuation byte, with none expected, becomes its own '?'.
        if ((byte & 0xC0) == 0x80 && continuations > 0) {
            --continuations;
            continue;
        }
        p[length++] = byte < 0x80 ? byte : '?';
        // A lead byte of 0xF0, 0xE0 or 0xC0 and up announces 3, 2 or 1 continuation bytes. Any
        // other byte resets the count.
        continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    }
    return p + 16;
}

unsigned char* checksum(unsigned char* buffer, unsigned char* p, const DumpSettings& s)
{
    unsigned char sum = 0;
    // The XOR runs from the byte after F0 (the universal id) up to the last data byte, and is kept
    // to 7 bits.
    for (unsigned char* q = buffer + 1; q < p; ++q) sum ^= *q;
    *p++ = s.fixedChecksum ? 0x7F : (sum & 0x7F);
    return p;
}

}  // namespace

int buildTuningSysex(unsigned char* buffer, int form, const DumpSettings& s, const double* current, int& keyIndex,
                     const bool* changed, bool twelveTet)
{
    // s.bank holds the bank number plus one, with 0 meaning OFF, so the byte sent is s.bank - 1.
    const bool hasBank = s.bank != 0;
    const auto bank = static_cast<unsigned char>((s.bank - 1) & 0x7F);
    const auto program = static_cast<unsigned char>(s.program & 0x7F);
    // A 12-TET dump carries the name "12-TET" instead of the settings' name.
    const char* name = twelveTet ? "12-TET" : s.name;
    unsigned char* p = buffer;
    // head writes F0, the universal real-time or non-real-time id, the device id less one, the
    // tuning sub-id 0x08 and the form's own sub-id.
    auto head = [&](bool realTime, unsigned char subId) {
        *p++ = midi::kSysexStart;
        *p++ = realTime ? 0x7F : 0x7E;
        *p++ = static_cast<unsigned char>((s.deviceId - 1) & 0x7F);
        *p++ = 0x08;
        *p++ = subId;
    };
    switch (form) {
        case 1: {  // single note
            // Without a bank, single note is always sent in the real-time form. With a bank,
            // s.realTime chooses the form.
            head(hasBank ? s.realTime : true, hasBank ? 0x07 : 0x02);
            if (hasBank) *p++ = bank;
            *p++ = program;
            // The count byte is reserved here and filled in once the loop knows how many keys it
            // wrote.
            unsigned char* countByte = p++;
            int count = 0;
            const int limit = std::clamp(s.singleLimit, 1, 127);
            // With limit 2, changed keys 5, 9 and 40, and keyIndex 0, this call sends keys 5 and 9
            // and leaves keyIndex at 10. The next call sends 40 and leaves it at 128. The call
            // after that answers 0.
            for (; keyIndex < 128 && count < limit; ++keyIndex) {
                if (changed && !changed[keyIndex]) continue;
                *p++ = static_cast<unsigned char>(keyIndex);
                noteData(p, current, keyIndex, twelveTet);
                p += 3;
                ++count;
            }
            // The bytes already written are left in the buffer, but a length of 0 tells the caller
            // not to send anything.
            if (count == 0) return 0;
            *countByte = static_cast<unsigned char>(count);
            break;
        }
        case 3:  // scale/octave
            // Scale/octave with a name and a checksum is always non-real-time, and writes its bank
            // byte as 0 when the bank is OFF.
            head(false, s.twoByte ? 0x06 : 0x05);
            *p++ = hasBank ? bank : 0;
            *p++ = program;
            p = name16(p, name);
            p = scaleOctaveData(p, s, current, twelveTet);
            p = checksum(buffer, p, s);
            break;
        case 4: {  // scale/octave, real-time form with a channel mask
            head(s.realTime, s.twoByte ? 0x09 : 0x08);
            unsigned mask = 0;
            // Channels channelLow..channelHigh (capped at 15) set bits in the mask, so 2..4 gives
            // 0x1C. Channel 15 lands in bit 1 of the first of the three 7-bit bytes. A low above
            // the high leaves the mask empty.
            for (int c = std::min(s.channelLow, 15); c <= std::min(s.channelHigh, 15); ++c) mask |= 1u << c;
            *p++ = static_cast<unsigned char>((mask >> 14) & 0x03);
            *p++ = static_cast<unsigned char>((mask >> 7) & 0x7F);
            *p++ = static_cast<unsigned char>(mask & 0x7F);
            // This form carries no name and no checksum.
            p = scaleOctaveData(p, s, current, twelveTet);
            break;
        }
        default:  // bulk
            head(false, hasBank ? 0x04 : 0x01);
            if (hasBank) *p++ = bank;
            *p++ = program;
            p = name16(p, name);
            // There are 128 entries of 3 bytes each. Without a bank this makes 5 + 1 + 16 + 384 +
            // 1 + 1 = 408 bytes.
            for (int key = 0; key < 128; ++key, p += 3) noteData(p, current, key, twelveTet);
            p = checksum(buffer, p, s);
            break;
    }
    *p++ = midi::kSysexEnd;
    return static_cast<int>(p - buffer);
}

int buildDumpRequest(unsigned char* buffer, const DumpSettings& s)
{
    unsigned char* p = buffer;
    *p++ = midi::kSysexStart;
    *p++ = 0x7E;
    *p++ = static_cast<unsigned char>((s.deviceId - 1) & 0x7F);
    *p++ = 0x08;
    // The request's sub-id is 0x03 when a bank byte follows and 0x00 otherwise. The program byte
    // comes last either way.
    if (s.bank != 0) {
        *p++ = 0x03;
        *p++ = static_cast<unsigned char>((s.bank - 1) & 0x7F);
    } else {
        *p++ = 0x00;
    }
    *p++ = static_cast<unsigned char>(s.program & 0x7F);
    *p++ = midi::kSysexEnd;
    return static_cast<int>(p - buffer);
}

int buildTuningProgramSelect(unsigned char* buffer, const DumpSettings& s, int channel)
{
    // Channel numbers outside 0..15 are clamped onto the nearest valid channel.
    const auto status = static_cast<unsigned char>(midi::kControlChange | std::clamp(channel, 0, 15));
    unsigned char* p = buffer;
    // Registered parameter 4 (tuning bank select) or 3 (tuning program
    // select), coarse number 0, then its value by data entry.
    auto select = [&](unsigned char parameter, int value) {
        const unsigned char messages[9] = {status, midi::kRpnFine,   parameter,
                                           status, midi::kRpnCoarse, 0,
                                           status, midi::kDataEntry, static_cast<unsigned char>(value & 0x7F)};
        std::memcpy(p, messages, sizeof messages);
        p += sizeof messages;
    };
    // Each select writes three 3-byte controller messages. So the result is 9 bytes, or 18 bytes
    // when the bank select comes first.
    if (s.bank != 0) select(4, s.bank - 1);
    select(3, s.program);
    return static_cast<int>(p - buffer);
}

int waldorfKeyByte(double frequency)
{
    const double key = std::round(12.0 * std::log2(frequency / 440.0) + 69.0);
    // A zero, negative or NaN frequency makes the key non-finite and gives 69.
    return std::isfinite(key) ? static_cast<int>(std::clamp(key, 0.0, 127.0)) : 69;
}

namespace {

int waldorfFineByte(const DumpSettings& s, double frequency, int key)
{
    // m is the deviation in semitones from the rounded key that waldorfKeyByte picks, so it
    // normally lies within -0.5..0.5.
    const double m = 12.0 * std::log2(frequency * reciprocalTwelveTet(key)) - (waldorfKeyByte(frequency) - key);
    if (s.microwave) {
        // t maps m onto 0..1. The lower half spans bytes 0..64 and the upper half 64..127, so m =
        // -0.5, 0 and +0.5 give 0, 64 and 127.
        const double t = std::clamp(m, -0.5, 0.5) + 0.5;
        return static_cast<int>(std::trunc(t <= 0.5 ? t * 128.0 : (2.0 * t - 1.0) * 63.0 + 64.0)) & 0x7F;
    }
    // This model takes whole cents around 64, so a deviation of m = 0.1 (10 cents) is sent as 74.
    return static_cast<int>(std::lround(std::clamp(m * 100.0, -50.0, 50.0) + 64.0)) & 0x7F;
}

}  // namespace

int buildWaldorfDump(unsigned char* buffer, const DumpSettings& s, const double* current, bool twelveTet)
{
    unsigned char* p = buffer;
    // Only slots 0..3 exist, and program numbers are clamped onto them.
    const int slot = std::clamp(s.program, 0, 3);
    *p++ = midi::kSysexStart;
    *p++ = 0x3E;
    *p++ = s.microwave ? 0x00 : 0x03;
    *p++ = static_cast<unsigned char>((s.deviceId - 1) & 0x7F);
    *p++ = s.microwave ? 0x46 : 0x05;
    *p++ = static_cast<unsigned char>(slot);
    // The checksum is the 7-bit sum of the slot byte and all 256 key and fine bytes. The header
    // and device bytes are not included.
    int sum = slot;
    for (int key = 0; key < 128; ++key) {
        const double f = usable(current, key);
        const int keyByte = twelveTet ? key : waldorfKeyByte(f);
        // A 12-TET dump sends each key as itself with the fine byte centred at 64.
        const int fine = twelveTet ? 64 : waldorfFineByte(s, f, key);
        *p++ = static_cast<unsigned char>(keyByte);
        *p++ = static_cast<unsigned char>(fine);
        sum += keyByte + fine;
    }
    *p++ = static_cast<unsigned char>(sum & 0x7F);
    *p++ = midi::kSysexEnd;
    return static_cast<int>(p - buffer);
}

int buildWaldorfKeyMessage(unsigned char* buffer, const DumpSettings& s, double frequency, int key, int part)
{
    key &= 127;
    // An unusable frequency falls back to 12-TET, just as table entries do in usable.
    if (!(std::isfinite(frequency) && frequency > 0.0)) frequency = twelveTetFrequency(key);
    const int slot = std::clamp(s.program, 0, 3);
    // Each key has two entries, its key byte and its fine byte. For example, key 100 part 1 is
    // entry 201, sent as high 1 and low 73.
    const int entry = 2 * key + (part ? 1 : 0);
    const int high = entry >> 7, low = entry & 0x7F;
    const int value = part ? waldorfFineByte(s, frequency, key) : waldorfKeyByte(frequency);
    const unsigned char bytes[kWaldorfKeyMessageSize] = {midi::kSysexStart,
                                                         0x3E,
                                                         0x00,
                                                         static_cast<unsigned char>((s.deviceId - 1) & 0x7F),
                                                         0x63,
                                                         static_cast<unsigned char>(slot),
                                                         static_cast<unsigned char>(high),
                                                         static_cast<unsigned char>(low),
                                                         static_cast<unsigned char>(value),
                                                         static_cast<unsigned char>((slot + high + low + value) & 0x7F),
                                                         midi::kSysexEnd};
    std::memcpy(buffer, bytes, sizeof bytes);
    return kWaldorfKeyMessageSize;
}

}  // namespace midiclient
