#pragma once
// The preview synth's exponential envelope: attack from the floor to 1, decay
// to the sustain level, sustain, release to the floor, then idle. Each stage
// lasts a whole number of samples and multiplies the level by a constant.

class Envelope {
public:
    enum Stage { kIdle = 0, kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

    static constexpr double kFloor = 0.0001;

    void setSampleRate(double rate) { sampleRate = rate; }
    void setReleaseTime(double seconds) { releaseTime = seconds; }
    // A new release time for a voice in its release: the part not yet played
    // is stretched to the new time, ending at the floor.
    void changeReleaseTime(double seconds);

    void start() { enter(kAttack); }
    void release() { enter(kRelease); }
    // Level 0 at once.
    void silence() { enter(kIdle); }

    // Advances one sample; false once the envelope went idle.
    bool advance();

    Stage stage() const { return current; }
    double level() const { return value; }

private:
    void enter(Stage next);

    Stage current = kIdle;
    double value = 0.0;
    double multiplier = 1.0;
    long counter = 0;
    long length = 0;
    double sampleRate = 44100.0;
    double attackTime = 0.01;
    double decayTime = 0.01;
    double sustainLevel = 1.0;
    double releaseTime = 0.01;
};
