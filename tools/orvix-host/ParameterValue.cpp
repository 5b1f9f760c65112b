/*
 * Turns the text of a --set option into a normalised value for one parameter.
 * resolveParameterValue first finds the parameter's info by scanning the controller's list. It
 * then tries three readings in turn: a whole number in 0..1, plain:NUMBER converted through the
 * controller, and a case-insensitive match against the texts of the parameter's steps. Each error
 * message starts with the option as written.
 */
#include "tools/orvix-host/ParameterValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/vst3/Strings.h"
#include "tools/orvix-host/NumberText.h"

namespace host {

using namespace vst3;

namespace {

std::string lower(std::string text)
{
    // Lowercases each byte on its own with std::tolower; the cast to unsigned char keeps bytes
    // above 127 valid arguments.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string idText(ParamID id)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", unsigned(id));
    return buffer;
}

bool findParameter(IEditController& c, ParamID id, ParameterInfo& info)
{
    // A linear search by id, since ParameterInfo is only reachable by index; indexes the
    // controller refuses are skipped.
    for (int32 i = 0, n = c.getParameterCount(); i < n; ++i)
        if (c.getParameterInfo(i, info) == kResultOk && info.id == id) return true;
    return false;
}

}  // namespace

bool resolveParameterValue(IEditController& c, ParamID id, const std::string& text, double& normalised,
                           std::string& error)
{
    const std::string name = "--set " + idText(id) + "=" + text;
    ParameterInfo info{};
    if (!findParameter(c, id, info)) return error = name + ": the plug-in has no parameter " + idText(id), false;
    double number = 0;
    // A bare number is taken as normalised: "0.5" passes, while "2" fails with a hint to use
    // plain:. The negated test rejects NaN too.
    if (readWholeNumber(text, number)) {
        if (!(number >= 0.0 && number <= 1.0))
            return error = name + ": a normalised value lies in 0..1 (use plain:" + text +
                           " for a value in the parameter's units)",
                   false;
        normalised = number;
        return true;
    }
    // rfind at position 0 tests whether the text starts with the prefix.
    if (text.rfind("plain:", 0) == 0) {
        if (!readWholeNumber(text.substr(6), number) || !std::isfinite(number))
            return error = name + ": plain: needs a number", false;
        const double n = c.plainParamToNormalized(id, number);
        // Checks the conversion by mapping it back. A plain value outside the range yields a
        // normalised value outside 0..1, or one that maps back to a different plain value. Stepped
        // parameters allow half a step of difference; others allow 0.1% of the value plus 0.001,
        // e.g. 0.5 for a plain value of 499.
        const double back = n >= 0.0 && n <= 1.0 ? c.normalizedParamToPlain(id, n) : NAN;
        const double tolerance = info.stepCount > 0 ? 0.5 : 1e-3 * (std::fabs(number) + 1.0);
        if (!(std::fabs(back - number) <= tolerance)) return error = name + ": outside the parameter's range", false;
        normalised = n;
        return true;
    }
    // A choice's text, among the texts of the parameter's steps.
    std::string choices;
    // Only stepped parameters with at most 1000 steps are searched, comparing the text at each
    // k/stepCount without case, so "poly" finds "Poly". The message lists the first eight texts
    // and adds ", ..." when there are more.
    if (info.stepCount > 0 && info.stepCount <= 1000) {
        for (int32 k = 0; k <= info.stepCount; ++k) {
            String128 shown{};
            const double value = double(k) / info.stepCount;
            if (c.getParamStringByValue(id, value, shown) != kResultOk) continue;
            char utf8[512];
            toUtf8(shown, utf8, sizeof utf8);
            if (lower(utf8) == lower(text)) {
                normalised = value;
                return true;
            }
            if (k < 8) choices += std::string(choices.empty() ? "" : ", ") + "\"" + utf8 + "\"";
        }
        if (info.stepCount >= 8) choices += ", ...";
        return error = name + ": no such choice (choices: " + choices + ")", false;
    }
    // Continuous parameters have no choice texts, so any other text ends here.
    return error = name + ": give a normalised value (0..1), plain:NUMBER or a choice's text", false;
}

}  // namespace host
