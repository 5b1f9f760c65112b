// The products' bundles as a host sees them through orvix-host: the master's
// and the client's host parameters, units, program list and MIDI mapping.
// Skipped in builds without the products.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string list(const std::string& bundle)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen((std::string(ORVIX_HOST_PATH) + " list --midimap '" + bundle + "' 2>&1").c_str(), "r"), pclose);
    std::array<char, 4096> buffer;
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe.get())) out += buffer.data();
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ProductBundles, MasterParametersUnitsAndMapping)
{
#ifndef ORVIX_MASTER_BUNDLE
    GTEST_SKIP() << "no master bundle in this build";
#else
    std::string out = list(ORVIX_MASTER_BUNDLE);
    for (const char* line : {
             "class 0 cid=565345485A566D4F7276697820526172 category=\"Audio Module Class\" name=\"Orvix Rareri\"",
             "factory vendor=\"Halvane\"",
             "bus audio in 0 \"Stereo In\" channels=2",
             "bus event in 0 \"MIDI In\" channels=16 type=main flags=0",
             "bus event out 0 \"MIDI Out\"",
             "parameters 431",
             "param 300 id=0x70726F67 title=\"Program\" short=\"Program\" units=\"\" steps=1 default=0.000000 unit=0 "
             "flags=0x8001",
             "param 301 id=0x70697463 title=\"Pitch Bend\" short=\"Pitch Bend\" units=\"\" steps=0 default=0.500000",
             "param 303 id=0x6374726C title=\"CC0\" short=\"CC0\" units=\"\" steps=0 default=0.000000 unit=4",
             "param 430 id=0x637472EB title=\"CC127\" short=\"CC127\" units=\"\" steps=0 default=0.000000 unit=4",
             "unit 4 id=4 parent=0 name=\"MIDI\"",
             "programlist 0 id=0 name=\"Presets\" count=1",
             "midimap ch=3 num=7 id=0x63747273",
         })
        EXPECT_TRUE(contains(out, line)) << line;
    EXPECT_FALSE(contains(out, "Sidechain"));
    EXPECT_FALSE(contains(out, "unit 5 "));
    EXPECT_TRUE(contains(out, "title=\"Bypass\"") && contains(out, "flags=0x10001"));
#endif
}

TEST(ProductBundles, ClientHasPerChannelControllers)
{
#ifndef ORVIX_CLIENT_BUNDLE
    GTEST_SKIP() << "no client bundle in this build";
#else
    std::string out = list(ORVIX_CLIENT_BUNDLE);
    for (const char* line : {
             "class 0 cid=565345485A56634F72766978204D4944 category=\"Audio Module Class\" name=\"Orvix MIDI Client\"",
             "parameters 2119",
             "param 38 id=0x70726F67 title=\"Program\"",
             "param 39 id=0x70697463 title=\"Pitch Bend Chan 1\"",
             "param 2118 id=0x63747A6B title=\"CC127 Chan 16\"",
             "midimap ch=3 num=7 id=0x637473F3",
         })
        EXPECT_TRUE(contains(out, line)) << line;
#endif
}
