#pragma once
// What the scale information controls do to the active scale: each change
// becomes the engine's records, posted to its edit worker. Nothing here
// writes a scale; scales are only read, each under its own lock.
//
// Threads: UI thread.

#include "master/engine/MasterEDLEntries.h"

#include <string>
#include <vector>

namespace rareri {

class Plug;

// The largest member <= a of 1, 12, 24, ..., 96, 118 continued by 118 k,
// after a rounds up to the next multiple of 12 (a >= 2); 0 for a <= 0. The
// result is clamped to 128, the largest map size a scale takes.
int snappedMapSize(int a);

// The largest key <= v of a white- or black-key pattern repeating every
// octave (keys ascending over 0..127); 0 below the first key.
int snapToKeyPattern(const std::vector<int>& keys, int v);

class InfoEdits {
public:
    InfoEdits(Plug& plug, const std::vector<int>& whiteKeys, const std::vector<int>& blackKeys);

    // A control of tags 563-573 changed (plain values: counts and keys;
    // normalised: period and reference frequency). alt: the Alt/Option key
    // was held. True when the tag is one of them.
    bool change(int tag, float value, bool alt);
    // The description typed into its field.
    void setDescription(const std::string& text);
    // The field's value back to the scale's saved definition; nothing when
    // they are equal already. True when the tag is a resettable field.
    bool resetToSaved(int tag);

    // Loads a scale file into the active scale as one undo step, leaving a
    // scale creator first when the scale was built by one.
    void loadScaleFile(const std::string& path);

    // The reference-key choice list of the active scale: all 128 keys while
    // the tonic is linked, else the mapped keys (or the white or black keys
    // of a creator's automatic mapping onto them).
    std::vector<int> referenceKeyChoices();

private:
    int activeIndex() const;
    void post(EDLEntryPtr entry);
    void postGroup(std::vector<EDLEntryPtr> entries);
    void setSteps(int n);
    void setMapSize(int size);
    void setMapStart(int key);
    void setRefKey(int index);
    void setPeriod(float value, bool rescale);
    void setLink(bool link, bool alt);
    // The clearing record of a creator's automatic mapping, when one is held.
    EDLEntryPtr autoMapClearing(const Scale& scale);
    // The scale's current map as a record that makes it the scale's again.
    static EDLEntryPtr savedMap(const Scale& scale, int index);
    const std::vector<int>* patternKeys(const Scale& scale) const;

    Plug& plug;
    const std::vector<int>& whiteKeys;
    const std::vector<int>& blackKeys;
};

}  // namespace rareri
