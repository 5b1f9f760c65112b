/*
 * Checks the plugin factory entry point. Class ids are expected as a fixed three-byte prefix, then
 * the four bytes of the unique id with the high byte first, then the first nine name bytes, with
 * zeros after a short name. Repeated creation calls return one reference-counted factory. The
 * vendor depends on the id's leading byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Libraries/vst3wrap/VST3WrapFactory.h"

using namespace vst3;

namespace {
// Gives the sixteen id bytes as 32 upper-case hex digits; going through uint8 keeps bytes above
// 0x7F from sign-extending into longer text.
std::string hexOf(const TUID id)
{
    std::string s;
    // Two digits plus the terminator that snprintf writes.
    char b[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%02X", unsigned(uint8(id[i])));
        s += b;
    }
    return s;
}
}  // namespace

TEST(VST3WrapFactory, ClassIdsFollowTheUniqueIdAndTheFirstNineNameBytes)
{
    struct Case {
        int32_t id;
        const char* name;
        const char* expected;
    } cases[] = {
        {0x485A566D, "Orvix Rareri", "565345485A566D4F7276697820526172"},
        {0x485A5663, "Orvix MIDI Client", "565345485A56634F72766978204D4944"},
        {0x4B414243, "Abcd",
         "5653454B41424341626364"
         "0000000000"},  // four bytes: ten '0' digits
        {0x485A5663, "",
         "565345485A5663"
         "000000000000000000"},
    };
    for (const Case& c : cases) {
        TUID id;
        makeClassId(c.id, c.name, id);
        EXPECT_EQ(hexOf(id), c.expected) << c.name;
    }
}

TEST(VST3WrapFactory, OneSharedFactoryAndTheVendorByTheIdsFirstCharacter)
{
    IPluginFactory* first = createPluginFactory("Orvix Test", "Fx", "1.09", 0x485A5674);
    IPluginFactory* second = createPluginFactory("Other", "Fx", "2", 0x485A5674);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->addRef(), 3u);  // two answers plus this one
    first->release();
    PFactoryInfo info{};
    first->getFactoryInfo(&info);
    EXPECT_STREQ(info.vendor, "Halvane");
    EXPECT_EQ(info.flags, 16);
    PClassInfo2 c{};
    static_cast<IPluginFactory2*>(first)->getClassInfo2(0, &c);
    EXPECT_STREQ(c.category, "Audio Module Class");
    EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(c.sdkVersion, "VST 3.6.9");
    EXPECT_STREQ(c.name, "Orvix Test");
    EXPECT_EQ(first->countClasses(), 1);
    second->release();
    // The second request's name and version were ignored: the class still reports the first one's
    // name.
    first->release();  // last reference: the next request builds a new factory

    IPluginFactory* other = createPluginFactory("Orvix Test", "Fx", "1.09", 0x4B595252);
    other->getFactoryInfo(&info);
    EXPECT_STREQ(info.vendor, "KyrrAudio");
    other->release();
}
