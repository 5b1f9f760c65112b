#pragma once
// One complete tuning: the steps of a scale within a period, the reference
// key and frequency, the tonic key where the keyboard mapping starts, the
// mapping of keys to steps, and the 128 note frequencies that follow.

#include "master/model/ModelError.h"
#include "master/model/Ratio.h"

#include <cJSON.h>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rareri {

// Stored step slots: slot k holds step k + 1, so 2047 slots give up to 2048
// steps per period (the last step is the period itself).
inline constexpr int kStepSlots = 2047;
inline constexpr int kMaxStepsPerPeriod = 2048;
inline constexpr int kNumKeys = 128;
inline constexpr double kDefaultRefFreq = 261.6255653005986;  // middle C in 12-TET at A = 440 Hz
inline constexpr int kDefaultStepColour = 0xffffff;
// Scale and tuning files are read whole, up to this size: a scale of 2048
// steps with names and every creator setting stays far below it.
inline constexpr size_t kMaxScaleFileBytes = size_t(16) << 20;

struct ScaleStep {
    Ratio ratio{1.0, 1.0};
    std::string name;
    int col = kDefaultStepColour;  // 0xRRGGBB
};

class ScaleDefinition {
public:
    ScaleDefinition();
    ScaleDefinition(const ScaleDefinition&) = default;
    ScaleDefinition& operator=(const ScaleDefinition&) = default;
    virtual ~ScaleDefinition() = default;

    // 12-tone equal temperament on middle C, identity mapping.
    void reset();

    // Reads a stored definition (a null node does nothing); absent keys keep
    // their fields. Out-of-range values are brought into range (see the
    // implementation). Does not recompute the frequencies.
    void fromJSON(const cJSON* node);
    // Why a stored definition is damaged (a value out of its range, a word
    // where a number belongs), judged against this definition's fields for
    // the keys it leaves out; empty when fromJSON may read it.
    std::string problemIn(const cJSON* node) const;
    // A new JSON object owned by the caller.
    cJSON* toJSON() const;

    // Fills tonicFreq and freqs from the other fields.
    void computeFrequencies();

    // Ratio of step number s: 1/1 for the tonic (0) and for numbers above
    // 2047 that are not the period, the period for s = octsize.
    Ratio stepRatio(int s) const;
    // Value (num / den) of step number s, as stepRatio.
    double stepValue(int s) const { return stepRatio(s).value(); }

    int refkey = 60;
    int tonickey = 60;
    int octsize = 12;
    int mapsize = 12;
    Ratio period{1.0, 1.0};
    double reffreq = kDefaultRefFreq;
    double tonicFreq = kDefaultRefFreq;
    std::vector<ScaleStep> steps;
    std::string name;
    std::string description;
    std::array<double, kNumKeys> freqs{};
    std::vector<int> mapping;

    // ---- Tuning-file import and export (ScaleDefinitionFiles.cpp) ----
    // Imports an AnaMark .tun or a Scala .scl file (with its .kbm companion:
    // "<path without extension>_<channel + 1>.kbm" for channel 0..15, else
    // "<path without extension>.kbm"). False for a path that is not a .tun or
    // .scl file (no error text) and for an unreadable, invalid or too large
    // file or keyboard map (more than kMaxScaleFileBytes; the error, titled
    // "Halvane Orvix", goes to report); the definition changes only on success.
    //
    // A keyboard map that is missing gives the defaults; one that is there but
    // damaged is passed over without a message: the scale is mapped one key
    // per pitch, with the middle note, reference note and frequency read
    // before the damage. In a map, degree d of an n-pitch scale is pitch d mod
    // n raised by d div n periods, for the entries and the formal octave
    // alike. Numbers are read and written the same under every locale.
    static constexpr unsigned kAnyChannel = 0xFFFFFFFFu;
    bool importFile(const std::string& path, unsigned channel = kAnyChannel, ModelError* report = nullptr);
    // The same from text in memory: path names the text (its extension gives
    // the format, its file name the definition's name, and messages name it);
    // keyboardMap is the Scala scale's map text (none: the defaults).
    bool importText(const std::string& path, std::string_view text,
                    std::optional<std::string_view> keyboardMap = std::nullopt, ModelError* report = nullptr);
    // AnaMark text for versions 0 to 200. The path versions write the file
    // whole (a failed write keeps the file there was) and answer false when
    // it could not be written; the stream versions answer false at once for a
    // failed stream, else whether it is still good after writing.
    bool exportTun(const std::string& path) const;
    bool writeTun(std::ostream& out) const;
    // Scala scale and keyboard-map text, written as the AnaMark text is. The
    // first comment line names the file: fileName, or when empty the
    // definition's name with the extension. A keyboard-map file gives the
    // reference frequency with 6 decimals, the stream with 5.
    bool exportScl(const std::string& path) const;
    bool writeScl(std::ostream& out, const std::string& fileName = {}) const;
    bool exportKbm(const std::string& path) const;
    bool writeKbm(std::ostream& out, const std::string& fileName = {}) const;
    // A keyboard map of size 0 (one key per step) with this tonic and reference.
    bool exportLinearKbm(const std::string& path) const;
    // ---- end of tuning-file import and export ----

private:
    // Brings every field read from a file into the ranges the model relies on.
    void bringIntoRange();
};

}  // namespace rareri
