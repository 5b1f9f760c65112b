/*
 * Runs an exponential envelope sample by sample. enter sets a stage's starting level, its length
 * in samples and a per-sample multiplier. advance applies the multiplier and, once the counter
 * reaches the length, chains attack to decay to sustain, or release to idle. Sustain holds its
 * level without counting. changeReleaseTime rescales a release already under way.
 */
#include "master/engine/synth/Envelope.h"

#include <algorithm>
#include <cmath>

namespace {

// The per-sample factor that takes start to target in length samples; a
// stage shorter than one sample is not multiplied (its level is set whole).
double stepFactor(double start, double target, long length)
{
    // The log ratio is spread over the samples and added to 1. An attack of 0.01 s at 44100 Hz is
    // 441 samples, and ln(1) − ln(0.0001) ≈ 9.21 gives about 1.0209 per sample.
    return length > 0 ? 1.0 + (std::log(target) - std::log(start)) / static_cast<double>(length) : 1.0;
}

}  // namespace

void Envelope::enter(Stage next)
{
    current = next;
    counter = 0;
    switch (next) {
        case kIdle:
            value = 0.0;
            length = 0;
            multiplier = 1.0;
            break;
        case kAttack:
            value = kFloor;
            length = static_cast<long>(attackTime * sampleRate);
            multiplier = stepFactor(kFloor, 1.0, length);
            // A zero-length attack jumps straight to 1, and its multiplier stays 1.
            if (length == 0) value = 1.0;
            break;
        case kDecay: {
            // A sustain level below the floor is clamped to the floor, so the logarithm never sees
            // 0.
            const double target = std::max(sustainLevel, kFloor);
            value = 1.0;
            length = static_cast<long>(decayTime * sampleRate);
            multiplier = stepFactor(1.0, target, length);
            if (length == 0) value = target;
            break;
        }
        case kSustain:
            value = sustainLevel;
            length = 0;
            multiplier = 1.0;
            break;
        case kRelease:
            length = static_cast<long>(releaseTime * sampleRate);
            // Release starts from whatever level the voice has reached. At level 0 the multiplier
            // stays 1.
            multiplier = value > 0 ? stepFactor(value, kFloor, length) : 1.0;
            if (length == 0) value = kFloor;
            break;
    }
}

bool Envelope::advance()
{
    if (current == kIdle) return false;
    if (current == kSustain) return true;
    if (counter >= length) {
        // The same call enters the next stage and then applies that stage's first step.
        enter(current == kAttack ? kDecay : current == kDecay ? kSustain : kIdle);
        if (current == kIdle) return false;
    }
    value *= multiplier;
    ++counter;
    return true;
}

void Envelope::changeReleaseTime(double seconds)
{
    releaseTime = seconds;
    // Outside a release, the new time is only stored for the next release. A zero length is
    // skipped, which avoids dividing by zero.
    if (current != kRelease || length <= 0) return;
    const double unplayed = static_cast<double>(length - counter) / static_cast<double>(length);
    // For example, with length 1000 and counter 250, unplayed is 0.75. A new 2 s at 44100 Hz then
    // leaves 66150 samples, and length becomes 66400.
    const long remaining = static_cast<long>(seconds * sampleRate * unplayed);
    length = counter + remaining;
    multiplier = value > 0 ? stepFactor(value, kFloor, remaining) : 1.0;
}
