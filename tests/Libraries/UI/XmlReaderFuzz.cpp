// Arbitrary bytes through the layout reader, then the writer and a
// re-parse of what it wrote. Nothing may crash, read out of bounds, leak or
// take long.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Libraries/UI/Layout/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    XmlNode* root = xmlParseText(text.empty() ? nullptr : text.data(), text.size());
    xmlAttribute(root, "x");
    xmlChild(root, "a");
    xmlProcessingInstructions(root, "a");
    char* written = xmlToText(root);
    xmlFree(root);
    if (written) {
        XmlNode* again = xmlParseText(written, std::strlen(written));
        xmlFree(again);
        std::free(written);
    }
    return 0;
}
