/*
 * Glides a voice's frequency toward a newly pressed key's tuned frequency along startFrequency +
 * slope × elapsed^exponent, which reaches the target when elapsed equals effectiveTime. start
 * chooses between a glide and a jump, and offset reads elapsed to report semitones from the
 * target; this code only resets and rescales elapsed. setTime and setCurve refit a glide that is
 * already running. With followsShared set, a state takes its last key, held-note count and current
 * pitch from shared, so several voices can continue one line.
 */
#include "client/engine/GlideState.h"

#include "client/engine/Tuning.h"

#include <cmath>
#include <cstdlib>

namespace midiclient {

namespace {
// Below this a glide is a jump: a zero time would divide by zero.
constexpr double kShortestGlide = 0.001;
}  // namespace

void GlideState::jumpTo(double frequency)
{
    targetFrequency = currentFrequency = frequency;
    gliding = false;
}

void GlideState::endGlide()
{
    currentFrequency = targetFrequency;
    gliding = false;
}

void GlideState::start(int key, double time, bool handBack)
{
    key &= 127;
    const GlideState& source = followsShared && shared ? *shared : *this;
    previousKey = source.currentKey;
    heldNotes = source.heldNotes + (handBack ? 0 : 1);
    const double startAt = source.currentFrequency;
    currentKey = key;
    const double target = tuning->current[key];
    const bool legato = handBack || heldNotes > 1;
    // A glide needs a nonzero time, an earlier key, and either the always flag or legato. The
    // first note after a reset (previousKey -1) therefore always jumps.
    const bool wanted = glideTime != 0.0 && previousKey >= 0 && (always || legato);
    if (!wanted) {
        jumpTo(target);
        return;
    }
    // Semitone distance between the two keys' tuned pitches; for example, 220 Hz to 440 Hz gives
    // 12. effectiveTime uses this for its scaling.
    interval = std::fabs(12.0 * std::log2(target / tuning->current[previousKey]));
    startFrequency = startAt;
    targetFrequency = target;
    if (startFrequency == targetFrequency || effectiveTime() < kShortestGlide) {
        jumpTo(target);
        return;
    }
    // Chosen so that slope × effectiveTime^exponent equals target − start, which means the curve
    // lands exactly on the target at the glide's end.
    slope = (targetFrequency - startFrequency) / std::pow(effectiveTime(), exponent);
    elapsed = 0.0;
    startTime = time;
    gliding = true;
    started = true;
}

double GlideState::effectiveTime() const
{
    if (scaling == 0.0) return glideTime;
    // With glideTime 1 s and scaling 50, an interval of 24 gives 1 × (1 + 0.5 × 12 / 12) = 1.5 s.
    // Exactly an octave leaves the time unchanged, and smaller intervals shorten it.
    return glideTime * (1.0 + scaling * 0.01 * (interval - 12.0) / 12.0);
}

double GlideState::offset()
{
    if (!gliding) return 0.0;
    const double total = effectiveTime();
    if (elapsed >= total || total < kShortestGlide) {
        endGlide();
        return 0.0;
    }
    currentFrequency = std::pow(elapsed, exponent) * slope + startFrequency;
    // The result is negative while the glide is below the target: at 220 Hz heading for 440 Hz it
    // returns −12.
    return 12.0 * std::log2(currentFrequency / targetFrequency);
}

void GlideState::setTime(double seconds)
{
    // Times under 1 ms, and NaN, count as zero, which means no glide.
    if (!(seconds >= kShortestGlide)) seconds = 0.0;
    if (!gliding || elapsed <= 0.0) {
        glideTime = seconds;
        if (seconds == 0.0 && gliding) endGlide();
        return;
    }
    if (seconds == 0.0) {
        glideTime = 0.0;
        endGlide();
        return;
    }
    // Keep the pitch continuous: stretch the elapsed time and move the start.
    offset();
    const double oldTotal = effectiveTime();
    glideTime = seconds;
    const double newTotal = effectiveTime();
    if (!(newTotal >= kShortestGlide) || !(oldTotal > 0.0)) {
        endGlide();
        return;
    }
    // The same fraction of the glide stays done: 0.5 s into a 1 s glide becomes 1 s into a 2 s
    // glide. startFrequency is then solved so the new curve passes through currentFrequency at
    // that point.
    const double newElapsed = elapsed * newTotal / oldTotal;
    startTime += elapsed - newElapsed;
    elapsed = newElapsed;
    const double r = std::pow(elapsed / newTotal, exponent);
    if (!(r < 1.0)) {
        endGlide();
        return;
    }
    startFrequency = (currentFrequency - targetFrequency * r) / (1.0 - r);
    slope = (targetFrequency - startFrequency) / std::pow(newTotal, exponent);
}

void GlideState::setCurve(double curve)
{
    const double magnitude = std::fabs(curve) + 1.0;
    // A curve c ≥ 0 gives exponent c + 1 and a negative curve gives 1 / (|c| + 1): 0 is linear, 1
    // gives 2, and −1 gives 0.5.
    exponent = curve >= 0.0 ? magnitude : 1.0 / magnitude;
    if (gliding && effectiveTime() > 0.0)
        slope = (targetFrequency - startFrequency) / std::pow(effectiveTime(), exponent);
}

void GlideState::reset()
{
    // Ends any glide at its target and forgets the previous key and held notes, so the next start
    // behaves as a first note and jumps.
    currentFrequency = targetFrequency;
    gliding = false;
    previousKey = -1;
    heldNotes = 0;
}

}  // namespace midiclient
