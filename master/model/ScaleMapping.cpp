// The keyboard mapping of a scale: keeping it consistent with the step count,
// keeping the reference key on a mapped key, the keyboard-menu layouts, the
// automatic mapping after a creator changed the step count, and the
// mapping-modified flag.

#include "master/model/Scale.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace rareri {

namespace {

// These pitch classes are indexed by the per-octave step count minus 1, giving the last allowed
// position in a block for layouts 607 and 611.
constexpr std::array<int, 7> kWhitePitchClasses{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 5> kBlackPitchClasses{1, 3, 6, 8, 10};

bool isBlackKey(int key)
{
    // The double modulo maps negative keys into 0..11. For example, -1 gives 11, which is black.
    const int pc = ((key % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// For example, positiveModulo(-3, 12) is 9.
int positiveModulo(int d, int m)
{
    const int r = d % m;
    return r < 0 ? r + m : r;
}

// Key sets of the keyboard-menu layouts.
enum class KeySet { White, Black };

bool inKeySet(int key, KeySet set) { return isBlackKey(key) == (set == KeySet::Black); }

}  // namespace

// Key k uses map position (k - tonickey) mod M, and it is listed when that position holds a step.
// For example, with tonic 60 and M = 12, key 61 uses position 1 and key 59 uses position 11.
void Scale::updateMappedKeys()
{
    mappedKeys.clear();
    const int M = std::clamp(definition.mapsize, 1, kNumKeys);
    for (int k = 0; k < kNumKeys; ++k) {
        if (definition.mapping[static_cast<size_t>(positiveModulo(k - definition.tonickey, M))] != -1)
            mappedKeys.push_back(k);
    }
}

void Scale::rebuildMapping(bool recompute)
{
    if (suspendMappingUpdates) return;
    ScaleDefinition& d = definition;
    std::vector<int>& m = d.mapping;
    const int M = std::clamp(d.mapsize, 1, kNumKeys);
    int n = static_cast<int>(std::count_if(m.begin(), m.begin() + M, [](int e) { return e != -1; }));
    // With no mapped position in 0..M-1, the last position takes the first mapped entry beyond M,
    // or step 0 if there is none. This keeps at least one key mapped.
    if (n == 0) {
        const auto beyond = std::find_if(m.begin() + M, m.end(), [](int e) { return e != -1; });
        m[static_cast<size_t>(M - 1)] = beyond == m.end() ? 0 : *beyond;
    }
    for (int i = 0; i < M; ++i) {
        if (m[static_cast<size_t>(i)] < d.octsize) continue;
        // Entries naming a step at or above octsize are removed while more than one mapped entry
        // remains. Otherwise every such entry is clamped to the last step. For example, with
        // octsize 5, [0,7,9] becomes [0,-1,-1], while [8,-1] becomes [4,-1].
        if (n > 1) {
            m[static_cast<size_t>(i)] = -1;
            --n;
        } else {
            for (int j = 0; j < M; ++j) {
                int& e = m[static_cast<size_t>(j)];
                if (e != -1 && e >= d.octsize) e = d.octsize - 1;
            }
        }
    }
    updateMappedKeys();

    bool refDone = false;
    // A linked reference follows the tonic only while position 0 is mapped. Otherwise the link is
    // dropped and the walk below chooses the reference.
    if (tonicLinked) {
        if (m[0] != -1) {
            if (d.tonickey >= 0 && d.tonickey < kNumKeys) d.refkey = d.tonickey;
            refDone = true;
        } else {
            tonicLinked = false;
        }
    }
    if (!refDone && !mappedKeys.empty()) {
        std::bitset<kNumKeys> mapped;
        for (int k : mappedKeys) mapped.set(static_cast<size_t>(k));
        // Walk down to a mapped key, wrapping from key 0 to mapsize - 1; every
        // map position occurs among the keys 0..mapsize - 1, so this ends.
        int k = std::clamp(d.refkey, 0, kNumKeys - 1);
        for (int guard = 0; !mapped.test(static_cast<size_t>(k)) && guard < 2 * kNumKeys; ++guard)
            k = k == 0 ? M - 1 : k - 1;
        d.refkey = k;
    }
    // this-> is needed because the bool parameter hides the method.
    if (recompute) this->recompute(false, true);
    updateModifiedFlag();
}

// Restores the saved map size, keys, reference frequency and entries, but not the step count.
// Saved entries naming steps that no longer exist become -1.
void Scale::resetMapping()
{
    ScaleDefinition& d = definition;
    const ScaleDefinition& saved = savedDefinition;
    d.mapsize = saved.mapsize;
    d.tonickey = saved.tonickey;
    d.refkey = saved.refkey;
    d.reffreq = saved.reffreq;
    for (int i = 0; i < d.mapsize; ++i) {
        const int e = saved.mapping[static_cast<size_t>(i)];
        d.mapping[static_cast<size_t>(i)] = e < d.octsize ? e : -1;
    }
    // The link survives only if the restored tonic and reference keys coincide.
    if (tonicLinked && d.tonickey != d.refkey) tonicLinked = false;
    autoMappingTag = kNoAutoMapping;
    autoMappingNumOctaves = 0;
    rebuildMapping(false);
    setSort(sort, sortUp);
    recompute(false, true);
    checkPitchSort();
    // Forced to false after rebuildMapping's own flag update, which can see the removed steps as
    // changes.
    mappingModified = false;
    noteMarkInputs();
}

// Fills map positions 0..M-1 for a layout tag. set ignores positions outside the key range. keyAt
// gives the key of position i, and moves positions past key 127 down by M.
void Scale::autoMap(int tag, bool updateFlag)
{
    const int n = definition.octsize;
    const int M = std::clamp(definition.mapsize, 1, kNumKeys);
    const int T = definition.tonickey;
    std::vector<int>& m = definition.mapping;
    auto set = [&m](int i, int v) {
        if (i >= 0 && i < kNumKeys) m[static_cast<size_t>(i)] = v;
    };
    auto keyAt = [T, M](int i) { return T + i > 127 ? T + i - M : T + i; };

    // Runs of e positions per step, the first r steps one position longer;
    // only positions accepted by `use` count.
    auto spread = [&](int e, int r, auto use) {
        int counter = 0, run = 0;
        for (int i = 0; i < M; ++i) {
            if (!use(i)) {
                set(i, -1);
                continue;
            }
            if (run != 0 && run % e == 0) {
                if (r > 0) {
                    set(i, counter);
                    --r;
                    run = 0;
                    ++counter;
                } else {
                    set(i, counter + 1);
                    ++counter;
                    run = 1;
                }
            } else {
                set(i, counter);
                ++run;
            }
        }
    };

    switch (tag) {
        // Position i gets step i, and positions at or above n stay unmapped. For example, with n =
        // 200, M = 128 and T = 100, position 30 falls on key 130, so it gets step 30 + 72 = 102.
        case 601:
        case 602:
            // A scale of more than 128 steps on all 128 keys: the keys below
            // the tonic count down through the whole scale (one period down),
            // not through the 128 steps the map holds.
            for (int i = 0; i < M; ++i) set(i, i >= n ? -1 : (M == kNumKeys && n > M && T + i > 127 ? i + n - M : i));
            break;
        // The positions form c blocks of 12, each holding e consecutive steps. The first r blocks
        // place one extra step at offset e. For example, M = 24 and n = 15 give steps 0..7 in
        // block 0 and steps 8..14 in block 1.
        case 603: {
            const int c = std::clamp(M / 12, 1, 10);
            const int e = std::clamp(n / c, 1, 12);
            int r = n % c, counter = 0;
            for (int b = 0; b < c; ++b) {
                for (int j = 0; j < 12; ++j) {
                    if (r > 0 && j == e) {
                        set(12 * b + j, counter++);
                        --r;
                    } else {
                        set(12 * b + j, j < e ? counter++ : -1);
                    }
                }
            }
            break;
        }
        // Each step takes M/n positions, and M%n steps take one more. For example, M = 12 and n =
        // 5 give 3,3,2,2,2.
        case 604: {
            const int q = M / n;
            spread(std::clamp(q, 1, 128), q > 0 ? M % n : 0, [](int) { return true; });
            break;
        }
        // Steps go in order onto the positions whose keys are in the set, until all n steps are
        // placed.
        case 606:
        case 610: {
            const KeySet keys = tag == 606 ? KeySet::White : KeySet::Black;
            int counter = 0;
            for (int i = 0; i < M; ++i) {
                if (counter < n && inKeySet(keyAt(i), keys))
                    set(i, counter++);
                else
                    set(i, -1);
            }
            break;
        }
        // Within each 12-position block, set keys at offsets up to lim take steps. The first r
        // blocks add one step on the next set key past lim. For example, white keys with M = 24, n
        // = 9 and T = 0 give lim = 5: steps 0..4 in block 0 and steps 5..8 in block 1.
        case 607:
        case 611: {
            const KeySet keys = tag == 607 ? KeySet::White : KeySet::Black;
            const int c = std::clamp(M / 12, 1, 10);
            const int q = n / c;
            const int lim = keys == KeySet::White ? kWhitePitchClasses[static_cast<size_t>(std::clamp(q, 1, 7) - 1)]
                                                  : kBlackPitchClasses[static_cast<size_t>(std::clamp(q, 1, 5) - 1)];
            int r = n % c, counter = 0;
            for (int b = 0; b < c; ++b) {
                bool extraPlaced = false;
                for (int j = 0; j < 12; ++j) {
                    const int i = 12 * b + j;
                    if (!inKeySet(keyAt(i), keys)) {
                        set(i, -1);
                    } else if (!extraPlaced && r > 0 && j > lim) {
                        set(i, counter++);
                        --r;
                        extraPlaced = true;
                    } else {
                        set(i, j <= lim ? counter++ : -1);
                    }
                }
            }
            break;
        }
        // w estimates the number of set keys in M positions, at 7 or 5 per 12, and the steps are
        // spread over those keys. For example, white keys with M = 12 and n = 3 give w = 7, so the
        // steps take 3, 2 and 2 keys.
        case 608:
        case 612: {
            const KeySet keys = tag == 608 ? KeySet::White : KeySet::Black;
            const int cap = keys == KeySet::White ? 75 : 53;
            const int w = std::clamp((keys == KeySet::White ? 7 : 5) * M / 12, 1, cap);
            const int q = w / n;
            spread(std::clamp(q, 1, cap), q > 0 ? w % n : 0, [&](int i) { return inKeySet(keyAt(i), keys); });
            break;
        }
        default: break;
    }
    if (updateFlag) updateModifiedFlag();
}

// Runs only with a cache, updates not suspended and a tag set. The map size is 12 × the octave
// count, or the step count when the octave count is 0, clamped to 1..kNumKeys. For tags 618 and
// above, the tonic moves up to a key of the wanted colour without passing 127.
void Scale::applyAutoMapping(bool updateKeys)
{
    if (!scaleCache || suspendMappingUpdates || autoMappingTag == kNoAutoMapping) return;
    ScaleDefinition& d = definition;
    const int tag = static_cast<int>(autoMappingTag);
    d.mapsize = std::clamp(autoMappingNumOctaves != 0 ? 12 * autoMappingNumOctaves : std::min(d.octsize, kNumKeys), 1,
                           kNumKeys);
    if (d.tonickey == 127 && tag >= 622) {
        d.tonickey = 126;
    } else if (tag >= 618) {
        const bool wantBlack = tag > 621;
        while (isBlackKey(d.tonickey) != wantBlack && d.tonickey < 127) ++d.tonickey;
    }
    autoMap(tag - 13, false);
    if (updateKeys) updateMappedKeys();

    int key = d.tonickey;
    if (!tonicLinked) {
        std::bitset<kNumKeys> mapped;
        for (int k : mappedKeys) mapped.set(static_cast<size_t>(k));
        // Walk down to a mapped key, jumping to mapsize instead of reaching
        // key 0; bounded so that a stale key list cannot loop forever.
        key = d.refkey;
        int guard = 0;
        while ((key > 127 || key < 0 || !mapped.test(static_cast<size_t>(key))) && guard++ < 4 * kNumKeys)
            key = key - 1 == 0 ? d.mapsize : key - 1;
        // When the guard runs out, the key is -1, which setRefKey ignores, so the reference stays
        // as it was.
        if (guard >= 4 * kNumKeys) key = -1;
    }
    setRefKey(key, true);
    if (updateKeys) recompute(false, true);
    updateModifiedFlag();
}

// Compares against savedDefinition. An unmapped entry that named a saved step now past the step
// count does not count as a change. An entry naming a step beyond the saved count always counts. A
// moved reference key counts unless its saved position lost its step this way.
void Scale::updateModifiedFlag()
{
    const ScaleDefinition& d = definition;
    const ScaleDefinition& s = savedDefinition;
    bool modified = d.tonickey != s.tonickey || d.mapsize != s.mapsize || d.reffreq != s.reffreq;
    const int M = std::clamp(d.mapsize, 1, kNumKeys);
    for (int i = 0; !modified && i < M; ++i) {
        const int e = d.mapping[static_cast<size_t>(i)];
        const int f = s.mapping[static_cast<size_t>(i)];
        modified = e >= s.octsize || (e != -1 && e != f) || (e == -1 && f != -1 && f < d.octsize);
    }
    if (!modified && d.refkey != s.refkey) {
        const int c = positiveModulo(s.refkey - s.tonickey, std::clamp(s.mapsize, 1, kNumKeys));
        const bool refStepRemoved = d.octsize != s.octsize && s.mapping[static_cast<size_t>(c)] >= d.octsize &&
                                    d.mapping[static_cast<size_t>(c)] == -1;
        modified = !refStepRemoved;
    }
    mappingModified = modified;
    noteMarkInputs();
}

// Out-of-range or unchanged keys are ignored. With update false, only the field changes.
void Scale::setTonicKey(int key, bool update)
{
    if (key < 0 || key >= kNumKeys || key == definition.tonickey) return;
    definition.tonickey = key;
    if (update) {
        rebuildMapping(false);
        updateMappedKeys();
        recompute(false, true);
    }
}

void Scale::setRefKey(int key, bool update)
{
    if (key < 0 || key >= kNumKeys || key == definition.refkey) return;
    definition.refkey = key;
    if (update) {
        recompute(false, true);
        updateModifiedFlag();
    }
}

void Scale::setMapSize(int size)
{
    if (size < 1 || size > kNumKeys || size == definition.mapsize) return;
    definition.mapsize = size;
    rebuildMapping(false);
    updateMappedKeys();
    recompute(false, true);
}

// Only positions below mapsize are accepted, and steps outside -1..octsize-1 become -1.
void Scale::setMappingEntry(int i, int step, bool update)
{
    if (i < 0 || i >= definition.mapsize) return;
    definition.mapping[static_cast<size_t>(i)] = step >= -1 && step < definition.octsize ? step : -1;
    if (update) {
        recompute(false, true);
        updateMappedKeys();
    }
    updateModifiedFlag();
}

// Entries are bounded only by kMaxStepsPerPeriod, so steps at or above octsize can remain.
// updateModifiedFlag then counts those as changes when they reach the saved step count.
void Scale::setMapping(const std::vector<int>& entries, bool update)
{
    if (entries.size() != static_cast<size_t>(kNumKeys)) return;
    // Entries that name no possible step would index outside the slots.
    for (int i = 0; i < kNumKeys; ++i) {
        const int e = entries[static_cast<size_t>(i)];
        definition.mapping[static_cast<size_t>(i)] = e >= -1 && e < kMaxStepsPerPeriod ? e : -1;
    }
    if (update) {
        recompute(false, true);
        updateMappedKeys();
    }
    updateModifiedFlag();
}

// Step octsize stands for the period and is looked up as step 0. For example, with octsize 12,
// step 12 returns the positions holding 0. Steps outside 0..octsize give an empty list.
std::vector<int> Scale::mapPositionsOfStep(int step) const
{
    std::vector<int> positions;
    if (step < 0 || step > definition.octsize) return positions;
    const int target = step == definition.octsize ? 0 : step;
    const int size = std::min(definition.mapsize, static_cast<int>(definition.mapping.size()));
    for (int position = 0; position < size; ++position)
        if (definition.mapping[static_cast<size_t>(position)] == target) positions.push_back(position);
    return positions;
}

}  // namespace rareri
