// The stored form of a scale (".VaveviDudir" files and the scales of a state
// chunk) and the loading of scale and tuning files.

#include "master/model/Scale.h"

#include "Libraries/PlugBase/JsonValueCount.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/FileNames.h"
#include "Platform/os/WholeFiles.h"
#include "master/model/ModelJSON.h"
#include "master/model/CreatorCatalog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace rareri {

namespace {

constexpr const char* kScaleFileExtension = "VaveviDudir";
constexpr const char* kAlertTitle = "Orvix Rareri";
// Added to the stored autoMappingTag when reading and subtracted when writing, so a file holds the
// tag minus this offset. For example, a stored 1 reads as 614. fromJSON and toJSON must use this
// same value.
constexpr int64_t kAutoMappingTagOffset = 613;
// Scale files are written formatted: one within the size limit holds fewer
// values than this. One of 8 million short values would take some 640 MB
// parsed; it is refused before it is parsed.
constexpr size_t kMaxScaleFileValues = formattedJSONValueLimit(kMaxScaleFileBytes);

// A stored creator number as the user would read it (the JSON may hold any number).
std::string formatCreatorNumber(double stored)
{
    // With %.15g any double fits in 32 characters, including a sign, an exponent, inf or nan.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", stored);
    return text;
}

bool isValidAutoMappingTag(int64_t tag) { return tag >= 614 && tag <= 625 && tag != 618 && tag != 622; }

// A file's whole content; false when it cannot be opened or read (the
// report gets the framework's file-access error) or is larger than a scale
// file can be (the report names the file).
bool readWholeFile(const std::string& path, std::vector<char>& bytes, ModelError* report)
{
    // Only the tooLarge result gets this file's own message. Every other failure gets the
    // framework's file-access text.
    const WholeFileRead read = readRegularFileWhole(path, kMaxScaleFileBytes, bytes);
    if (read == WholeFileRead::read) return true;
    if (report && read == WholeFileRead::tooLarge)
        *report = {kAlertTitle, "Couldn't load the scale " + path + ":\nthe file is larger than a scale file can be\n"};
    else if (report)
        *report = {kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), false)};
    return false;
}

}  // namespace

// Checks "scaleDef" with the current definition's checker, or the node itself when that key is
// absent (the flat form). The "scaleCache" is checked with a fresh default ScaleDefinition, and
// only when the definition passed. An empty result means both are readable. fromJSON calls this
// before it changes anything.
std::string Scale::tuningProblemIn(const cJSON* node) const
{
    const cJSON* def = cJSON_GetObjectItem(node, "scaleDef");
    std::string why = definition.problemIn(def ? def : node);
    if (const cJSON* cache = cJSON_GetObjectItem(node, "scaleCache"); why.empty() && cache)
        why = ScaleDefinition().problemIn(cache);
    return why;
}

// All checks run before any member is written, so a refused node leaves the scale unchanged. A
// null node counts as success and changes nothing. When a repair happens, repaired receives a
// note. A creator-index note overwrites a chord-cut note.
bool Scale::fromJSON(const cJSON* node, std::string* error, std::string* repaired)
{
    if (!node) return true;
    std::string why;
    if (!cJSON_IsObject(node))
        why = "it is not a scale";
    else if (const cJSON* list = cJSON_GetObjectItem(node, "macros"); list && !Macros::validateJSON(list, &why))
        why = "its macros cannot be read: " + why;
    else
        why = tuningProblemIn(node);
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    // From here on the scale is overwritten. No later step can refuse the node.
    tonicLinked = jsonFlag(cJSON_GetObjectItem(node, "tonicLinked"));

    const cJSON* def = cJSON_GetObjectItem(node, "scaleDef");
    definition.fromJSON(def ? def : node);

    // A cache gets its frequencies computed at once. Without one, any previous cache is dropped,
    // and savedDefinition below falls back to the definition.
    if (const cJSON* cache = cJSON_GetObjectItem(node, "scaleCache")) {
        auto fresh = std::make_unique<ScaleDefinition>();
        fresh->fromJSON(cache);
        fresh->computeFrequencies();
        scaleCache = std::move(fresh);
    } else {
        scaleCache.reset();
    }
    noteMarkInputs();

    // Unknown sort modes read as the step order.
    sort = jsonInt(cJSON_GetObjectItem(node, "sort")).value_or(1);
    // Only sort modes 0..3 exist. Any other stored value becomes 1.
    if (sort < 0 || sort > 3) sort = 1;
    sortUp = jsonFlag(cJSON_GetObjectItem(node, "sortUp"));

    if (const cJSON* marks = cJSON_GetObjectItem(node, "displayHarmonics"); cJSON_IsString(marks)) {
        // The last of the first 2048 characters is bit 0; characters other
        // than '1' count as clear.
        const char* text = marks->valuestring;
        // Character i sets bit n-1-i. For example, "0101" gives n = 4 and sets bits 2 and 0. This
        // mirrors the full-length string that toJSON writes.
        const size_t n = std::min<size_t>(std::strlen(text), kMaxStepsPerPeriod);
        displayHarmonics.reset();
        for (size_t i = 0; i < n; ++i) displayHarmonics.set(n - 1 - i, text[i] == '1');
    }

    if (sort == 0) {
        const cJSON* order = cJSON_GetObjectItem(node, "displayOrder");
        // Starts from a copy of the current order, so a short array overrides only its leading
        // entries. One bad entry rejects the whole array, and sort falls back to 1. Entries past
        // kDisplayOrderSize are ignored.
        std::vector<int> read = displayOrder;
        bool usable = cJSON_IsArray(order);
        int r = 0;
        for (const cJSON* e = usable ? order->child : nullptr; e && r < kDisplayOrderSize; e = e->next, ++r) {
            const std::optional<int> v = jsonInt(e);
            if (!v || *v < 0 || *v >= kDisplayOrderSize) {
                usable = false;
                break;
            }
            read[static_cast<size_t>(r)] = *v;
        }
        if (usable)
            displayOrder = std::move(read);
        else
            sort = 1;
    }

    // Every memory is cleared first, so banks or chords missing from the file read as empty.
    for (auto& bank : chordMem)
        for (auto& chord : bank) chord.clear();
    std::string chordsCut;
    if (const cJSON* banks = cJSON_GetObjectItem(node, "chordMem"); cJSON_IsArray(banks)) {
        int b = 0;
        for (const cJSON* bank = banks->child; bank && b < kChordBanks; bank = bank->next, ++b) {
            int c = 0;
            for (const cJSON* chord = bank->child; chord && c < kChordsPerBank; chord = chord->next, ++c) {
                std::vector<uint8_t>& notes = chordMem[static_cast<size_t>(b)][static_cast<size_t>(c)];
                // A note outside 0..127 is dropped: the grid and the host
                // take chord notes as MIDI data bytes. A chord keeps its
                // first kMaxChordNotes notes, as many as the grid can record.
                const cJSON* note = chord->child;
                // A non-number note reads as 0 and is kept. For example, [60, "x", 200] gives {60,
                // 0}.
                for (; note && notes.size() < kMaxChordNotes; note = note->next)
                    if (const int n = jsonInt(note).value_or(0); n >= 0 && n <= 127)
                        notes.push_back(static_cast<uint8_t>(n));
                // A non-null note after the loop means the count limit stopped it. Only the first
                // such cut is reported.
                if (note && chordsCut.empty())
                    chordsCut = "a chord memory holds more than " + std::to_string(kMaxChordNotes) +
                                " notes: it keeps its first " + std::to_string(kMaxChordNotes);
            }
        }
    }
    if (repaired && !chordsCut.empty()) *repaired = chordsCut;

    // Without a creator catalog the range is 0..0, so every stored index becomes 0.
    const int creatorCount = creators ? creators->creatorCount() : 0;
    const cJSON* creator = cJSON_GetObjectItem(node, "scaleCreator");
    creatorIndex = jsonIntInRange(creator, 0, std::max(0, creatorCount - 1)).value_or(0);
    // The note appears whenever the integer part of the stored number differs from the index kept.
    // It replaces any chord-cut note.
    if (repaired && cJSON_IsNumber(creator) && std::trunc(creator->valuedouble) != creatorIndex)
        *repaired = "its scale creator " + formatCreatorNumber(creator->valuedouble) + " does not exist: it has creator " +
                    std::to_string(creatorIndex) + " now";
    // readCreatorParams writes only the cells the file names. The reset before it gives every
    // other cell its default.
    resetCreatorValues();
    readCreatorParams(cJSON_GetObjectItem(node, "scaleCreatorParams"));

    // An absent tag keeps the current value, which must still pass the check on the next line.
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "autoMappingTag"))) autoMappingTag = *v + kAutoMappingTagOffset;
    if (!isValidAutoMappingTag(autoMappingTag)) autoMappingTag = kNoAutoMapping;
    // The keyboard menu offers 1..10 octaves (0: map size from the step count).
    if (auto v = jsonIntInRange(cJSON_GetObjectItem(node, "autoMappingNumOctaves"), 0, 10)) autoMappingNumOctaves = *v;

    creatorMode.clear();
    if (const cJSON* mode = cJSON_GetObjectItem(node, "scaleCreatorMode"); cJSON_IsArray(mode)) {
        for (const cJSON* e = mode->child; e; e = e->next) creatorMode.push_back(jsonInt(e).value_or(0));
    }
    // These defaults, 1 and 8, are the values toJSON leaves out.
    overlapX = jsonIntInRange(cJSON_GetObjectItem(node, "overlapX"), 1, 8).value_or(1);
    overlapY = jsonIntInRange(cJSON_GetObjectItem(node, "overlapY"), 1, 8).value_or(8);

    generators.clear();
    if (const cJSON* list = cJSON_GetObjectItem(node, "generators"); cJSON_IsArray(list)) {
        for (const cJSON* e = list->child; e; e = e->next) generators.emplace_back(e);
    }

    if (const cJSON* list = cJSON_GetObjectItem(node, "macros")) macros.fromJSON(list, false, -1, -1);

    // The order matters. Frequencies come before the sorted ratios and the sort. The baseline
    // copied into savedDefinition is the cache when there is one. Both modified flags are cleared
    // because the loaded state is that baseline.
    definition.computeFrequencies();
    updateSortedRatios();
    sortFrequencies();
    setSort(sort, sortUp);
    savedDefinition = scaleCache ? *scaleCache : definition;
    stepsModified = mappingModified = false;
    noteMarkInputs();
    updateMappedKeys();
    return true;
}

// Reads an object of group names, each holding parameter indices as keys, each holding number
// fields. Unknown groups, indices outside the row, and non-number fields are skipped. A key that
// atoi cannot read counts as index 0.
void Scale::readCreatorParams(const cJSON* params)
{
    if (!params || !creators) return;
    for (const cJSON* group = params->child; group; group = group->next) {
        if (!group->string) continue;
        const int g = creators->groupIndex(group->string);
        if (g < 0 || g >= static_cast<int>(creatorValues.size())) continue;
        std::vector<CreatorValue>& row = creatorValues[static_cast<size_t>(g)];
        for (const cJSON* param = group->child; param; param = param->next) {
            if (!param->string) continue;
            const int p = std::atoi(param->string);
            if (p < 0 || p >= static_cast<int>(row.size())) continue;
            CreatorValue& cell = row[static_cast<size_t>(p)];
            // The ratio is set when "tuningDen" is read, using the last "tuningNum" seen before
            // it, or 1 if there was none. For example, {"tuningDen": 2} gives 1/2. toJSON writes
            // the numerator first.
            double numerator = 1.0;
            for (const cJSON* item = param->child; item; item = item->next) {
                if (!item->string || !cJSON_IsNumber(item)) continue;
                const double v = item->valuedouble;
                if (std::strcmp(item->string, "discrete") == 0) {
                    cell.intValue = *jsonInt(item);
                } else if (std::strcmp(item->string, "continuous") == 0) {
                    // Keep the conversion to float defined for any stored number.
                    cell.floatValue =
                        std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
                } else if (std::strcmp(item->string, "tuningNum") == 0) {
                    numerator = v;
                } else if (std::strcmp(item->string, "tuningDen") == 0) {
                    cell.ratio = {numerator, v};
                }
            }
        }
    }
}

// Writes only non-default values, as index-string keys that readCreatorParams reads back with
// atoi. Without a catalog the result is an empty object.
cJSON* Scale::creatorParamsToJSON() const
{
    cJSON* params = cJSON_CreateObject();
    if (!creators) return params;
    for (size_t g = 0; g < creatorValues.size(); ++g) {
        const std::vector<CreatorValue>& row = creatorValues[g];
        if (row.empty()) continue;
        cJSON* group = cJSON_CreateObject();
        for (size_t j = 0; j < row.size(); ++j) {
            const int gi = static_cast<int>(g), ji = static_cast<int>(j);
            const CreatorParamSpec* spec = creators->spec(gi, ji);
            if (!spec || creators->isDefaultValue(gi, ji, row[j])) continue;
            cJSON* cell = nullptr;
            switch (spec->valueType) {
                case kCreatorValueInt:
                    cell = cJSON_CreateObject();
                    cJSON_AddNumberToObject(cell, "discrete", row[j].intValue);
                    break;
                case kCreatorValueFloat:
                    cell = cJSON_CreateObject();
                    cJSON_AddNumberToObject(cell, "continuous", row[j].floatValue);
                    break;
                case kCreatorValueRatio:
                    cell = cJSON_CreateObject();
                    cJSON_AddNumberToObject(cell, "tuningNum", row[j].ratio.num);
                    cJSON_AddNumberToObject(cell, "tuningDen", row[j].ratio.den);
                    break;
                // Value types other than these three write nothing for the cell.
                default: break;
            }
            if (cell) cJSON_AddItemToObject(group, std::to_string(j).c_str(), cell);
        }
        // A group with no non-default cell is deleted rather than written as an empty object.
        if (group->child)
            cJSON_AddItemToObject(params, creators->groupName(static_cast<int>(g)).c_str(), group);
        else
            cJSON_Delete(group);
    }
    return params;
}

// Always writes the "scaleDef" form, never the flat form. tonicLinked, sort, sortUp and the
// overlaps are written only when they differ from the defaults that fromJSON assumes.
cJSON* Scale::toJSON() const
{
    cJSON* node = cJSON_CreateObject();
    cJSON_AddItemToObject(node, "scaleDef", definition.toJSON());
    if (scaleCache) cJSON_AddItemToObject(node, "scaleCache", scaleCache->toJSON());
    if (tonicLinked) cJSON_AddTrueToObject(node, "tonicLinked");
    if (sort != 1) cJSON_AddNumberToObject(node, "sort", sort);
    if (sortUp) cJSON_AddTrueToObject(node, "sortUp");
    // The display order matters only in mode 0, which is also the only mode in which fromJSON
    // reads it.
    if (sort == 0) {
        cJSON* order = cJSON_AddArrayToObject(node, "displayOrder");
        for (int entry : displayOrder) cJSON_AddItemToArray(order, cJSON_CreateNumber(entry));
    }
    cJSON_AddItemToObject(node, "macros", macros.toJSON());
    // Always kMaxStepsPerPeriod characters long, with bit 0 as the last character, matching how
    // fromJSON reads them back.
    std::string marks(kMaxStepsPerPeriod, '0');
    for (size_t bit = 0; bit < displayHarmonics.size(); ++bit)
        if (displayHarmonics.test(bit)) marks[marks.size() - 1 - bit] = '1';
    cJSON_AddStringToObject(node, "displayHarmonics", marks.c_str());
    // Every bank and chord is written, empty ones included, so each chord keeps its position when
    // read back.
    cJSON* banks = cJSON_AddArrayToObject(node, "chordMem");
    for (const auto& bank : chordMem) {
        cJSON* bankArray = cJSON_CreateArray();
        for (const auto& chord : bank) {
            cJSON* chordArray = cJSON_CreateArray();
            for (uint8_t note : chord) cJSON_AddItemToArray(chordArray, cJSON_CreateNumber(note));
            cJSON_AddItemToArray(bankArray, chordArray);
        }
        cJSON_AddItemToArray(banks, bankArray);
    }
    cJSON_AddNumberToObject(node, "scaleCreator", creatorIndex);
    cJSON_AddItemToObject(node, "scaleCreatorParams", creatorParamsToJSON());
    cJSON_AddNumberToObject(node, "autoMappingTag", static_cast<double>(autoMappingTag - kAutoMappingTagOffset));
    cJSON_AddNumberToObject(node, "autoMappingNumOctaves", autoMappingNumOctaves);
    if (!creatorMode.empty()) {
        cJSON* mode = cJSON_AddArrayToObject(node, "scaleCreatorMode");
        for (int v : creatorMode) cJSON_AddItemToArray(mode, cJSON_CreateNumber(v));
    }
    if (!generators.empty()) {
        cJSON* list = cJSON_AddArrayToObject(node, "generators");
        for (const GeneratorInfo& g : generators) cJSON_AddItemToArray(list, g.toJSON());
    }
    if (overlapX != 1) cJSON_AddNumberToObject(node, "overlapX", overlapX);
    if (overlapY != 8) cJSON_AddNumberToObject(node, "overlapY", overlapY);
    // fromJSON does not read this value.
    cJSON_AddNumberToObject(node, "versionNumber", kScaleVersion);
    return node;
}

// Three routes are taken. The name "defaultCreator" only sets fileName. Our own extension is
// parsed as JSON. Any other path goes to the definition's import.
bool Scale::load(const std::string& path, ModelError* report)
{
    if (path == "defaultCreator") {
        fileName = path;
        return true;
    }
    // Our own files are read in any letter case of their extension, as the
    // file dialogs, drops and folder loads let them through.
    if (hasFileExtension(path.c_str(), kScaleFileExtension)) {
        std::vector<char> text;
        if (!readWholeFile(path, text, report)) return false;
        // The values are counted before parsing, and the parse is skipped when there are too many.
        const size_t values = countJSONValues(text.data(), text.size());
        cJSON* root = values > kMaxScaleFileValues ? nullptr : cJSON_ParseWithLength(text.data(), text.size());
        // This reason is prepared before parsing. If fromJSON refuses the tree, it overwrites this
        // reason with its own.
        std::string why = values > kMaxScaleFileValues
                              ? "it holds " + std::to_string(values) + " values, more than the " +
                                    std::to_string(kMaxScaleFileValues) + " a scale file can hold"
                              : "it is not JSON text";
        const bool read = root && fromJSON(root, &why);
        // cJSON_Delete does nothing on a null root, so this line also covers a refused or failed
        // parse.
        cJSON_Delete(root);
        if (!read) {
            if (report) *report = {kAlertTitle, "Couldn't load the scale " + path + ":\n" + why + "\n"};
            return false;
        }
        fileName = path;
        return true;
    }

    // The import changes the definition only on success; a path it does not
    // take at all is refused here, with a message as every other refusal.
    ModelError refused;
    if (!definition.importFile(path, ScaleDefinition::kAnyChannel, &refused)) {
        // An import that fails without a message gets this generic one.
        if (refused.message.empty())
            refused = {kAlertTitle, "Couldn't load the scale " + path +
                                        ":\nit is no scale file (.VaveviDudir), Scala scale (.scl) or AnaMark tuning (.tun)\n"};
        if (report) *report = std::move(refused);
        return false;
    }
    // After a successful import, the macros, the auto-mapping, the mapping-update suspension and
    // the tonic link are all reset. The owner is given the scale's statistics before sorting and
    // the change after it. The sort then goes back to step order, ascending.
    macros.clear(true);
    autoMappingTag = kNoAutoMapping;
    autoMappingNumOctaves = 0;
    suspendMappingUpdates = false;
    tonicLinked = false;
    fileName = path;
    if (owner) owner->updateScaleStats(this);
    updateSortedRatios();
    sortFrequencies();
    if (owner) owner->scaleChanged(this);
    setSort(1, false);
    restoreReference();
    updateMappedKeys();
    return true;
}

}  // namespace rareri
