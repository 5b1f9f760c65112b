// The JSON state chunk: what it writes, what it reads, and what it refuses.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "PlugBaseTestEffect.h"
#include "tests/support/CommaLocale.h"

namespace {

// Parses the text and prints it unformatted, so comparisons do not depend on spacing; text that
// does not parse gives a marker that fails any comparison.
std::string compact(const std::string& text)
{
    cJSON* tree = cJSON_Parse(text.c_str());
    if (tree == nullptr) return "(not JSON)";
    std::string result = printJSON(tree, false);
    cJSON_Delete(tree);
    return result;
}

int32_t setText(TestEffect& effect, const std::string& text, bool isPreset = false)
{
    // The size counts the terminating zero as well.
    return effect.setChunk(const_cast<char*>(text.c_str()), static_cast<int32_t>(text.size() + 1), isPreset);
}

std::vector<char> chunkBytes(TestEffect& effect)
{
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, false);
    const auto* bytes = static_cast<const char*>(data);
    // A size of zero or less gives an empty vector.
    return size > 0 ? std::vector<char>(bytes, bytes + size) : std::vector<char>();
}

TEST(PlugBaseJSON, FreshEffectWritesDefaults)
{
    TestEffect effect(1, 0);
    // One program and no A/B slots: an unchanged program writes "default" instead of a value list,
    // and the preset form is that program object alone.
    EXPECT_EQ(compact(effect.stateText()), R"({"presets":[{"parameters":"default","name":"None"}],"ab":[]})");
    EXPECT_EQ(compact(effect.stateText(true)), R"({"parameters":"default","name":"None"})");
}

TEST(PlugBaseJSON, WritesOnlyChangedValuesByName)
{
    TestEffect effect(1, 1);
    effect.setParameter(kGain, 0.75f);
    // Only the changed kGain is written, by its enum name with ten decimals; the single A/B slot
    // carries the same value.
    EXPECT_EQ(compact(effect.stateText()), R"({"presets":[{"parameters":{"kGain":0.7500000000},"name":"None"}],)"
                                           R"("ab":[{"parameters":{"kGain":0.7500000000}}]})");

    TestEffect tiny(1, 0);
    tiny.setParameter(kScale, 1e-10f);  // default 0: closer than 1e-9
    EXPECT_EQ(compact(tiny.stateText()), R"({"presets":[{"parameters":{},"name":"None"}],"ab":[]})");
}

TEST(PlugBaseJSON, CompressedChunkRoundTrips)
{
    TestEffect source(2, 2);
    source.setParameter(kGain, 0.75f);
    source.setParameter(kCutoff, 0.125f);
    source.setProgramName(const_cast<char*>("First"));
    // These two values, the program name and the second program must all survive compression and
    // loading.
    const std::vector<char> chunk = chunkBytes(source);
    ASSERT_GE(chunk.size(), 4u);
    EXPECT_EQ(std::string(chunk.data(), 4), "ZIP ");

    std::string inflated;
    ASSERT_EQ(decompressChunk(chunk.data(), chunk.size(), inflated), ChunkTextResult::kInflated);
    EXPECT_GT(inflated.size(), chunk.size());  // the text must be read to its own length
    EXPECT_EQ(inflated, source.stateText());

    TestEffect target(2, 2);
    EXPECT_EQ(target.setChunk(const_cast<char*>(chunk.data()), static_cast<int32_t>(chunk.size()), false),
              static_cast<int32_t>(chunk.size()));
    EXPECT_FLOAT_EQ(target.getParameter(kGain), 0.75f);
    // kCutoff is linear over 0..2000, so 0.125 normalised is 0.125 × 2000 = 250 Hz.
    EXPECT_FLOAT_EQ(target.getPlain(kCutoff), 250.0f);
    EXPECT_STREQ(target.program(0).name, "First");
    EXPECT_EQ(target.stateText(), source.stateText());
}

// A host with a decimal-comma locale stores a state that is JSON and loads back whole.
TEST(PlugBaseJSON, ACommaLocaleStateLoadsBackWhole)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    TestEffect source(1, 0);
    source.setParameter(kGain, 0.75f);
    source.setParameter(kCutoff, 0.125f);
    // Both numbers are written with a point although the locale uses a comma, so the text stays
    // JSON.
    EXPECT_EQ(compact(source.stateText()), R"({"presets":[{"parameters":{"kGain":0.7500000000,"kCutoff":0.1250000000},)"
                                           R"("name":"None"}],"ab":[]})");
    const std::vector<char> chunk = chunkBytes(source);
    TestEffect target(1, 0);
    ASSERT_EQ(target.setChunk(const_cast<char*>(chunk.data()), static_cast<int32_t>(chunk.size()), false),
              static_cast<int32_t>(chunk.size()));
    EXPECT_FLOAT_EQ(target.getParameter(kGain), 0.75f);
    EXPECT_FLOAT_EQ(target.getParameter(kCutoff), 0.125f);
}

TEST(PlugBaseJSON, PresetNamesParametersAndResetsTheRest)
{
    TestEffect effect(1, 0);
    effect.setParameter(kGain, 0.9f);
    // A preset sets the parameters it names, and kGain, which it does not name, goes back to its
    // default.
    EXPECT_GT(setText(effect, R"({"parameters":{"kScale":0.5}})", true), 0);
    EXPECT_FLOAT_EQ(effect.getParameter(kScale), 0.5f);
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), effect.getDefaultNormalised(kGain));

    // kNumPrograms is registered with id 1; kGUIMode (500) names no parameter.
    EXPECT_GT(setText(effect, R"({"parameters":{"kNumPrograms":1,"kGUIMode":0.7}})", true), 0);
    // kNumPrograms resolves to id 1, which is kSendDump's position, so kSendDump becomes 1;
    // kScale, not named this time, returns to 0.
    EXPECT_FLOAT_EQ(effect.getParameter(kSendDump), 1.0f);
    EXPECT_FLOAT_EQ(effect.getParameter(kScale), 0.0f);
}

TEST(PlugBaseJSON, KeysAreReadWithoutRegardToCase)
{
    TestEffect effect(1, 2);
    // "Presets", "PARAMETERS" and "NAME" all match, so program 0 takes the values and the name
    // "Loud".
    EXPECT_GT(setText(effect, R"({"Presets":[{"PARAMETERS":{"kScale":0.25},"NAME":"Loud"}]})"), 0);
    EXPECT_FLOAT_EQ(effect.getParameter(kScale), 0.25f);
    EXPECT_STREQ(effect.program(0).name, "Loud");
    // Without "ab" the A/B slots take the loaded values.
    EXPECT_FLOAT_EQ(effect.abSlot(1).values[kScale], 0.25f);
}

TEST(PlugBaseJSON, BankReadsProgramsAndSlots)
{
    TestEffect effect(2, 2);
    EXPECT_GT(setText(effect, R"({"presets":[{"parameters":"default","name":"A"},
                                           {"parameters":{"kMix":0.1},"name":"B"},
                                           {"parameters":{"kMix":0.2},"name":"C"}],
                                "ab":[{"parameters":{"kGain":0.2}}]})"),
              0);
    EXPECT_STREQ(effect.program(1).name, "B");
    // Program 1 reads the second bank entry; this test checks nothing about the third entry,
    // beyond the two programs.
    EXPECT_FLOAT_EQ(effect.program(1).values[kMix], 0.1f);
    EXPECT_FLOAT_EQ(effect.abSlot(0).values[kGain], 0.2f);
    // 0.5 is Gain's default normalised: 0 dB on -12..12 is (0 + 12) / 24.
    EXPECT_FLOAT_EQ(effect.abSlot(1).values[kGain], 0.5f);  // fewer entries: left as it was
    // The loading flag must be clear again after a load.
    EXPECT_FALSE(effect.isLoading());
}

TEST(PlugBaseJSON, BadChunksChangeNothingAndAnswerZero)
{
    TestEffect effect(1, 0);
    effect.setParameter(kGain, 0.75f);
    const std::string before = effect.stateText();
    // The refresh count is taken before the bad chunks, since a refused chunk must not trigger a
    // refresh either.
    const int refreshes = effect.fullRefreshes + effect.singleRefreshes;

    std::string truncated;
    {
        TestEffect other(1, 0);
        other.setParameter(kMix, 0.1f);
        const std::vector<char> chunk = chunkBytes(other);
        // Half of a compressed chunk: it starts with a valid "ZIP " marker and zlib header but
        // ends early.
        truncated.assign(chunk.data(), chunk.size() / 2);
    }
    const std::vector<std::string> badChunks = {
        std::string(),  // 0 bytes
        "ZIP",          // shorter than the marker
        std::string("\x01\xff\x7f garbage", 11),
        "ZIP not a zlib stream",
        truncated,
        "3",  // JSON, but not a state object
        R"({"presets":"all of them"})",
        R"({"presets":[{"parameters":{"kGain":0.1}}],"ab":[7]})",
        R"({"presets":[{"parameters":)",
    };
    for (const std::string& bytes : badChunks) {
        std::vector<char> copy(bytes.begin(), bytes.end());
        // A zero follows each copy but is left out of the size passed, so nothing past the given
        // bytes counts.
        copy.push_back(0);
        EXPECT_EQ(effect.setChunk(copy.data(), static_cast<int32_t>(bytes.size()), false), 0)
            << "chunk of " << bytes.size() << " bytes";
    }
    // Null data is refused even when the size is not zero.
    EXPECT_EQ(effect.setChunk(nullptr, 10, false), 0);
    EXPECT_EQ(effect.stateText(), before);
    EXPECT_EQ(effect.fullRefreshes + effect.singleRefreshes, refreshes);
}

TEST(PlugBaseJSON, InflationBeyondTheBoundIsRefused)
{
    // A small stream that inflates to more than the bound.
    std::vector<char> chunk = {'Z', 'I', 'P', ' '};
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
    std::vector<unsigned char> spaces(1 << 20, ' ');
    std::vector<unsigned char> out(1 << 16);
    // One more 1 MiB piece than fits in the bound, so the inflated text exceeds it; a bound of 3 ×
    // 2^20 bytes would give 4 pieces.
    const size_t pieces = kMaxStateTextBytes / spaces.size() + 1;
    for (size_t i = 0; i < pieces; ++i) {
        stream.next_in = spaces.data();
        stream.avail_in = static_cast<uInt>(spaces.size());
        // Only the last piece ends the stream; earlier pieces just feed the compressor.
        const int flush = i + 1 == pieces ? Z_FINISH : Z_NO_FLUSH;
        // The output buffer is drained until deflate leaves room in it, which shows all output for
        // this input has been collected.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            chunk.insert(chunk.end(), out.data(), out.data() + (out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    std::string text;
    EXPECT_EQ(decompressChunk(chunk.data(), chunk.size(), text), ChunkTextResult::kTooLarge);
    // A refused inflation leaves the output text empty.
    EXPECT_TRUE(text.empty());
    TestEffect effect(1, 0);
    EXPECT_EQ(effect.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false), 0);
}

TEST(PlugBaseJSON, HeaderIdentifiesInstanceAndProduct)
{
    TestEffect effect(1, 0);
    TestEffect other(1, 0);
    cJSON* header = effect.createHeaderJSON();
    ASSERT_NE(header, nullptr);
    // The plug field must be a hex string beginning "0x"; brand and product come from the effect's
    // own vendor and product strings.
    EXPECT_EQ(std::string(cJSON_GetObjectItem(header, "plug")->valuestring).rfind("0x", 0), 0u);
    EXPECT_STREQ(cJSON_GetObjectItem(header, "brandname")->valuestring, "KyrrAudio");
    EXPECT_STREQ(cJSON_GetObjectItem(header, "plugname")->valuestring, "Test Effect");
    EXPECT_STREQ(cJSON_GetObjectItem(header, "progname")->valuestring, "None");
    EXPECT_TRUE(effect.checkHeaderJSON(header));
    EXPECT_TRUE(other.checkHeaderJSON(header));  // same vendor
    cJSON_Delete(header);

    // A header whose brand and product name both differ is refused.
    cJSON* foreign = cJSON_Parse(R"({"plug":"0x1","brandname":"Elsewhere","plugname":"Other","progname":"x"})");
    EXPECT_FALSE(effect.checkHeaderJSON(foreign));
    cJSON_Delete(foreign);
    // A header that gives only a matching plugname is accepted.
    cJSON* byName = cJSON_Parse(R"({"plugname":"Test Effect"})");
    EXPECT_TRUE(effect.checkHeaderJSON(byName));
    cJSON_Delete(byName);
    EXPECT_FALSE(effect.checkHeaderJSON(nullptr));
}

TEST(PlugBaseJSON, StateChangedFlagFollowsSetParameterAndGetChunk)
{
    TestEffect effect(1, 0);
    // Called first, so the check starts from a cleared flag.
    effect.stateText();
    EXPECT_FALSE(effect.stateChangedFlag.isSet());
    effect.setParameter(kGain, 0.3f);
    // setParameter raises the flag and the next stateText, which calls getChunk, clears it.
    EXPECT_TRUE(effect.stateChangedFlag.isSet());
    effect.stateText();
    EXPECT_FALSE(effect.stateChangedFlag.isSet());
}

}  // namespace
