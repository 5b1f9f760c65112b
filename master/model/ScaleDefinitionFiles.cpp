// Tuning-file import into a ScaleDefinition (AnaMark .tun, Scala .scl with
// its .kbm companion) and export to AnaMark and Scala text.
#include "master/model/ScaleDefinition.h"

#include "libTun/TUN_SCL_Import.h"
#include "libTun/TUN_Scale.h"

#include "libTun/TUN_Number.h"
#include "libTun/TUN_StringParser.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/FileNames.h"
#include "Platform/os/WholeFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

namespace rareri {

namespace {

const char* const kAlertTitle = "Halvane Orvix";
const char* const kOutOfRange = "Value out of range.";
constexpr double kLn2 = 0.6931471805599453;
constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPow63 = 9223372036854775808.0;

int positiveModulo(int d, int m)
{
    const int r = d % m;
    return r < 0 ? r + m : r;
}

bool isPositiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

bool isPositiveRatio(const Ratio& r) { return isPositiveFinite(r.num) && isPositiveFinite(r.den); }

void reduce(Ratio& r) { reduceRatio(r.num, r.den); }

void reportImportError(ModelError* report, const std::string& path, const std::string& error)
{
    if (report) *report = {kAlertTitle, "In file (" + path + "), " + error};
}

// The text after the last '/', or the whole path.
std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a scale read from a tuning file takes: the file's name without
// its extension.
std::string importedName(const std::string& path)
{
    const std::string name = fileNameOf(path);
    return name.substr(0, name.rfind('.'));
}

// Scala texts hold one value per line: a line break inside a name or a
// description would shift every line after it.
std::string singleLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string streamName(const std::string& name, const char* extension)
{
    std::string text = singleLine(name);
    std::replace(text.begin(), text.end(), '/', '_');
    return text + extension;
}

// ---- Import -----------------------------------------------------------------

// Scale degree d of a Scala scale of n pitches: pitch d mod n, raised by
// d div n periods (pitch n).
Ratio scalaDegree(const TUN::CSCL_Import& scl, long d)
{
    const long n = scl.noteCount;
    Ratio r{scl.numerators[d % n], scl.denominators[d % n]};
    if (const long periods = d / n; periods > 0) {
        r.num *= std::pow(scl.numerators[n], static_cast<double>(periods));
        r.den *= std::pow(scl.denominators[n], static_cast<double>(periods));
    }
    return r;
}

bool usableRatio(const Ratio& r) { return isPositiveRatio(r) && isPositiveFinite(r.value()); }

// A Scala pair (scale and keyboard map read) as the definition holds it. The
// steps are the scale degrees 1..D, D the larger of the pitch count and the
// highest degree the map plays; the formal octave is left out of them when
// no key plays it, so that it is only the period.
struct ScalaLayout {
    int octsize = 0;
    long skipped = 0;  // the degree left out of the steps, 0: none
    std::vector<Ratio> steps;
    Ratio period;

    long degreeOfStep(int s) const { return skipped > 0 && s >= skipped ? s + 1 : s; }
    int stepOfDegree(long d) const { return static_cast<int>(skipped > 0 && d > skipped ? d - 1 : d); }
};

bool layOutScala(const TUN::CSCL_Import& scl, ScalaLayout& layout)
{
    const long* entries = scl.mapping;
    const long mapSize = scl.mapSize;
    const long octave = scl.formalOctaveDegree;
    const long highest = std::max(scl.noteCount, *std::max_element(entries, entries + mapSize));
    const bool octavePlayed = std::find(entries, entries + mapSize, octave) != entries + mapSize;
    layout.skipped = octave >= 1 && octave <= highest && !octavePlayed ? octave : 0;
    layout.octsize = static_cast<int>(highest + 1 - (layout.skipped > 0 ? 1 : 0));
    layout.steps.clear();
    layout.steps.reserve(static_cast<size_t>(layout.octsize - 1));
    for (int s = 1; s < layout.octsize; ++s) {
        Ratio r = scalaDegree(scl, layout.degreeOfStep(s));
        reduce(r);
        if (!usableRatio(r)) return false;
        layout.steps.push_back(r);
    }
    layout.period = scalaDegree(scl, octave);
    reduce(layout.period);
    return usableRatio(layout.period);
}

// Reads a Scala scale and its keyboard map (none: the defaults) into the
// definition, which changes only when both are usable.
bool importScala(ScaleDefinition& def, const std::string& name, TUN::CStringParser& sclText,
                 TUN::CStringParser* kbmText, std::string& error)
{
    TUN::CSCL_Import scl;
    if (!scl.ReadSCL(sclText)) {
        error = scl.err.GetError();
        return false;
    }
    // A keyboard map is optional: a damaged one leaves the scale mapped one
    // key per pitch, quietly, as a missing one does.
    if (!kbmText)
        scl.UseDefaultKeyboardMap();
    else if (!scl.ReadKBM(*kbmText))
        scl.FallBackToLinearMap();
    ScalaLayout layout;
    if (!layOutScala(scl, layout)) {
        error = kOutOfRange;
        return false;
    }

    // Everything is usable: fill the definition in place (no second
    // definition of 2047 steps is built and copied).
    def.name = name.substr(0, 127);
    def.description = scl.description;
    def.octsize = layout.octsize;
    def.mapsize = static_cast<int>(scl.mapSize);
    // The positions beyond the map keep the identity of a reset definition.
    def.mapping.resize(kNumKeys);
    for (int i = 0; i < kNumKeys; ++i) {
        const long e = scl.mapping[i];
        def.mapping[static_cast<size_t>(i)] = i >= def.mapsize ? i : (e < 0 ? -1 : layout.stepOfDegree(e));
    }
    def.tonickey = static_cast<int>(scl.middleNote);
    def.refkey = static_cast<int>(scl.referenceNote);
    def.reffreq = scl.referenceFrequency;
    def.period = layout.period;
    def.steps.resize(kStepSlots);
    auto slot = def.steps.begin();
    for (const Ratio& ratio : layout.steps) {
        slot->ratio = ratio;
        slot->name.clear();
        slot->col = kDefaultStepColour;
        ++slot;
    }
    // The spare slots hold default steps, as after a reset.
    for (; slot != def.steps.end(); ++slot)
        if (slot->col != kDefaultStepColour || !slot->name.empty() || slot->ratio.num != 1.0 || slot->ratio.den != 1.0)
            *slot = ScaleStep{};
    def.computeFrequencies();
    return true;
}

// The common reference note of the step formulas before the first period
// formula, or 0 when they do not share one.
long commonReferenceNote(const TUN::CSingleScale& tun)
{
    if (tun.highestTuningSection != TUN::kSectionFunctionalTuning) return 0;
    long common = 0;
    bool first = true;
    for (const TUN::TuningFormula& formula : tun.formulas) {
        if (formula.GetPeriodNotes() != 0) break;
        const long r = formula.GetReferenceNote();
        if (first) {
            first = false;
            common = r;
            if (r == 0) break;
        } else if (r != common) {
            common = 0;
            break;
        }
    }
    return common;
}

// The key congruent to `position` modulo the map size that lies nearest to
// the default tonic 60: the steps of a one-period file are measured from
// that position.
int tonicForPosition(long position, int mapSize)
{
    int best = positiveModulo(static_cast<int>(position), mapSize);
    for (int key = best + mapSize; key <= 127; key += mapSize)
        if (std::abs(key - 60) < std::abs(best - 60)) best = key;
    return best;
}

bool importAnaMark(ScaleDefinition& def, TUN::CStringParser& text, std::string& error)
{
    TUN::CSingleScale reader;
    TUN::CSingleScale* const tun = &reader;
    if (tun->Read(text) != 1) {
        error = tun->err.GetError();
        return false;
    }
    def.description = tun->description;
    // Outside 0..127 is caught by the final range check.
    def.refkey = static_cast<int>(std::clamp(tun->baseNote, -1L, 128L));
    def.reffreq = tun->baseFrequency;

    const long common = commonReferenceNote(*tun);
    const bool functional = tun->highestTuningSection == TUN::kSectionFunctionalTuning;
    int periodFormulas = 0, stepFormulas = 0, absoluteFormulas = 0;
    bool stepSet[2 * kNumKeys] = {};
    for (const TUN::TuningFormula& formula : tun->formulas) {
        const long periodNotes = formula.GetPeriodNotes();
        double r = 0.0;
        if (periodNotes >= 1 && periodNotes <= 127) {
            ++periodFormulas;
            def.octsize = static_cast<int>(periodNotes);
            def.period = Ratio{formula.GetPeriodRatio(), formula.divisor};
        } else if (formula.absoluteFrequency > 0.0) {
            if (absoluteFormulas == 0) {
                def.refkey = static_cast<int>(formula.target);
                def.reffreq = formula.absoluteFrequency;
            }
            ++absoluteFormulas;
        } else if ((r = formula.GetStepRatio()) != 0.0 && (common != 0 || formula.GetReferenceNote() == 0)) {
            ScaleStep& step = def.steps[static_cast<size_t>(formula.target)];
            step = ScaleStep{};
            step.ratio = Ratio{r, formula.divisor};
            stepSet[formula.target] = true;
            ++stepFormulas;
        }
    }

    if (!functional) {
        // Whole keyboard: 127 steps from note 0, key k plays note k.
        def.tonickey = 0;
        def.octsize = 127;
        def.mapsize = 127;
        const double s0 = def.steps[0].ratio.value();
        def.steps.erase(def.steps.begin());
        def.steps.emplace_back();
        if (tun->highestTuningSection == TUN::kSectionExactTuning) def.reffreq *= s0;
        def.period = Ratio{def.steps[126].ratio.value() / s0, 1.0};
        for (int i = 0; i <= 125; ++i)
            def.steps[static_cast<size_t>(i)].ratio = Ratio{def.steps[static_cast<size_t>(i)].ratio.value() / s0, 1.0};
    } else if (periodFormulas == 1 && stepFormulas == def.octsize - 1) {
        const int size = def.octsize;
        if (common != 0) {
            // Step j is the formula on note N + j; one on a note beyond the
            // period that no formula sets comes from the cycle below.
            std::vector<Ratio> shifted;
            for (int j = 1; j < size; ++j) {
                const long t = common + j;
                Ratio r = def.steps[static_cast<size_t>(t)].ratio;
                if (!stepSet[t] && t >= size) {
                    r = def.steps[static_cast<size_t>(t - size)].ratio;
                    r = Ratio{r.num * def.period.num, r.den * def.period.den};
                }
                shifted.push_back(r);
            }
            for (int i = 0; i < size - 1; ++i)
                def.steps[static_cast<size_t>(i)].ratio = shifted[static_cast<size_t>(i)];
        } else if (def.steps[0].ratio.num == 1.0 && def.steps[0].ratio.den == 1.0) {
            def.steps.erase(def.steps.begin());
            def.steps.emplace_back();
        }
        def.mapsize = size;
        def.tonickey = tonicForPosition(common, size);
        const long loop = tun->loopSize;
        if (common == 0 && loop >= 1 && loop <= 127) {
            std::vector<long> entries(tun->keyboardMapping, tun->keyboardMapping + loop);
            if (std::all_of(entries.begin(), entries.end(), [&](long e) { return e >= 0 && e < 2L * size; })) {
                for (long& e : entries)
                    if (e >= size) e -= size;
                const auto smallest = std::min_element(entries.begin(), entries.end());
                def.tonickey = static_cast<int>(smallest - entries.begin());
                std::rotate(entries.begin(), smallest, entries.end());
                def.mapsize = static_cast<int>(loop);
                for (long i = 0; i < loop; ++i)
                    def.mapping[static_cast<size_t>(i)] = static_cast<int>(entries[static_cast<size_t>(i)]);
            }
        }
    } else {
        // Table: the file's 128 frequencies as 127 steps from key 0. Formula
        // files without a period formula come here too: their step formulas
        // need not cover the keyboard (InitEqual alone sets every note).
        const size_t length = def.steps.size();
        def.steps.clear();
        def.refkey = 0;
        def.tonickey = 0;
        def.octsize = 127;
        def.mapsize = 127;
        const double f0 = tun->frequencies[tun->MappedNote(0)];
        def.reffreq = f0;
        def.period = Ratio{tun->frequencies[tun->MappedNote(127)] / f0, 1.0};
        for (long k = 1; k <= 126; ++k) {
            ScaleStep step;
            step.ratio = Ratio{tun->frequencies[tun->MappedNote(k)] / f0, 1.0};
            def.steps.push_back(step);
        }
        def.steps.resize(length);
    }
    if (def.octsize <= 128)
        for (int i = def.octsize - 1; i <= 127; ++i) def.steps[static_cast<size_t>(i)] = ScaleStep{};
    return true;
}

// Everything the frequency computation relies on.
bool importedValuesUsable(const ScaleDefinition& def)
{
    if (def.refkey < 0 || def.refkey > 127 || def.tonickey < 0 || def.tonickey > 127) return false;
    if (!isPositiveFinite(def.reffreq) || !isPositiveRatio(def.period)) return false;
    for (int i = 0; i <= def.octsize - 2; ++i)
        if (!isPositiveRatio(def.steps[static_cast<size_t>(i)].ratio)) return false;
    return std::all_of(def.freqs.begin(), def.freqs.end(), isPositiveFinite);
}

// ---- Export -----------------------------------------------------------------

// Ratio of step number s as the frequency computation plays it.
Ratio slotRatio(const ScaleDefinition& def, int s)
{
    if (s <= 0 || static_cast<size_t>(s - 1) >= def.steps.size()) return Ratio{1.0, 1.0};
    return def.steps[static_cast<size_t>(s - 1)].ratio;
}

void toSingleScale(const ScaleDefinition& def, TUN::CSingleScale& tun)
{
    const int n = std::clamp(def.mapsize, 1, kNumKeys);
    const int a = positiveModulo(def.tonickey, n);
    const auto entry = [&](int e) { return def.mapping[static_cast<size_t>(e)]; };
    tun.description = def.description;
    Ratio last{1.0, 1.0};
    for (int i = 0; i < n; ++i) {
        if (i == a) continue;
        const int e = positiveModulo(i - a, n);
        int s = entry(e);
        Ratio r;
        if (s == -1 && i > 0) {
            r = last;
        } else {
            if (s == -1) {
                // Key position 0 takes the nearest mapped entry below it, cyclically.
                for (int k = e; k >= 0 && s == -1; --k) s = entry(k);
                for (int k = n - 1; k > e && s == -1; --k) s = entry(k);
                if (s == -1) continue;
            }
            r = slotRatio(def, s);
            // Below the tonic the key lies one cycle down.
            if (i < a) {
                r = Ratio{r.num * def.period.den, r.den * def.period.num};
                reduce(r);
            }
            last = r;
        }
        TUN::TuningFormula formula(i);
        formula.base = TUN::FormulaOperand{TUN::FormulaOperand::kAbsoluteNote, a, 0.0};
        if (r.den != 1.0) {
            formula.multiplier = r.num;
            formula.divisor = r.den;
        } else if (isIntegral(r.num) && std::fabs(r.num) < kTwoPow31) {
            formula.multiplier = r.num;
        } else {
            formula.cents = std::log(r.num) * 1200.0 / kLn2;
        }
        formula.Apply(tun.frequencies);
        tun.formulas.push_back(formula);
    }
    // A map of 128 keys sets every note: no period formula is needed (and
    // note 128 would be outside the table).
    if (n <= 127) {
        TUN::TuningFormula period(n);
        period.base = TUN::FormulaOperand{TUN::FormulaOperand::kRelativeNote, -n, 0.0};
        period.multiplier = def.period.num;
        period.divisor = def.period.den;
        period.loopCount = 999;
        period.Apply(tun.frequencies);
        tun.formulas.push_back(period);
    }
    TUN::TuningFormula reference(def.refkey);
    reference.absoluteFrequency = def.reffreq;
    reference.Apply(tun.frequencies);
    tun.formulas.push_back(reference);
}

// " 3/2" for a whole ratio, " 386.31371" (cents) otherwise: whole ratios
// over 1 beyond 32 bits and parts beyond 64 bits are written in cents.
std::string pitchLine(const Ratio& r)
{
    const bool fraction = isIntegral(r.num) && isIntegral(r.den) && std::fabs(r.num) < kTwoPow63 &&
                          std::fabs(r.den) < kTwoPow63 && (r.den != 1.0 || std::fabs(r.num) < kTwoPow31);
    if (fraction)
        return " " + std::to_string(static_cast<long long>(r.num)) + "/" +
               std::to_string(static_cast<long long>(r.den)) + "\n";
    return " " + TUN::FixedText((std::log(r.num) - std::log(r.den)) * 1200.0 / kLn2, 5) + "\n";
}

std::string pitchLines(const ScaleDefinition& def)
{
    std::string text;
    for (int i = 0; i <= def.octsize - 2; ++i) text += pitchLine(def.steps[static_cast<size_t>(i)].ratio);
    text += pitchLine(def.period);
    return text;
}

std::string mappingLines(const ScaleDefinition& def)
{
    std::string text;
    for (int i = 0; i < std::clamp(def.mapsize, 0, kNumKeys); ++i) {
        const int e = def.mapping[static_cast<size_t>(i)];
        text += e == -1 ? std::string("x") : std::to_string(e);
        text += '\n';
    }
    return text;
}

// The one keyboard-map writer; a linear map (size 0) has no mapping lines.
// Files give the frequency with 6 decimals, the drag-out stream with 5.
bool writeKbmText(const ScaleDefinition& def, std::ostream& out, const std::string& title, bool linear,
                  int frequencyDecimals)
{
    if (out.fail()) return false;
    out << "! " << title << "\n!\n! Size of map:\n"
        << (linear ? std::string("0") : std::to_string(def.mapsize))
        << "\n! First MIDI note number to retune:\n0\n! Last MIDI note number to retune:\n127\n"
           "! Middle note where the first entry in the mapping is mapped to:\n"
        << std::to_string(def.tonickey) << "\n! Reference note for which frequency is given:\n"
        << std::to_string(def.refkey) << "\n! Frequency to tune the above note to:\n"
        << TUN::FixedText(def.reffreq, frequencyDecimals) << "\n! Scale degree to consider as formal octave:\n"
        << (linear ? std::string("0") : std::to_string(def.octsize)) << "\n! Mapping:\n"
        << (linear ? std::string() : mappingLines(def));
    return out.good();
}

// Writes a file whole through the stream writer: a file there before is
// replaced only once the new one is complete. False when the text could not
// be made or the file not written.
template <typename Write>
bool writeFile(const std::string& path, Write write)
{
    std::ostringstream text;
    return write(text) && replaceFileWhole(path, text.str());
}

// The keyboard-map companion of a scale path: "<path without extension>"
// + "_<channel + 1>" for channel 0..15 + ".kbm".
std::string companionKbmPath(const std::string& path, unsigned channel)
{
    const size_t dot = fileExtensionDot(path);
    return path.substr(0, dot) +
           (channel <= 15 ? std::string("_").append(std::to_string(channel + 1)) : std::string()) + ".kbm";
}

// "scl" or "tun" for a path whose extension names them (any letter case), else "".
std::string tuningExtension(const std::string& path)
{
    for (const char* extension : {"scl", "tun"})
        if (hasFileExtension(path.c_str(), extension)) return extension;
    return std::string();
}

// A .tun file into the definition, which changes only on success.
bool importAnaMarkInto(ScaleDefinition& def, const std::string& path, TUN::CStringParser& text, ModelError* report)
{
    // Built aside and assigned only when the whole file was usable.
    ScaleDefinition imported;
    imported.name = importedName(path).substr(0, 127);
    for (int i = 0; i <= 10; ++i) imported.steps[static_cast<size_t>(i)] = ScaleStep{};
    std::string error;
    if (!importAnaMark(imported, text, error)) {
        reportImportError(report, path, error);
        return false;
    }
    for (int i = 0; i <= imported.octsize - 2; ++i) reduce(imported.steps[static_cast<size_t>(i)].ratio);
    reduce(imported.period);
    imported.computeFrequencies();
    if (!importedValuesUsable(imported)) {
        reportImportError(report, path, kOutOfRange);
        return false;
    }
    // Copy everything but the large step list, which is handed over.
    std::vector<ScaleStep> importedSteps = std::move(imported.steps);
    imported.steps.clear();
    def = imported;
    def.steps = std::move(importedSteps);
    return true;
}

// A tuning file read whole, so that one too large for a scale is refused
// (the error naming it) before any of it is parsed.
WholeFileRead readTuningFile(const std::string& path, std::vector<char>& bytes, ModelError* report)
{
    const WholeFileRead read = readRegularFileWhole(path, kMaxScaleFileBytes, bytes);
    if (read == WholeFileRead::tooLarge) {
        const std::string limit = std::to_string(kMaxScaleFileBytes >> 20);
        reportImportError(report, path, "the file is larger than a tuning file can be (" + limit + " MB).");
    }
    return read;
}

// A Scala scale with its keyboard map (null: none) into the definition.
bool importScalaInto(ScaleDefinition& def, const std::string& path, TUN::CStringParser& sclText,
                     TUN::CStringParser* kbmText, ModelError* report)
{
    std::string error;
    if (importScala(def, importedName(path), sclText, kbmText, error)) return true;
    reportImportError(report, path, error);
    return false;
}

}  // namespace

bool ScaleDefinition::importFile(const std::string& path, unsigned channel, ModelError* report)
{
    const std::string extension = tuningExtension(path);
    if (extension.empty()) return false;
    std::vector<char> bytes;
    const WholeFileRead read = readTuningFile(path, bytes, report);
    if (read == WholeFileRead::tooLarge) return false;
    if (read == WholeFileRead::unreadable) {
        reportImportError(report, path, "Error opening the file.");
        return false;
    }
    TUN::CStringParser text(TUN::CStringParser::FromText{}, std::string_view(bytes.data(), bytes.size()));
    if (extension == "tun") return importAnaMarkInto(*this, path, text, report);

    // A keyboard map that is missing or cannot be read counts as none; one
    // too large is refused as the scale file would be.
    std::vector<char> kbmBytes;
    const WholeFileRead kbmRead = readTuningFile(companionKbmPath(path, channel), kbmBytes, report);
    if (kbmRead == WholeFileRead::tooLarge) return false;
    std::optional<TUN::CStringParser> kbm;
    if (kbmRead == WholeFileRead::read)
        kbm.emplace(TUN::CStringParser::FromText{}, std::string_view(kbmBytes.data(), kbmBytes.size()));
    return importScalaInto(*this, path, text, kbm ? &*kbm : nullptr, report);
}

bool ScaleDefinition::importText(const std::string& path, std::string_view text,
                                 std::optional<std::string_view> keyboardMap, ModelError* report)
{
    const std::string extension = tuningExtension(path);
    if (extension.empty()) return false;
    TUN::CStringParser parser(TUN::CStringParser::FromText{}, text);
    if (extension == "tun") return importAnaMarkInto(*this, path, parser, report);
    std::optional<TUN::CStringParser> kbm;
    if (keyboardMap) kbm.emplace(TUN::CStringParser::FromText{}, *keyboardMap);
    return importScalaInto(*this, path, parser, kbm ? &*kbm : nullptr, report);
}

bool ScaleDefinition::exportTun(const std::string& path) const
{
    return writeFile(path, [&](std::ostream& out) { return writeTun(out); });
}

bool ScaleDefinition::writeTun(std::ostream& out) const
{
    if (out.fail()) return false;
    auto tun = std::make_unique<TUN::CSingleScale>();
    toSingleScale(*this, *tun);
    return tun->Write(out, 0, 200) && out.good();
}

bool ScaleDefinition::exportScl(const std::string& path) const
{
    return writeFile(path, [&](std::ostream& out) { return writeScl(out, singleLine(fileNameOf(path))); });
}

bool ScaleDefinition::writeScl(std::ostream& out, const std::string& fileName) const
{
    if (out.fail()) return false;
    out << "! " << (fileName.empty() ? streamName(name, ".scl") : fileName) << "\n!\n"
        << (description.empty() ? "-" : singleLine(description)) << "\n!\n " << std::to_string(octsize) << "\n!\n"
        << pitchLines(*this);
    return out.good();
}

bool ScaleDefinition::exportKbm(const std::string& path) const
{
    return writeFile(path,
                     [&](std::ostream& out) { return writeKbmText(*this, out, singleLine(fileNameOf(path)), false, 6); });
}

bool ScaleDefinition::writeKbm(std::ostream& out, const std::string& fileName) const
{
    return writeKbmText(*this, out, fileName.empty() ? streamName(name, ".kbm") : fileName, false, 5);
}

bool ScaleDefinition::exportLinearKbm(const std::string& path) const
{
    return writeFile(path,
                     [&](std::ostream& out) { return writeKbmText(*this, out, singleLine(fileNameOf(path)), true, 6); });
}

}  // namespace rareri
