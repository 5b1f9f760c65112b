#pragma once
// One line of a [Functional Tuning] section: how the frequency of a note
// (and, with a loop count, of the notes after or before it) is computed.
#include <string>

namespace TUN {

struct FormulaOperand {
    enum Kind : int { kFrequency = 0, kAbsoluteNote = 1, kRelativeNote = 2 };
    int kind = kFrequency;
    long note = 0;
    double value = 0.0;

    // The note this operand refers to when setting note n, or -1 when it
    // refers to none or to one outside 0..127 (computed without overflow).
    long ReferencedNote(long n) const;
};

class TuningFormula {
public:
    TuningFormula() { ResetToDefaults(); }
    explicit TuningFormula(long targetNote) : target(targetNote) { ResetToDefaults(); }

    // Every field but the target back to its default.
    void ResetToDefaults();

    // Parses e.g. "#>-12 *2 ~999", "!440", "#=0 %386.3". The empty text is
    // the all-defaults formula.
    bool Parse(const std::string& text);
    // True when every note the formula sets lies in 0..127 together with the
    // notes its operands refer to.
    bool ReferencesValid() const;
    // Applies the formula to the 128 note frequencies.
    void Apply(double frequencies[128]) const;
    std::string ToText() const;

    // Queries of the import: see the definitions.
    long GetPeriodNotes() const;
    long GetReferenceNote() const;
    double GetPeriodRatio() const;
    double GetStepRatio() const;

    long target = 0;
    double absoluteFrequency = 0.0;
    FormulaOperand base;
    double multiplier = 1.0;
    double divisor = 1.0;
    double cents = 0.0;
    FormulaOperand additive;
    long loopCount = 0;

private:
    bool IsAbsolute() const { return absoluteFrequency > 0.0; }
    bool HasAdditiveTerm() const { return !(additive.kind == FormulaOperand::kFrequency && additive.value == 0.0); }
    // Calls visit(n) for every note the formula sets, in order.
    template <typename Visit>
    void ForEachTargetNote(Visit visit) const;
};

}  // namespace TUN
