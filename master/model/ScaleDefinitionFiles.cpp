// Tuning-file import into a ScaleDefinition (AnaMark .tun, Scala .scl with
// its .kbm companion) and export to AnaMark and Scala text.
#include "master/model/ScaleDefinition.h"

#include "libTun/TUN_SCL_Import.h"
#include "libTun/TUN_Scale.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>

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

// The keys and steps of a Scala pair.
bool importScala(ScaleDefinition& def, const std::string& path, const std::string& kbmPath, std::string& error)
{
    // On the stack: a heap block of this size would be returned to the system
    // and fetched again on every import.
    TUN::CSCL_Import reader;
    TUN::CSCL_Import* const scl = &reader;
    if (!scl->ReadSCLFile(path)) {
        error = scl->err.GetError();
        return false;
    }
    def.description = scl->description;
    const int n = static_cast<int>(scl->noteCount);
    const auto pitch = [&](int i) { return Ratio{scl->numerators[i], scl->denominators[i]}; };

    // A missing or invalid keyboard map is no error: the defaults (or what
    // the reader reached) are used.
    if (scl->ReadKBMFile(kbmPath)) {
        const int mapSize = static_cast<int>(std::clamp(scl->mapSize, 1L, 128L));
        for (int i = 0; i < mapSize; ++i) def.mapping[static_cast<size_t>(i)] = static_cast<int>(scl->mapping[i]);
        def.mapsize = mapSize;
        const int degree = static_cast<int>(std::clamp(scl->formalOctaveDegree, 0L, static_cast<long>(n)));
        const bool degreeMapped =
            std::any_of(scl->mapping, scl->mapping + mapSize, [&](long e) { return e == degree; });
        // A formal octave inside the scale that no key plays is left out of the steps.
        def.octsize = std::min(degreeMapped ? n + 1 : n, kMaxStepsPerPeriod);
        int skip = 0;
        for (int i = 0; i <= def.octsize - 2; ++i) {
            if (!degreeMapped && i == degree - 1) skip = 1;
            def.steps[static_cast<size_t>(i)].ratio = pitch(i + 1 + skip);
        }
        def.period = pitch(degree);
    } else {
        def.octsize = std::min(n, kMaxStepsPerPeriod);
        def.mapsize = std::min(n, kNumKeys);
        for (int i = 0; i <= def.octsize - 2; ++i) def.steps[static_cast<size_t>(i)].ratio = pitch(i + 1);
        def.period = pitch(def.octsize);
    }
    def.tonickey = static_cast<int>(scl->middleNote);
    def.refkey = static_cast<int>(scl->referenceNote);
    def.reffreq = scl->referenceFrequency;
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

bool importAnaMark(ScaleDefinition& def, const std::string& path, std::string& error)
{
    TUN::CSingleScale reader;
    TUN::CSingleScale* const tun = &reader;
    if (tun->ReadFile(path) != 1) {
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
    char text[400];
    if (fraction)
        std::snprintf(text, sizeof text, " %lld/%lld\n", static_cast<long long>(r.num), static_cast<long long>(r.den));
    else
        std::snprintf(text, sizeof text, " %.5f\n", (std::log(r.num) - std::log(r.den)) * 1200.0 / kLn2);
    return text;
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

std::string fixed5(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

// Writes text to a new file; false when the file cannot be opened.
bool writeFile(const std::string& path, const char* mode, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<size_t>(std::max(size, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace

bool ScaleDefinition::importFile(const std::string& path, unsigned channel, ModelError* report)
{
    if (path.size() < 4) return false;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool scala = extension == "scl";
    if (!scala && extension != "tun") return false;

    // Built aside and assigned only when the whole file was usable.
    ScaleDefinition imported;
    imported.name = fileNameOf(path).substr(0, 127);
    for (int i = 0; i <= 10; ++i) imported.steps[static_cast<size_t>(i)] = ScaleStep{};

    std::string error;
    const std::string kbmPath = path.substr(0, dot) +
                                (channel <= 15 ? std::string("_").append(std::to_string(channel + 1)) : std::string()) +
                                ".kbm";
    const bool read = scala ? importScala(imported, path, kbmPath, error) : importAnaMark(imported, path, error);
    if (!read) {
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
    *this = imported;
    steps = std::move(importedSteps);
    return true;
}

bool ScaleDefinition::exportTun(const std::string& path) const
{
    std::ofstream file(path);
    if (!file) return false;
    return writeTun(file);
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
    const std::string desc = description.empty() ? "-" : singleLine(description);
    return writeFile(
        path, "wb",
        formatted("! %s\n!\n%s\n!\n %d\n!\n", singleLine(fileNameOf(path)).c_str(), desc.c_str(), octsize) +
            pitchLines(*this));
}

bool ScaleDefinition::writeScl(std::ostream& out) const
{
    if (out.fail()) return false;
    out << "! " << streamName(name, ".scl") << "\n!\n"
        << (description.empty() ? "-" : singleLine(description)) << "\n!\n " << octsize << "\n!\n"
        << pitchLines(*this);
    return out.good();
}

bool ScaleDefinition::exportKbm(const std::string& path) const
{
    return writeFile(path, "wb",
                     formatted("! %s\n!\n! Size of map:\n%d\n! First MIDI note number to retune:\n0\n"
                               "! Last MIDI note number to retune:\n127\n"
                               "! Middle note where the first entry in the mapping is mapped to:\n%d\n"
                               "! Reference note for which frequency is given:\n%d\n"
                               "! Frequency to tune the above note to:\n%f\n"
                               "! Scale degree to consider as formal octave:\n%d\n! Mapping:\n",
                               singleLine(fileNameOf(path)).c_str(), mapsize, tonickey, refkey, reffreq, octsize) +
                         mappingLines(*this));
}

bool ScaleDefinition::writeKbm(std::ostream& out) const
{
    if (out.fail()) return false;
    out << "! " << streamName(name, ".kbm") << "\n!\n! Size of map:\n"
        << mapsize
        << "\n! First MIDI note number to retune:\n0\n! Last MIDI note number to retune:\n127\n"
           "! Middle note where the first entry in the mapping is mapped to:\n"
        << tonickey << "\n! Reference note for which frequency is given:\n"
        << refkey << "\n! Frequency to tune the above note to:\n"
        << fixed5(reffreq) << "\n! Scale degree to consider as formal octave:\n"
        << octsize << "\n! Mapping:\n"
        << mappingLines(*this);
    return out.good();
}

bool ScaleDefinition::exportLinearKbm(const std::string& path) const
{
    return writeFile(path, "wb",
                     formatted("! %s\n!\n! Size of map:\n0\n! First MIDI note number to retune:\n0\n"
                               "! Last MIDI note number to retune:\n127\n"
                               "! Middle note where the first entry in the mapping is mapped to:\n%d\n"
                               "! Reference note for which frequency is given:\n%d\n"
                               "! Frequency to tune the above note to:\n%f\n"
                               "! Scale degree to consider as formal octave:\n0\n! Mapping:\n",
                               singleLine(fileNameOf(path)).c_str(), tonickey, refkey, reffreq));
}
