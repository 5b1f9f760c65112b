/*
 * Parses, applies and prints one functional tuning formula. Parse reads tokens that each set one
 * field from the number or note operand after them. ReferencesValid and Apply both walk the set
 * notes through ForEachTargetNote, so checking and writing cover the same notes. Apply reads and
 * writes the same 128-entry table as it goes, so a looped formula that refers to a neighbour uses
 * the value this loop has already written. The Get queries recognise two shapes used by the
 * import: a looped relative reference, which is a period, and an unlooped absolute reference,
 * which is a step.
 */
#include "TUN_Formula.h"

#include "TUN_Number.h"
#include "TUN_StringTools.h"

#include <cmath>
#include <cstdlib>

namespace TUN {

// The relative test compares note against -n and 127 - n instead of forming n + note first.
// Example: with n 5 and note -12, -12 < -5 gives -1; with n 20 it gives 8.
long FormulaOperand::ReferencedNote(long n) const
{
    switch (kind) {
        case kAbsoluteNote: return (note >= 0 && note <= 127) ? note : -1;
        case kRelativeNote: return (note >= -n && note <= 127 - n) ? n + note : -1;
        default: return -1;
    }
}

// These defaults make Apply compute f[n] * 1 / 1 * 2^0 + 0, which leaves the note unchanged.
void TuningFormula::ResetToDefaults()
{
    absoluteFrequency = 0.0;
    base = FormulaOperand{FormulaOperand::kRelativeNote, 0, 0.0};
    multiplier = 1.0;
    divisor = 1.0;
    cents = 0.0;
    additive = FormulaOperand{FormulaOperand::kFrequency, 0, 0.0};
    loopCount = 0;
}

namespace {

// p moves on only when a number was read, so a failed read leaves it at the bad character.
bool readNumber(const char*& p, double& value)
{
    const char* end = ParseDouble(p, value);
    if (end == p) return false;
    p = end;
    return true;
}

bool readInteger(const char*& p, long& value)
{
    const char* end = ParseLong(p, value);
    if (end == p) return false;
    p = end;
    return true;
}

bool readOperand(const char*& p, FormulaOperand& operand)
{
    // '>' marks a note relative to the one being set and '=' an absolute note; anything else must
    // be a plain frequency.
    if (*p == '>' || *p == '=') {
        operand.kind = *p == '>' ? FormulaOperand::kRelativeNote : FormulaOperand::kAbsoluteNote;
        ++p;
        operand.value = 0.0;
        return readInteger(p, operand.note);
    }
    operand.kind = FormulaOperand::kFrequency;
    operand.note = 0;
    return readNumber(p, operand.value);
}

}  // namespace

bool TuningFormula::Parse(const std::string& input)
{
    // The reset means fields not named in the text keep their defaults, while the target survives;
    // a repeated token overwrites the earlier value.
    ResetToDefaults();
    const std::string text = StripWhitespace(input);
    const char* p = text.c_str();
    while (*p != '\0') {
        const char token = *p++;
        switch (token) {
            case '!': {
                double frequency = 0.0;
                if (!readNumber(p, frequency)) return false;
                // An absolute setting: everything after the number is ignored.
                ResetToDefaults();
                absoluteFrequency = frequency;
                return true;
            }
            case '#':
                if (!readOperand(p, base)) return false;
                break;
            case '+':
                if (!readOperand(p, additive)) return false;
                break;
            case '*':
                if (!readNumber(p, multiplier)) return false;
                break;
            case '/':
                if (!readNumber(p, divisor)) return false;
                break;
            case '%':
                if (!readNumber(p, cents)) return false;
                break;
            case '~':
                // Example: for target 60, ~-100 is below -60 and becomes -999, and ~200 is above
                // 67 and becomes 999; both still run to the keyboard edge.
                if (!readInteger(p, loopCount)) return false;
                // Bounded without overflow: the loop never needs to leave 0..127.
                if (loopCount < -target)
                    loopCount = -999;
                else if (loopCount > 127 - target)
                    loopCount = 999;
                break;
            // Any other character fails, including an operand written without its token.
            default: return false;
        }
    }
    return true;
}

template <typename Visit>
void TuningFormula::ForEachTargetNote(Visit visit) const
{
    // Visits |loopCount| notes (at least one), stepping up or down from target and stopping early
    // at 0 or 127. Example: ~3 visits target, +1 and +2; ~0 visits only target.
    const long direction = loopCount < 0 ? -1 : 1;
    const long span = loopCount < 0 ? -loopCount : loopCount;
    for (long s = 0;; s += direction) {
        const long n = target + s;
        if (n < 0 || n > 127) break;
        visit(n);
        if (std::labs(s + direction) >= span) break;
    }
}

bool TuningFormula::ReferencesValid() const
{
    // This check is needed because a target outside 0..127 makes ForEachTargetNote visit nothing,
    // which would leave valid true.
    if (target < 0 || target > 127) return false;
    if (IsAbsolute()) return true;
    bool valid = true;
    ForEachTargetNote([&](long n) {
        if (base.kind != FormulaOperand::kFrequency && base.ReferencedNote(n) < 0) valid = false;
        if (additive.kind != FormulaOperand::kFrequency && additive.ReferencedNote(n) < 0) valid = false;
    });
    return valid;
}

void TuningFormula::Apply(double f[128]) const
{
    const auto operandValue = [&](const FormulaOperand& operand, long n, double& value) {
        if (operand.kind == FormulaOperand::kFrequency) {
            value = operand.value;
            return true;
        }
        const long note = operand.ReferencedNote(n);
        if (note < 0) return false;
        value = f[note];
        return true;
    };
    ForEachTargetNote([&](long n) {
        if (IsAbsolute()) {
            // The whole table is rescaled so that note n lands on the absolute frequency. Example:
            // with f[69] at 440, "!442" multiplies every entry by 442/440.
            const double factor = absoluteFrequency / f[n];
            for (int i = 0; i < 128; ++i) f[i] *= factor;
            return;
        }
        double b = 0.0;
        double c = 0.0;
        // A formula whose references were not checked leaves such notes alone.
        if (!operandValue(base, n, b) || !operandValue(additive, n, c)) return;
        // Example: "#>-12 *2" on note 72 takes f[60] = 261.63 and writes 523.25; "%1200" would
        // double it in the same way.
        f[n] = (b * multiplier / divisor) * std::pow(2.0, cents / 1200.0) + c;
    });
}

std::string TuningFormula::ToText() const
{
    if (IsAbsolute()) return std::string("!").append(DoubleToText(absoluteFrequency));
    const auto operandText = [](const FormulaOperand& operand) {
        switch (operand.kind) {
            case FormulaOperand::kRelativeNote: return std::string(">").append(LongToText(operand.note));
            case FormulaOperand::kAbsoluteNote: return std::string("=").append(LongToText(operand.note));
            default: return DoubleToText(operand.value);
        }
    };
    std::string text;
    // Fields at their default are left out, and substr drops the leading space. All defaults
    // therefore give the empty text, which Parse reads back as the same formula.
    if (!(base.kind == FormulaOperand::kRelativeNote && base.note == 0)) text.append(" #").append(operandText(base));
    if (multiplier != 1.0) text.append(" *").append(DoubleToText(multiplier));
    if (divisor != 1.0) text.append(" /").append(DoubleToText(divisor));
    if (cents != 0.0) text.append(" %").append(DoubleToText(cents));
    if (HasAdditiveTerm()) text.append(" +").append(operandText(additive));
    if (loopCount != 0) text.append(" ~").append(LongToText(loopCount));
    return text.empty() ? text : text.substr(1);
}

// Example: "#>-12 *2 ~999" gives 12. The range test keeps the negation from overflowing; 0 means
// the formula has another shape.
long TuningFormula::GetPeriodNotes() const
{
    if (!IsAbsolute() && base.kind == FormulaOperand::kRelativeNote && !HasAdditiveTerm() && loopCount != 0)
        return (base.note < -127 || base.note > 127) ? 0 : -base.note;
    return 0;
}

// A return of 0 is used both for note 0 and for a formula of another shape.
long TuningFormula::GetReferenceNote() const
{
    if (!IsAbsolute() && base.kind == FormulaOperand::kAbsoluteNote && !HasAdditiveTerm() && loopCount == 0)
        return base.note;
    return 0;
}

// Example: "*2" and "%1200" each give 2.
double TuningFormula::GetPeriodRatio() const
{
    if (!IsAbsolute() && base.kind == FormulaOperand::kRelativeNote && !HasAdditiveTerm() && loopCount != 0)
        return std::pow(2.0, cents / 1200.0) * multiplier;
    return 0.0;
}

double TuningFormula::GetStepRatio() const
{
    // Example: "#=0 %386.3" gives about 1.25.
    if (!IsAbsolute() && base.kind == FormulaOperand::kAbsoluteNote && !HasAdditiveTerm() && loopCount == 0)
        return std::pow(2.0, cents / 1200.0) * multiplier;
    return 0.0;
}

}  // namespace TUN
