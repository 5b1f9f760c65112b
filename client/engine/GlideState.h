#pragma once

namespace midiclient {

// A portamento between two keys' tuned pitches, linear in Hz for exponent 1.

struct Tuning;

struct GlideState {
    double startFrequency = 261.6255653;
    double targetFrequency = 261.6255653;
    double currentFrequency = 261.6255653;
    double slope = 0.0;
    double exponent = 1.0;
    double glideTime = 0.0;  // seconds
    double scaling = 0.0;    // percent per octave beyond the first
    double elapsed = 0.0;    // seconds
    double startTime = 0.0;  // seconds
    int previousKey = -1;
    int currentKey = -1;
    int heldNotes = 0;  // input notes held
    bool gliding = false;
    bool always = false;  // glide also without legato
    const Tuning* tuning = nullptr;
    GlideState* shared = nullptr;
    bool followsShared = false;
    double interval = 0.0;  // semitones between previous and current key
    bool started = false;

    // A note of key starts at time (seconds). A hand-back (a held note that
    // sounds again when the note that took over from it is released) was
    // counted as held when it was pressed, and is legato by nature.
    void start(int key, double time, bool handBack = false);
    // Time the current glide takes, stretched by the interval.
    double effectiveTime() const;
    // Semitones from the target to where the glide stands now.
    double offset();
    void setTime(double seconds);
    void setCurve(double curve);
    void reset();

private:
    void jumpTo(double frequency);
    void endGlide();
};

}  // namespace midiclient
