/*
 * Checks a TrueType file against the reads stb_truetype will make before handing it over.
 * loadTrueTypeFont copies the bytes into the font. FontCheck then walks the table directory, the
 * metrics, every glyph outline and every character map through bounds-checked Span views, and only
 * afterwards is stbtt_InitFont called. The kern and GPOS checks come last, and on failure they
 * only disable those tables in the stb font info rather than rejecting the font. FontCheck keeps
 * the located tables and the glyph count found by run(), which the later checks rely on.
 */
#include "Libraries/TrueType/TrueTypeFont.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Big-endian reads within one span of the file; every read is checked by
// the caller with has() first.
struct Span {
    const unsigned char* base = nullptr;
    size_t size = 0;

    // Written as length <= size - offset, so a huge offset or length cannot overflow the sum.
    bool has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    unsigned u16(size_t offset) const { return static_cast<unsigned>(base[offset] << 8 | base[offset + 1]); }
    int s16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    uint32_t u32(size_t offset) const { return uint32_t{u16(offset)} << 16 | u16(offset + 2); }
    // An offset past the end gives an empty span, whose has() then fails for any nonzero length.
    Span sub(size_t offset) const { return has(offset, 0) ? Span{base + offset, size - offset} : Span{}; }
};

// One span per table. A null base means the table was not found.
struct Tables {
    Span cmap, head, hhea, hmtx, maxp, loca, glyf, kern, gpos;
};

class FontCheck {
public:
    FontCheck(const unsigned char* data, size_t size) : file{data, size} {}

    const char* run()
    {
        // The 12-byte header holds the version and the table count. Only the two accepted version
        // tags pass.
        if (!file.has(0, 12)) return "too short";
        const uint32_t version = file.u32(0);
        if (version != 0x00010000 && version != 0x74727565) return "not a TrueType font";
        if (const char* e = readDirectory()) return e;
        if (const char* e = checkMetrics()) return e;
        if (const char* e = checkGlyphs()) return e;
        return checkCharacterMaps();
    }
    bool kerningUsable() const { return checkKern(); }
    bool positioningUsable() const { return checkPositioning(); }

private:
    Span file;
    Tables t;
    unsigned glyphCount = 0;

    const char* readDirectory()
    {
        // Directory records are 16 bytes from offset 12, with the table offset at +8 and the
        // length at +12.
        const unsigned count = file.u16(4);
        if (!file.has(12, size_t{count} * 16)) return "table directory outside the file";
        for (unsigned i = 0; i < count; i++) {
            const size_t record = 12 + size_t{i} * 16;
            const uint32_t offset = file.u32(record + 8), length = file.u32(record + 12);
            if (!file.has(offset, length)) return "table outside the file";
            const Span span{file.base + offset, length};
            const char* tag = reinterpret_cast<const char*>(file.base + record);
            // The first table of each tag is the one stb_truetype finds.
            auto take = [&](const char* name, Span& slot) {
                if (!slot.base && std::memcmp(tag, name, 4) == 0) slot = span;
            };
            take("cmap", t.cmap), take("head", t.head), take("hhea", t.hhea), take("hmtx", t.hmtx);
            take("maxp", t.maxp), take("loca", t.loca), take("glyf", t.glyf), take("kern", t.kern);
            take("GPOS", t.gpos);
        }
        // kern and GPOS are optional. The other tables are all read by stb_truetype.
        for (const Span* required : {&t.cmap, &t.head, &t.hhea, &t.hmtx, &t.maxp, &t.loca, &t.glyf}) {
            if (!required->base) return "a required table is missing";
        }
        return nullptr;
    }

    const char* checkMetrics()
    {
        // The loca format at head offset 50 must be 0 (short) or 1 (long), since glyphRange and
        // checkGlyphs know only these two.
        if (!t.head.has(0, 54) || t.head.u16(50) > 1) return "bad head table";
        if (!t.maxp.has(0, 6)) return "bad maxp table";
        glyphCount = t.maxp.u16(4);
        if (glyphCount == 0) return "no glyphs";
        if (!t.hhea.has(0, 36)) return "bad hhea table";
        const unsigned longMetrics = t.hhea.u16(34);
        if (longMetrics == 0 || longMetrics > glyphCount) return "bad horizontal metrics count";
        // Long metrics take 4 bytes each and the remaining glyphs 2 bytes each. 100 glyphs with 10
        // long metrics need 40 + 180 = 220 bytes.
        if (!t.hmtx.has(0, size_t{longMetrics} * 4 + size_t{glyphCount - longMetrics} * 2)) return "bad hmtx table";
        return nullptr;
    }

    // Start and end of a glyph in glyf (equal for an empty glyph).
    bool glyphRange(unsigned glyph, size_t& start, size_t& end) const
    {
        // Short loca entries store half the offset. The read for glyph + 1 stays in the table
        // because checkGlyphs checked glyphCount + 1 entries.
        if (t.head.u16(50) == 0) {
            start = size_t{t.loca.u16(glyph * 2)} * 2;
            end = size_t{t.loca.u16(glyph * 2 + 2)} * 2;
        } else {
            start = t.loca.u32(glyph * 4);
            end = t.loca.u32(glyph * 4 + 4);
        }
        return start <= end && end <= t.glyf.size;
    }

    const char* checkGlyphs()
    {
        const size_t entry = t.head.u16(50) == 0 ? 2 : 4;
        // glyphCount + 1 entries let the last glyph's end be read. Three glyphs in short format
        // need 8 bytes.
        if (!t.loca.has(0, (size_t{glyphCount} + 1) * entry)) return "bad loca table";
        // 0 unvisited, 1 on the current path, 2 done: composite glyphs must
        // not refer back to themselves.
        std::vector<unsigned char> state(glyphCount, 0);
        // state is shared across glyphs, so each glyph, including those reached through
        // components, is checked once.
        for (unsigned g = 0; g < glyphCount; g++) {
            if (const char* e = checkGlyph(g, state, 0)) return e;
        }
        return nullptr;
    }

    const char* checkGlyph(unsigned glyph, std::vector<unsigned char>& state, int depth) const
    {
        if (state[glyph] == 2) return nullptr;
        // Depth beyond 16 is refused as well as a cycle, which bounds the recursion.
        if (state[glyph] == 1 || depth > 16) return "composite glyphs refer back or nest too deeply";
        size_t start, end;
        if (!glyphRange(glyph, start, end)) return "glyph outside the glyf table";
        // The mark goes on before components are visited, so a component leading back here is
        // caught as a cycle.
        state[glyph] = 1;
        const Span g{t.glyf.base + start, end - start};
        // A zero-length glyph is valid. A negative contour count in the 10-byte header marks a
        // composite.
        const char* e = g.size == 0     ? nullptr
                        : !g.has(0, 10) ? "glyph too short"
                        : g.s16(0) >= 0 ? checkSimpleGlyph(g)
                                        : checkCompositeGlyph(g, state, depth);
        state[glyph] = 2;
        return e;
    }

    static const char* checkSimpleGlyph(const Span& g)
    {
        const size_t contours = static_cast<size_t>(g.s16(0));
        if (contours == 0) return nullptr;
        // Covers the contour end-point array and the 2-byte instruction length after it.
        if (!g.has(10, contours * 2 + 2)) return "glyph contours outside the glyph";
        unsigned previous = 0;
        for (size_t i = 0; i < contours; i++) {
            const unsigned endPoint = g.u16(10 + i * 2);
            // End points must rise strictly, so the last one gives the point count.
            if (i > 0 && endPoint <= previous) return "glyph contours out of order";
            previous = endPoint;
        }
        const size_t points = size_t{previous} + 1;
        size_t p = 10 + contours * 2;
        // Skips the length field and the instructions. An overrun here is caught by the has()
        // checks below.
        p += 2 + g.u16(p);  // instructions
        // Flags (with repeats), then x and y coordinates of 0, 1 or 2 bytes.
        std::vector<unsigned char> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            if (!g.has(p, 1)) return "glyph points outside the glyph";
            const unsigned char flag = g.base[p++];
            size_t repeat = 1;
            // Flag bit 8 repeats the flag by the following byte: a next byte of 3 makes the flag
            // cover 4 points.
            if (flag & 8) {
                if (!g.has(p, 1)) return "glyph points outside the glyph";
                repeat += g.base[p++];
            }
            for (size_t r = 0; r < repeat && flags.size() < points; r++) flags.push_back(flag);
        }
        // For x: bit 2 means 1 byte, otherwise bit 16 means none, otherwise 2 bytes. y uses bits 4
        // and 32 the same way.
        for (unsigned char flag : flags) p += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
        for (unsigned char flag : flags) p += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
        return g.has(0, p) ? nullptr : "glyph points outside the glyph";
    }

    const char* checkCompositeGlyph(const Span& g, std::vector<unsigned char>& state, int depth) const
    {
        // Components follow the 10-byte header, each starting with 2 bytes of flags and a 2-byte
        // glyph index.
        size_t p = 10;
        for (bool more = true; more;) {
            if (!g.has(p, 4)) return "glyph components outside the glyph";
            const unsigned flags = g.u16(p), component = g.u16(p + 2);
            // Components placed by point matching are not supported by the
            // rasteriser (it would stop the program).
            if (!(flags & 2)) return "glyph component placed by points";
            if (component >= glyphCount) return "glyph component beyond the glyph count";
            // Arguments take two words when flag 1 is set, else two bytes. Then come 2, 4 or 8
            // bytes of scale for flags 8, 64 or 128.
            p += 4 + ((flags & 1) ? 4 : 2);
            p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (!g.has(0, p)) return "glyph components outside the glyph";
            // Flag 32 announces another component.
            more = flags & 32;
            if (const char* e = checkGlyph(component, state, depth + 1)) return e;
        }
        return nullptr;
    }

    bool glyphOk(unsigned glyph) const { return glyph < glyphCount; }

    const char* checkCharacterMaps() const
    {
        const Span& c = t.cmap;
        // A 4-byte header, then 8-byte encoding records with the subtable offset at +4 of each.
        if (!c.has(0, 4) || !c.has(4, size_t{c.u16(2)} * 8)) return "bad cmap table";
        for (unsigned i = 0; i < c.u16(2); i++) {
            const uint32_t offset = c.u32(4 + size_t{i} * 8 + 4);
            if (!c.has(offset, 2)) return "character map outside the cmap table";
            if (!characterMapOk(c.sub(offset))) return "bad character map";
        }
        return nullptr;
    }

    bool characterMapOk(const Span& m) const
    {
        switch (m.u16(0)) {
            case 0:
                // Format 0 maps 256 codes through single bytes from offset 6, which takes 262
                // bytes in all.
                if (!m.has(0, 262)) return false;
                for (size_t i = 0; i < 256; i++) {
                    if (!glyphOk(m.base[6 + i])) return false;
                }
                return true;
            case 4: return format4Ok(m);
            case 6: {
                // Format 6 has the entry count at 8 and 2-byte glyph ids from 10.
                if (!m.has(0, 10) || !m.has(10, size_t{m.u16(8)} * 2)) return false;
                for (size_t i = 0; i < m.u16(8); i++) {
                    if (!glyphOk(m.u16(10 + i * 2))) return false;
                }
                return true;
            }
            case 12:
            case 13: {
                if (!m.has(0, 16) || !m.has(16, size_t{m.u32(12)} * 12)) return false;
                for (size_t i = 0; i < m.u32(12); i++) {
                    const size_t group = 16 + i * 12;
                    const uint32_t first = m.u32(group), last = m.u32(group + 4), glyph = m.u32(group + 8);
                    // Groups are 12 bytes: first code, last code, glyph. Format 12 steps the glyph
                    // along the range, so glyph 90 of 100 allows at most 10 codes. Format 13 maps
                    // the whole range to one glyph.
                    if (last < first || glyph >= glyphCount || (m.u16(0) == 12 && last - first >= glyphCount - glyph)) {
                        return false;
                    }
                }
                return true;
            }
            default: return true;  // other formats map nothing in stb_truetype
        }
    }

    bool format4Ok(const Span& m) const
    {
        if (!m.has(0, 14)) return false;
        // Segments are half the value at 6. End codes start at 14, followed by a 2-byte pad, start
        // codes, deltas and range offsets, each array 2 bytes per segment.
        const size_t segments = m.u16(6) / 2;
        if (segments == 0 || !m.has(14, segments * 8 + 2)) return false;
        // The binary search follows these header values: they must match
        // the segment count exactly.
        size_t range = 1, selector = 0;
        while (range * 2 <= segments) range *= 2, selector++;
        // Example: 5 segments give range 4 and selector 2, so the header must read 8, 2 and 2.
        if (m.u16(8) != range * 2 || m.u16(10) != selector || m.u16(12) != segments * 2 - range * 2) return false;
        for (size_t i = 0; i < segments; i++) {
            const unsigned end = m.u16(14 + i * 2), start = m.u16(16 + segments * 2 + i * 2);
            const unsigned delta = m.u16(16 + segments * 4 + i * 2);
            const size_t rangeOffsetAt = 16 + segments * 6 + i * 2;
            const unsigned rangeOffset = m.u16(rangeOffsetAt);
            // A segment with start above end maps no codes.
            if (start > end) continue;
            for (unsigned c = start; c <= end; c++) {
                unsigned glyph;
                if (rangeOffset == 0) {
                    // The delta adds modulo 65536.
                    glyph = (c + delta) & 0xFFFF;
                } else {
                    // The range offset counts from its own slot, and every code's glyph id is read
                    // and checked.
                    const size_t at = rangeOffsetAt + rangeOffset + size_t{c - start} * 2;
                    if (!m.has(at, 2)) return false;
                    glyph = m.u16(at);
                }
                if (!glyphOk(glyph)) return false;
            }
        }
        return true;
    }

    bool checkKern() const
    {
        const Span& k = t.kern;
        if (!k.base) return true;
        // 18 bytes cover the table header and the first subtable header. The pair count at 10
        // gives 6-byte pairs from 18.
        return k.has(0, 18) && k.has(18, size_t{k.u16(10)} * 6);
    }

    // maxIndex receives one past the highest coverage index. Format 1 lists 2-byte glyphs after
    // the count at 2. Format 2 has 6-byte ranges of start, end and first index.
    static bool coverageOk(const Span& c, size_t& maxIndex)
    {
        if (!c.has(0, 4)) return false;
        maxIndex = 0;
        if (c.u16(0) == 1) {
            maxIndex = c.u16(2);
            return c.has(4, size_t{c.u16(2)} * 2);
        }
        if (c.u16(0) == 2) {
            if (!c.has(4, size_t{c.u16(2)} * 6)) return false;
            for (size_t i = 0; i < c.u16(2); i++) {
                const size_t r = 4 + i * 6;
                const unsigned start = c.u16(r), end = c.u16(r + 2);
                if (end >= start) maxIndex = std::max<size_t>(maxIndex, size_t{c.u16(r + 4)} + (end - start) + 1);
            }
            return true;
        }
        return true;  // stb_truetype finds nothing in other formats
    }

    static bool classesOk(const Span& c)
    {
        if (!c.has(0, 4)) return false;
        // Format 1 has the class count at 4 and 2-byte classes from 6. Format 2 has 6-byte range
        // records after the count at 2.
        if (c.u16(0) == 1) return c.has(0, 6) && c.has(6, size_t{c.u16(4)} * 2);
        if (c.u16(0) == 2) return c.has(4, size_t{c.u16(2)} * 6);
        return true;
    }

    // The pair-adjustment lookups that stb_truetype reads for kerning.
    bool checkPositioning() const
    {
        const Span& g = t.gpos;
        if (!g.base) return true;
        if (!g.has(0, 10)) return false;
        // The lookup list offset sits at 8. Each lookup has its type at 0, its subtable count at 4
        // and offsets from 6, and only type 2 (pair adjustment) is looked into.
        const Span list = g.sub(g.u16(8));
        if (!list.has(0, 2) || !list.has(2, size_t{list.u16(0)} * 2)) return false;
        for (size_t i = 0; i < list.u16(0); i++) {
            const Span lookup = list.sub(list.u16(2 + i * 2));
            if (!lookup.has(0, 6) || !lookup.has(6, size_t{lookup.u16(4)} * 2)) return false;
            if (lookup.u16(0) != 2) continue;
            for (size_t s = 0; s < lookup.u16(4); s++) {
                if (!pairAdjustmentOk(lookup.sub(lookup.u16(6 + s * 2)))) return false;
            }
        }
        return true;
    }

    static bool pairAdjustmentOk(const Span& table)
    {
        if (!table.has(0, 8)) return false;
        size_t maxIndex;
        if (!coverageOk(table.sub(table.u16(2)), maxIndex)) return false;
        if (table.u16(4) != 4 || table.u16(6) != 0) return true;  // value formats it does not read
        if (table.u16(0) == 1) {
            if (!table.has(0, 10)) return false;
            // The pair-set offset is read for any coverage index.
            if (!table.has(10, std::max<size_t>(maxIndex, table.u16(8)) * 2)) return false;
            for (size_t i = 0; i < table.u16(8); i++) {
                const Span set = table.sub(table.u16(10 + i * 2));
                // A pair set is a count followed by 4-byte records: the second glyph and one
                // 2-byte value.
                if (!set.has(0, 2) || !set.has(2, size_t{set.u16(0)} * 4)) return false;
            }
            return true;
        }
        if (table.u16(0) == 2) {
            // The class definitions sit at 8 and 10, and the class counts at 12 and 14. Each class
            // pair holds one 2-byte value, so 3 by 4 classes need 24 bytes.
            return table.has(0, 16) && classesOk(table.sub(table.u16(8))) && classesOk(table.sub(table.u16(10))) &&
                   table.has(16, size_t{table.u16(12)} * table.u16(14) * 2);
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<TrueTypeFont> loadTrueTypeFont(const void* data, size_t size, std::string* error)
{
    auto fail = [error](const char* reason) {
        if (error) *error = reason;
        return nullptr;
    };
    // Files over 1 GiB are refused. A null error pointer only skips the message.
    if (!data || size > (size_t{1} << 30)) return fail("no font data");
    auto font = std::make_unique<TrueTypeFont>();
    const auto* bytes = static_cast<const unsigned char*>(data);
    // stb_truetype keeps pointers into this copy, so the font's own data must stay unchanged as
    // long as the font lives.
    font->data.assign(bytes, bytes + size);
    FontCheck check(font->data.data(), font->data.size());
    if (const char* reason = check.run()) return fail(reason);
    if (!stbtt_InitFont(&font->info, font->data.data(), 0)) return fail("not a usable font");
    // A zero offset makes stb_truetype treat the table as absent, so the font keeps working
    // without that kerning source.
    if (!check.kerningUsable()) font->info.kern = 0;
    if (!check.positioningUsable()) font->info.gpos = 0;
    return font;
}
