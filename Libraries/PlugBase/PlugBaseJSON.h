#pragma once
// PlugBase with its state as JSON: the VST 2 chunk calls exchange the JSON
// text of the programs and A/B slots (parameters stored by their registered
// enum names, only values that differ from the defaults) or, by default, that
// text compressed behind "ZIP ". Products extend the tree through the hooks.
//
// Bank tree: {"presets": [{"parameters": "default" | {name: value, ...},
// ...product keys, "name": "..."}, ...], "ab": [{"parameters": ...}, ...]}.

#include <cJSON.h>

#include <vector>

#include "Libraries/PlugBase/PlugBase.h"

class PlugBaseJSON : public PlugBase {
public:
    PlugBaseJSON(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams, int32_t uniqueId,
                 PlugParameter* table, int64_t numABSlots);
    ~PlugBaseJSON() override;

    void resume() override;
    void setParameter(int32_t index, float normalised) override;
    // Builds the state anew; *data stays valid until the next getChunk or
    // destruction. 0 when no state could be made.
    int32_t getChunk(void** data, bool isPreset) override;
    // Applies a chunk (plain or "ZIP "). Answers byteSize when it was applied
    // and 0 when it was refused (null, empty, not a state tree, a damaged or
    // oversized compressed stream, a text of more than kMaxStateValues
    // values, which an alert names): then nothing changes.
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;

    // Preset tree of the current program, or the bank tree; null when none can be made.
    virtual cJSON* createStateJSON(bool isPreset);
    // Parses length bytes of text (an object whose "presets" and "ab", when
    // present, are arrays of objects, and that isOwnStateTree accepts), calls
    // beforeReadState and applyStateJSON, and answers the tree for the caller
    // to free; null when the text is no such state (then nothing was applied).
    virtual cJSON* parseStateJSON(const char* text, size_t length, bool isPreset);
    // False for the state of another product, which is refused whole; the
    // base takes any state tree.
    virtual bool isOwnStateTree(const cJSON* /*tree*/) { return true; }
    virtual void applyStateJSON(cJSON* tree, bool isPreset);
    virtual void writeProgramJSON(cJSON* object, int32_t program);
    virtual void writeABSlotJSON(cJSON* object, int64_t slot);
    virtual void readProgramJSON(cJSON* object, int32_t program);
    virtual void readABSlotJSON(cJSON* object, int64_t slot);
    virtual void writeProgramExtras(cJSON* /*object*/, int32_t /*program*/) {}
    virtual void writeABSlotExtras(cJSON* /*object*/, int64_t /*slot*/) {}
    virtual void readProgramExtras(cJSON* /*object*/, int32_t /*program*/) {}
    virtual void readABSlotExtras(cJSON* /*object*/, int64_t /*slot*/) {}
    virtual void beforeReadState(cJSON* /*tree*/) {}
    // Converts a stored value of an older version; the base takes it as it is.
    virtual float migrateParameterValue(int32_t index, double stored);
    // {"plug": this instance's address, "brandname", "plugname", "progname"}.
    virtual cJSON* createHeaderJSON();
    // True when any header key matches this instance or product.
    virtual bool checkHeaderJSON(cJSON* tree);
    // zlib level of chunks; 0 or less stores plain text.
    virtual void setCompressionLevel(int level);

    // Raised by setParameter, resume and the editor: the last chunk is stale.
    AtomicFlag stateChangedFlag;

protected:
    // "parameters" of one set of values against the defaults.
    void writeParameters(cJSON* object, const std::vector<float>& values);
    void readParameters(cJSON* object, std::vector<float>& values);

    std::vector<char> chunkText;
    int compressionLevel = 9;
    PlugProgram defaultValues;

private:
    // Tells the user why a state of this many values was refused.
    void refuseStateValues(size_t values);
};
