// Font files are checked before stb_truetype reads them: the bundle fonts
// load; damaged copies are refused with a reason instead of being read out
// of bounds.

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "Libraries/TrueType/TrueTypeFont.h"
#include "Libraries/TrueType/TrueTypeText.h"

namespace {

// Opens the named .TTF from the build's resource folder and reads it whole; if the file cannot be
// opened, the iterator pair is empty at once and the vector comes back empty, which each test
// checks before going on.
std::vector<unsigned char> fontFile(const std::string& name)
{
    std::ifstream file(std::string(ORVIX_RESOURCE_DIR) + "/" + name + ".TTF", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The offset of a table in the font file.
size_t tableOffset(const std::vector<unsigned char>& font, const char* tag)
{
    // The table count is the big-endian 16-bit value at bytes 4 and 5. The 16-byte table records
    // start at byte 12, and each record holds its tag in bytes 0 to 3 and its big-endian offset in
    // bytes 8 to 11. An absent tag gives 0. This assumes a well-formed font such as the bundle's,
    // because the directory is read without checking its length.
    const unsigned count = font[4] << 8 | font[5];
    for (unsigned i = 0; i < count; i++) {
        const unsigned char* record = font.data() + 12 + i * 16;
        if (std::memcmp(record, tag, 4) == 0) {
            return size_t{record[8]} << 24 | size_t{record[9]} << 16 | size_t{record[10]} << 8 | record[11];
        }
    }
    return 0;
}

// Writes value as two big-endian bytes, the byte order of every sfnt field patched below.
void put16(std::vector<unsigned char>& font, size_t at, unsigned value)
{
    font[at] = static_cast<unsigned char>(value >> 8);
    font[at + 1] = static_cast<unsigned char>(value);
}

TEST(TrueTypeFont, BundleFontsLoadAndMeasure)
{
    for (const char* name : {"OpenSans-Regular", "Montserrat-Bold"}) {
        const std::vector<unsigned char> data = fontFile(name);
        ASSERT_FALSE(data.empty()) << name;
        std::string error;
        auto font = loadTrueTypeFont(data.data(), data.size(), &error);
        ASSERT_NE(font, nullptr) << name << ": " << error;
        // A nonzero GPOS or kern table offset means at least one kerning source survived loading.
        EXPECT_NE(font->info.gpos + font->info.kern, 0) << name << " keeps its kerning";
        float width;
        measureTTString(&font->info, "AV", &width, nullptr, 20);
        EXPECT_GT(width, 10);
    }
}

TEST(TrueTypeFont, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> good = fontFile("OpenSans-Regular");
    ASSERT_FALSE(good.empty());
    // The offsets are taken from the intact copy; each patched case below is a full copy of it
    // with a single field changed at these positions.
    const size_t maxp = tableOffset(good, "maxp"), cmap = tableOffset(good, "cmap"), head = tableOffset(good, "head");
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
    };
    std::vector<Case> cases;
    // 5000 bytes keeps the header and table directory but cuts off table data that the directory
    // still points to.
    cases.push_back({"truncated", {good.begin(), good.begin() + 5000}});
    cases.push_back({"not a font", std::vector<unsigned char>(100, 'x')});
    cases.push_back({"too short", {0, 1, 0}});
    // Copies the good font, lets change damage the copy and queues it, so each case carries
    // exactly one fault.
    auto patched = [&](const char* what, auto change) {
        Case c{what, good};
        change(c.data);
        cases.push_back(c);
    };
    // maxp + 4 is the maxp numGlyphs field; 0xFFFF claims more glyphs than the loca index can
    // hold.
    patched("glyph count beyond the index", [&](auto& d) { put16(d, maxp + 4, 0xFFFF); });
    // head + 50 is indexToLocFormat, whose only meaningful values are 0 and 1.
    patched("loca format out of range", [&](auto& d) { put16(d, head + 50, 7); });
    // cmap + 8 is the high byte of the first encoding record's 32-bit offset, so 0x7F moves that
    // offset about 2 GB past the table.
    patched("character map beyond its table", [&](auto& d) {
        d[cmap + 8] = 0x7F;  // first subtable offset
    });
    // 65535 tables need 12 + 65535 * 16 = 1048572 bytes of directory records.
    patched("table directory beyond the file", [&](auto& d) { put16(d, 4, 0xFFFF); });
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(loadTrueTypeFont(c.data.data(), c.data.size(), &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // A null buffer is refused even when no error string is passed.
    EXPECT_EQ(loadTrueTypeFont(nullptr, 10), nullptr);
}

}  // namespace
