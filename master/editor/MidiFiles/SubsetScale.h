#pragma once
// The scale of the steps a piece plays: built from the source scale and the
// used steps (MidiNotes.h). A piece that plays the tonic sounds as before;
// one that does not sounds moved so that its lowest step is at the tonic.

#include "master/editor/MidiFiles/MidiNotes.h"

namespace rareri {

class Scale;
class ScaleDefinition;

// Fills a newly made scale: the used steps relative to the lowest used one,
// the source's period, tonic key and reference key on the source's tonic
// key, mapped chromatically, and the source's tonic frequency as reference
// frequency. The source must have its frequencies computed; subset.steps
// must not be empty. The new scale starts unchanged.
void buildSubsetScale(Scale& scale, const ScaleDefinition& source, const SubsetSteps& subset);

}  // namespace rareri
