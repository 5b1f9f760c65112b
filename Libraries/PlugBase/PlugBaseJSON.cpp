/*
 * Turns the effect's programs and A/B slots into a JSON tree and back for the host's chunk calls.
 * getChunk builds the tree with createStateJSON, prints it and stores it, compressed or as
 * NUL-terminated text, in chunkText, which the host's pointer refers to. setChunk unpacks, counts
 * values, parses and checks the tree, then applies it through applyStateJSON. Parameters are
 * written by registered name and only where they differ from defaultValues, and reading resets
 * every value to its default first, so omitted values round-trip. The product hooks run after the
 * base keys of each program or slot.
 */
#include "Libraries/PlugBase/PlugBaseJSON.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Libraries/PlugBase/HostTurn.h"
#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/JsonValueCount.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/PlugBaseRelaxed.h"
#include "Platform/os/Alerts.h"

namespace {

// Values closer than this to their default are not written.
constexpr double kDefaultTolerance = 1e-9;

// The registered name of a parameter: the name of the first entry with its id.
const char* registeredName(int32_t index) { return parameterNameFromIndex(parameterIndexFromId(index)); }

// A state is an object whose "presets" and "ab", when present, are arrays
// of objects; anything else is refused before any of it is applied.
bool isArrayOfObjects(const cJSON* item)
{
    // An absent key counts as valid: only a present key of the wrong shape refuses the state.
    if (item == nullptr) return true;
    if (!cJSON_IsArray(item)) return false;
    for (const cJSON* element = item->child; element != nullptr; element = element->next)
        if (!cJSON_IsObject(element)) return false;
    return true;
}

bool isStateTree(const cJSON* tree)
{
    return cJSON_IsObject(tree) && isArrayOfObjects(cJSON_GetObjectItem(tree, "presets")) &&
           isArrayOfObjects(cJSON_GetObjectItem(tree, "ab"));
}

const char* stringItem(const cJSON* object, const char* key)
{
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

}  // namespace

// defaultValues is built from the parameter table, with a negative count taken as zero. Both the
// writer's comparison and the reader's reset use these defaults.
PlugBaseJSON::PlugBaseJSON(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams, int32_t uniqueId,
                           PlugParameter* table, int64_t numABSlots)
    : PlugBase(audioMaster, numPrograms, numParams, uniqueId, table, numABSlots),
      defaultValues(table, numParams > 0 ? numParams : 0)
{
    programsAreChunks(true);
}

PlugBaseJSON::~PlugBaseJSON() = default;

// The last chunk's text stays: a host may still hold it until its next getChunk.
void PlugBaseJSON::resume()
{
    // Any parameter change or resume marks the last chunk as stale; only a successful getChunk
    // clears the flag.
    stateChangedFlag.set();
    PlugBase::resume();
}

void PlugBaseJSON::setParameter(int32_t index, float normalised)
{
    stateChangedFlag.set();
    PlugBase::setParameter(index, normalised);
}

// ---- Writing -------------------------------------------------------------------

int32_t PlugBaseJSON::getChunk(void** data, bool isPreset)
{
    *data = nullptr;
    cJSON* tree = createStateJSON(isPreset);
    if (tree == nullptr) return 0;
    const std::string text = printJSON(tree, true);
    cJSON_Delete(tree);
    // The size, plus the NUL added below, must fit the int32_t result. A failed print leaves
    // stateChangedFlag raised.
    if (text.empty() || text.size() >= static_cast<size_t>(INT32_MAX)) return 0;
    stateChangedFlag.clear();

    // If compression is off or fails, the plain text is stored with its NUL, so "{}" gives 3
    // bytes. chunkText is overwritten, so a pointer from an earlier call is no longer valid.
    if (compressionLevel <= 0 || !compressChunk(text, compressionLevel, chunkText)) {
        chunkText.assign(text.c_str(), text.c_str() + text.size() + 1);  // with the NUL
    }
    *data = chunkText.data();
    return static_cast<int32_t>(chunkText.size());
}

cJSON* PlugBaseJSON::createStateJSON(bool isPreset)
{
    cJSON* tree = cJSON_CreateObject();
    if (tree == nullptr) return nullptr;
    const auto addProgram = [this](cJSON* object, int32_t program) {
        writeProgramJSON(object, program);
        writeProgramExtras(object, program);
        char name[PlugProgram::kNameSize] = {};
        getProgramNameIndexed(0, program, name);
        cJSON_AddStringToObject(object, "name", name);
    };

    // If curProgram is out of range, a preset chunk is an empty object.
    const int32_t current = relaxedLoad(curProgram);
    if (isPreset) {
        if (current >= 0 && current < numPrograms) addProgram(tree, current);
        return tree;
    }
    cJSON* presets = cJSON_AddArrayToObject(tree, "presets");
    cJSON* slots = cJSON_AddArrayToObject(tree, "ab");
    if (presets == nullptr || slots == nullptr) {
        cJSON_Delete(tree);
        return nullptr;
    }
    for (int32_t i = 0; i < numPrograms; ++i) {
        cJSON* preset = cJSON_CreateObject();
        if (preset == nullptr) break;
        addProgram(preset, i);
        cJSON_AddItemToArray(presets, preset);
    }
    for (int64_t i = 0; i < numABSlots; ++i) {
        cJSON* slot = cJSON_CreateObject();
        if (slot == nullptr) break;
        writeABSlotJSON(slot, i);
        writeABSlotExtras(slot, i);
        cJSON_AddItemToArray(slots, slot);
    }
    return tree;
}

void PlugBaseJSON::writeProgramJSON(cJSON* object, int32_t program)
{
    if (program >= 0 && program < numPrograms) writeParameters(object, programs[static_cast<size_t>(program)].values);
}

void PlugBaseJSON::writeABSlotJSON(cJSON* object, int64_t slot)
{
    if (slot >= 0 && slot < numABSlots) writeParameters(object, abSlots[static_cast<size_t>(slot)].values);
}

void PlugBaseJSON::writeParameters(cJSON* object, const std::vector<float>& values)
{
    // Values are first loaded into a local copy, so the bitwise check against the defaults and the
    // per-value loop below see the same snapshot.
    std::vector<float> current(values.size());
    for (size_t i = 0; i < values.size(); ++i) current[i] = relaxedLoad(const_cast<float&>(values[i]));
    const std::vector<float>& defaults = defaultValues.values;
    if (current.size() == defaults.size() &&
        std::memcmp(current.data(), defaults.data(), current.size() * sizeof(float)) == 0) {
        cJSON_AddStringToObject(object, "parameters", "default");
        return;
    }
    cJSON* parameterObject = cJSON_AddObjectToObject(object, "parameters");
    if (parameterObject == nullptr) return;
    // If some values differ only in bits but stay within kDefaultTolerance (0.0 against -0.0),
    // "parameters" ends up an empty object, which reads back as all defaults.
    for (size_t i = 0; i < current.size() && i < defaults.size(); ++i) {
        if (std::fabs(static_cast<double>(current[i]) - defaults[i]) < kDefaultTolerance) continue;
        // A parameter without a registered name is not written and so reads back as its default.
        if (const char* name = registeredName(static_cast<int32_t>(i)))
            cJSON_AddNumberToObject(parameterObject, name, current[i]);
    }
}

// ---- Reading -------------------------------------------------------------------

int32_t PlugBaseJSON::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    if (data == nullptr || byteSize <= 0) return 0;
    std::string text;
    const ChunkTextResult read = decompressChunk(data, static_cast<size_t>(byteSize), text);
    if (read != ChunkTextResult::kPlain && read != ChunkTextResult::kInflated) return 0;
    // Values are counted on the raw text before cJSON builds a tree, so an oversized state is
    // refused without parsing it.
    if (const size_t values = countJSONValues(text.data(), text.size()); values > kMaxStateValues) {
        refuseStateValues(values);
        return 0;
    }
    cJSON* tree = nullptr;
    {
        // The scope covers only parsing and applying. parametersChanged and freeing the tree
        // happen after it ends.
        const StateChunkScope applying;
        tree = parseStateJSON(text.c_str(), text.size(), isPreset);
    }
    if (tree == nullptr) return 0;
    // Runs only after a tree passed every check and was applied.
    parametersChanged(true);
    cJSON_Delete(tree);
    return byteSize;
}

// A state too large to parse changes nothing; the user is told why.
void PlugBaseJSON::refuseStateValues(size_t values)
{
    char product[256] = {};
    getEffectName(product);
    const std::string message = "The state holds " + std::to_string(values) + " values, more than the " +
                                std::to_string(kMaxStateValues) +
                                " a state can hold: it was not loaded, and the current state is kept.";
    Alerts::post(product, message.c_str());
}

cJSON* PlugBaseJSON::parseStateJSON(const char* text, size_t length, bool isPreset)
{
    // Parses exactly length bytes, so a trailing NUL in the text is not needed.
    cJSON* tree = cJSON_ParseWithLength(text, length);
    if (tree == nullptr) return nullptr;
    // Both checks come before beforeReadState, so a refused tree reaches no hook and changes
    // nothing.
    if (!isStateTree(tree) || !isOwnStateTree(tree)) {
        cJSON_Delete(tree);
        return nullptr;
    }
    beforeReadState(tree);
    applyStateJSON(tree, isPreset);
    return tree;
}

void PlugBaseJSON::applyStateJSON(cJSON* tree, bool isPreset)
{
    if (tree == nullptr) return;
    const int32_t current = relaxedLoad(curProgram);
    cJSON* presets = cJSON_GetObjectItem(tree, "presets");

    if (isPreset) {
        if (const char* name = stringItem(tree, "name")) setProgramNameIndexed(name, current);
        // A preset load accepts a bank tree too: it then reads the first entry of "presets", and
        // the name still comes from the top level.
        cJSON* preset = presets != nullptr ? cJSON_GetArrayItem(presets, 0) : tree;
        readProgramJSON(preset, current);
        readProgramExtras(preset, current);
        setProgram(current);
        return;
    }

    // loading stays set until the A/B slots are read.
    loading.store(true);
    if (presets != nullptr) {
        // A bank with 3 presets loaded into 8 programs fills programs 0 to 2 and leaves the others
        // unchanged. A bank with more presets than programs has its extra presets ignored.
        const int count = std::min(numPrograms, cJSON_GetArraySize(presets));
        for (int32_t i = 0; i < count; ++i) {
            cJSON* preset = cJSON_GetArrayItem(presets, i);
            if (const char* name = stringItem(preset, "name")) setProgramNameIndexed(name, i);
            readProgramJSON(preset, i);
            readProgramExtras(preset, i);
        }
    } else {
        // A single-preset tree given as a bank goes into the current program.
        if (const char* name = stringItem(tree, "name")) setProgramNameIndexed(name, current);
        readProgramJSON(tree, current);
        readProgramExtras(tree, current);
    }
    // loading is set, so the A/B switch parameter is applied as well.
    setProgram(current);

    if (cJSON* slots = cJSON_GetObjectItem(tree, "AB")) {
        const int64_t count = std::min<int64_t>(numABSlots, cJSON_GetArraySize(slots));
        for (int64_t i = 0; i < count; ++i) {
            cJSON* slot = cJSON_GetArrayItem(slots, static_cast<int>(i));
            readABSlotJSON(slot, i);
            readABSlotExtras(slot, i);
        }
    } else if (presets != nullptr) {
        for (int64_t i = 0; i < numABSlots; ++i) storeABSlot(i);
    }
    loading.store(false);
}

void PlugBaseJSON::readProgramJSON(cJSON* object, int32_t program)
{
    if (object == nullptr || program < 0 || program >= numPrograms) return;
    readParameters(object, programs[static_cast<size_t>(program)].values);
}

void PlugBaseJSON::readABSlotJSON(cJSON* object, int64_t slot)
{
    if (object == nullptr || slot < 0 || slot >= numABSlots) return;
    readParameters(object, abSlots[static_cast<size_t>(slot)].values);
}

// Everything the object does not name returns to its default.
void PlugBaseJSON::readParameters(cJSON* object, std::vector<float>& values)
{
    // Everything is reset first, so "default", a non-object value or a missing name each leave the
    // default in place.
    for (size_t i = 0; i < values.size() && i < defaultValues.values.size(); ++i)
        relaxedStore(values[i], defaultValues.values[i]);
    const cJSON* parameterObject = cJSON_GetObjectItem(object, "parameters");
    if (parameterObject == nullptr || !cJSON_IsObject(parameterObject)) return;
    for (const cJSON* member = parameterObject->child; member != nullptr; member = member->next) {
        // Names that match no parameter give an id outside the range and are skipped.
        const int32_t id = parameterIdFromName(member->string);
        if (id < 0 || id >= numParams || static_cast<size_t>(id) >= values.size()) continue;
        // A non-numeric member passes 0.0 to migrateParameterValue.
        const double stored = cJSON_IsNumber(member) ? member->valuedouble : 0.0;
        relaxedStore(values[static_cast<size_t>(id)], migrateParameterValue(id, stored));
    }
}

float PlugBaseJSON::migrateParameterValue(int32_t /*index*/, double stored) { return static_cast<float>(stored); }

// ---- Header of dragged data ------------------------------------------------------

cJSON* PlugBaseJSON::createHeaderJSON()
{
    cJSON* header = cJSON_CreateObject();
    if (header == nullptr) return nullptr;
    char text[256];
    // The first key identifies this instance by its address in memory.
    std::snprintf(text, sizeof(text), "%p", static_cast<void*>(this));
    cJSON_AddStringToObject(header, "plug", text);
    // The buffer is cleared before each getter, so a getter that writes nothing leaves an empty
    // text and not the previous one.
    text[0] = 0;
    getVendorString(text);
    cJSON_AddStringToObject(header, "brandname", text);
    text[0] = 0;
    getEffectName(text);
    cJSON_AddStringToObject(header, "plugname", text);
    text[0] = 0;
    getProgramName(text);
    cJSON_AddStringToObject(header, "progname", text);
    return header;
}

bool PlugBaseJSON::checkHeaderJSON(cJSON* tree)
{
    if (tree == nullptr) return false;
    // Zero-filled, so an own text that a getter leaves untouched stays empty and matches nothing.
    char own[4][256] = {};
    std::snprintf(own[0], sizeof(own[0]), "%p", static_cast<void*>(this));
    getVendorString(own[1]);
    getEffectName(own[2]);
    getProgramName(own[3]);
    static constexpr const char* kKeys[4] = {"plug", "brandname", "plugname", "progname"};
    // One matching key is enough: a header from another instance of the same product matches on
    // "plugname".
    for (int i = 0; i < 4; ++i) {
        const char* theirs = stringItem(tree, kKeys[i]);
        // An empty text of ours identifies nothing.
        if (theirs != nullptr && own[i][0] != 0 && std::strcmp(theirs, own[i]) == 0) return true;
    }
    return false;
}

// Takes effect on the next getChunk; chunks already stored keep their form.
void PlugBaseJSON::setCompressionLevel(int level) { compressionLevel = level; }
