// Arbitrary bytes through the forgiving text readers: the number parser,
// the natural-order comparison, and the preference schema with every
// accessor. Nothing may crash, read out of bounds or leak; natural order
// must stay irreflexive and asymmetric.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/Alerts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Preferences go to a folder of the fuzzer's own, never to the real home.
    std::string folder = (std::filesystem::temp_directory_path() / "orvix-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data())) setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        size_t split = text.find('\n');
        std::string a = text.substr(0, split), b = split == std::string::npos ? "" : text.substr(split + 1);
        parseNumber(a.c_str());
        bool ab = naturalLess(a.c_str(), b.c_str()), ba = naturalLess(b.c_str(), a.c_str());
        if ((ab && ba) || naturalLess(a.c_str(), a.c_str())) std::abort();
        charLess(a.c_str(), b.c_str());
        return 0;
    }
    VaneGlobalPreferences prefs("org.orvix.fuzz", 50000);
    prefs.loadSchema(text.c_str());
    const int items = prefs.getNumItems();
    for (int i = -1; i <= items; ++i) {
        if (auto name = prefs.getItemName(i)) {
            prefs.findValue(name->c_str());
            prefs.getString(name->c_str());
            prefs.getIntValue(name->c_str());
        }
        prefs.getItemDefault(i);
        prefs.getItemMinimum(i);
        prefs.getItemMaximum(i);
        prefs.getItemLaw(i);
        prefs.getItemIncrement(i);
        prefs.getItemFineIncrement(i);
        prefs.getItemDragScale(i);
        prefs.getItemPrecision(i);
        prefs.getItemUnit(i);
        prefs.getItemTooltip(i);
        prefs.getItemControlType(i);
        for (int j = 0; j < prefs.getNumItemValues(i); ++j) prefs.getItemValueText(i, j);
    }
    Alerts::getInstance().takeAll();
    return 0;
}
