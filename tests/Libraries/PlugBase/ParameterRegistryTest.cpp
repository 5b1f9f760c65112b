// The enum-name registry. Its own test program: the registry is process-wide
// and these cases need it to start empty.
#include "Libraries/PlugBase/ParameterRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ParameterRegistry, ParsesEnumTexts)
{
    // Ids count up from the last explicit value, so kSendDump is 1 and kNumParams 2;
    // kNumPrograms=1 then resets to 1, and id 1 has two names.
    registerParameterNames("kBypass=0, kSendDump, kNumParams, kNumPrograms=1");
    EXPECT_EQ(parameterIdFromName("kNumPrograms"), 1);
    EXPECT_EQ(parameterIdFromName("kNumParams"), 2);
    // With id 1 held by both kSendDump and kNumPrograms, the lookup gives position 1, the entry
    // registered first.
    EXPECT_EQ(parameterIndexFromId(1), 1);
    EXPECT_STREQ(parameterNameFromIndex(parameterIndexFromId(1)), "kSendDump");
    EXPECT_EQ(parameterIdFromName("kbypass"), -1);  // case matters
    EXPECT_EQ(parameterIdFromName(nullptr), -1);

    // Each call counts from zero again: kA is 0, and kC follows the explicit kB=10 at 11.
    registerParameterNames("kA, kB=10, kC");
    EXPECT_EQ(parameterIdFromName("kA"), 0);
    EXPECT_EQ(parameterIdFromName("kB"), 10);
    EXPECT_EQ(parameterIdFromName("kC"), 11);

    // Items need no space after the comma, and tabs and newlines around a name are trimmed.
    registerParameterNames("kD=5,kE, \t kF \n");
    EXPECT_EQ(parameterIdFromName("kD"), 5);
    EXPECT_EQ(parameterIdFromName("kE"), 6);
    EXPECT_EQ(parameterIdFromName("kF"), 7);

    // The empty items do not advance the count either: kH gets 501 (kG=500 plus one), not 502.
    registerParameterNames("kG=500,, kH,");  // items without a name register nothing
    EXPECT_EQ(parameterIdFromName("kH"), 501);
    // A null text is accepted; the test only needs the call to return.
    registerParameterNames(nullptr);
}

TEST(ParameterRegistry, PositionsOutsideTheTable)
{
    // The table is process-wide, so positions hold every name registered by earlier cases, and
    // kOnly, registered last, sits at count - 1.
    registerParameterNames("kOnly=3");
    int32_t count = 0;
    while (parameterNameFromIndex(count) != nullptr) ++count;
    // Positions run from 0 to count - 1; -1 and count both fall outside and give null or -1.
    EXPECT_EQ(parameterNameFromIndex(-1), nullptr);
    EXPECT_EQ(parameterIdFromIndex(count), -1);
    EXPECT_EQ(parameterIdFromIndex(-1), -1);
    EXPECT_EQ(parameterIdFromIndex(count - 1), 3);
    EXPECT_EQ(parameterIndexFromId(123456), -1);
}

TEST(ParameterRegistry, DuplicatesKeepTheFirstAnswerAndNamesStayValid)
{
    // Here kDup is 40 and kDupNext 41; the second call tries 41 and 42 for the same names.
    registerParameterNames("kDup=40, kDupNext");
    const int32_t position = parameterIndexFromId(40);
    const char* name = parameterNameFromIndex(position);
    registerParameterNames("kDup=41, kDupNext");
    for (int i = 0; i < 2000; ++i) registerParameterNames("kFill0, kFill1, kFill2, kFill3");
    EXPECT_EQ(parameterIdFromName("kDup"), 40);
    EXPECT_EQ(parameterIdFromName("kDupNext"), 41);
    EXPECT_EQ(parameterNameFromIndex(position), name);
    EXPECT_STREQ(name, "kDup");
}

// A writer thread adds 500 new names while this thread keeps resolving kShared both ways; every
// lookup must see its first registration.
TEST(ParameterRegistry, RegistersWhileOthersLookUp)
{
    registerParameterNames("kShared=70");
    std::thread writer([] {
        for (int i = 0; i < 500; ++i)
            registerParameterNames(("kWriter" + std::to_string(i) + "=" + std::to_string(i)).c_str());
    });
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(parameterIdFromName("kShared"), 70);
        EXPECT_STREQ(parameterNameFromIndex(parameterIndexFromId(70)), "kShared");
    }
    writer.join();
    EXPECT_EQ(parameterIdFromName("kWriter499"), 499);
}

}  // namespace
