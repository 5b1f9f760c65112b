/*
 * Builds the editor's reusable records: each starts with scale index -1 and a default value, and
 * 2048 ratio records are made, where record i is built with step i.
 */
#include "master/editor/RecordTemplates.h"

namespace rareri {

namespace {

constexpr int kRatioTemplates = 2048;

std::vector<RatioEDLEntry> ratioTemplates()
{
    std::vector<RatioEDLEntry> ratios;
    ratios.reserve(kRatioTemplates);
    for (int step = 0; step < kRatioTemplates; ++step) ratios.emplace_back(-1, 1.0, 1.0, false, step);
    return ratios;
}

}  // namespace

RecordTemplates::RecordTemplates()
    : refFreq(-1, 440.0, false), refKey(-1, 69, false), map(-1, -1, -1, false, false),
      steps(-1, 12, false, false), period(-1, 2.0, 1.0, false, false), ratios(ratioTemplates())
{}

}  // namespace rareri
