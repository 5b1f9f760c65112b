#pragma once
// Host-parameter MIDI learn: controllers bound to parameters, one table per
// product in the process. The editor arms a learn for a parameter; the next
// controller change of the host binds that controller to it; from then on the
// controller sets the parameter.
//
// Threads: the slots and the learning slot are atomic words, so the audio
// thread reads and completes learns without a lock. Storage is serialised by
// one process-wide mutex and never runs on the audio thread: a learn made
// there only marks the table changed, and storeIfChanged (from the idle
// timer) writes it.

#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

struct VstEvents;
class AudioEffect;

class MidiMap {
public:
    static constexpr int kControllers = 128;

    // The product's one table (every instance in the process shares it).
    static MidiMap& instance();

    MidiMap();
    MidiMap(const MidiMap&) = delete;
    MidiMap& operator=(const MidiMap&) = delete;

    // Keeps the table under the key "MIDIMap" of the preference domain: the
    // first call loads it; later calls do nothing. Without it the table lives
    // in memory only. parameterCount bounds what a slot may hold (-1 up to
    // parameterCount - 1): a stored table with anything else is refused, and
    // a learn or assignment of anything else binds nothing.
    void attachPreferences(const char* domain, int parameterCount = INT_MAX);

    // The learning slot: a parameter, an editor tag, or -1 (cancels). A
    // learn armed by one instance's editor (owner) completes only with that
    // instance's MIDI, though the table is shared: another master's
    // controller would bind its own macro, or take the learn from the first.
    // An instance's editor also ends and shows only its own learn: another
    // editor's learn is not its to cancel. Arming runs on UI threads only.
    void armLearn(int parameter, const AudioEffect* owner = nullptr);
    // One reading of the slot: the armed parameter, -1 when none.
    class Learn {
    public:
        int parameter() const { return learnedParameter(word); }

    private:
        friend class MidiMap;
        explicit Learn(int64_t word) : word(word) {}
        int64_t word;
    };
    // The armed learn when this instance may complete or end it (its own, or
    // one armed without an owner); a learn of parameter -1 otherwise.
    Learn learnOf(const AudioEffect* instance) const;
    // Ends exactly that learn: false when it had ended or another was armed
    // since it was read. Safe beside the audio thread's completions.
    bool endLearn(const Learn& learn);
    // Ends the armed learn when it is this instance's; true when it did.
    bool cancelLearnOf(const AudioEffect* instance) { return endLearn(learnOf(instance)); }
    int learningParameter() const { return Learn(learning.load()).parameter(); }
    bool isLearning() const { return learningParameter() != -1; }
    // The parameter controller drives, -1 when none (or no such controller).
    int parameterOf(int controller) const;
    // The controller bound to the parameter, -1 when none.
    int controllerOf(int parameter) const;
    // Unbinds every controller of the parameter and stores the table.
    void forgetParameter(int parameter);

    // Reads the stored table: the first 128 entries of its array; a missing,
    // unreadable or ill-formed text leaves the table as it is.
    void load();
    // Binds controller & 127 to the parameter (its other controllers are
    // unbound) and stores the table; a parameter outside the bound does nothing.
    void assign(int parameter, int controller);
    // Writes the 128 slots as an unformatted JSON array of ints.
    void store();
    // Stores when a learn completed on the audio thread since the last store.
    void storeIfChanged();

    // Completes a pending learn with the block's first controller change
    // (unless completeLearn is false: the product learns it itself) and
    // applies every bound controller of the block to its parameter:
    // v / 128 up to 64, then 0.5 + (v - 64) * 0.5 / 63. A message with a data
    // byte of 0x80 or more is not MIDI and is skipped.
    void processEvents(const VstEvents* events, AudioEffect* effect, bool completeLearn = true);

    // The normalised value of a controller value 0..127.
    static float controllerValue(int value) { return value < 65 ? value / 128.0f : 0.5f + (value - 64) * 0.5f / 63.0f; }

private:
    // The table as the stored text; the caller holds storageMutex().
    std::string text() const;
    // False (and nothing bound) for a parameter outside the bound.
    bool bind(int parameter, int controller);
    static std::mutex& storageMutex();

    // The learning slot's word: the arming's number in the high half, the
    // parameter in the low half. A learn ends by a compare-exchange of the
    // word it was read as, so an arming since (even of the same parameter)
    // is never ended in its place.
    static constexpr int64_t learnWord(uint32_t arming, int parameter)
    {
        return int64_t(uint64_t(arming) << 32 | uint32_t(parameter));
    }
    static constexpr int learnedParameter(int64_t word) { return int(uint32_t(uint64_t(word))); }
    static constexpr uint32_t armingOf(int64_t word) { return uint32_t(uint64_t(word) >> 32); }

    std::atomic<int> map[kControllers];
    std::atomic<int64_t> learning{learnWord(0, -1)};
    // An arming clears the slot under a new number, stores its owner, then
    // arms the slot: a reader that reads the word, then the owner, then ends
    // the word sees that word's owner, or fails to end it.
    std::atomic<const AudioEffect*> learningOwner{nullptr};
    std::mutex armingMutex;  // orders armings of several UI threads; never the audio thread's
    uint32_t armings = 0;    // guarded by armingMutex
    std::atomic<bool> changed{false};
    std::atomic<int> parameterLimit{INT_MAX};
    std::string domain;  // guarded by storageMutex()
};
