// UTF-8 decoding of texts from outside: well-formed sequences, bytes that
// cannot start one, and sequences cut short by the end of the text.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Libraries/TrueType/Utf8.h"

namespace {

// decodeUtf8Next returns 0 both at the terminator and on a sequence cut short by it, so the loop
// ends there. The check after the loop requires the cursor to stop on the zero and not step past
// it.
std::vector<unsigned> decodeAll(const char* text)
{
    std::vector<unsigned> out;
    const char* p = text;
    while (unsigned c = decodeUtf8Next(&p)) out.push_back(c);
    EXPECT_EQ(*p, '\0') << "the cursor ends on the terminating zero";
    return out;
}

// Expected results: well-formed sequences decode to their code point. The five-byte F8 lead and
// every lone continuation byte each become one replacement, so F8 and its four followers give
// five. A sequence cut by the end of the text yields nothing.
TEST(Utf8, DecodesEveryLengthAndMarksBytesThatCannotStart)
{
    struct Case {
        const char* text;
        std::vector<unsigned> codePoints;
    } cases[] = {
        {"", {}},
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF", {kUtf8Replacement}},
        {"\xF8\x88\x80\x80\x80",
         {kUtf8Replacement, kUtf8Replacement, kUtf8Replacement, kUtf8Replacement, kUtf8Replacement}},
        {"\x80"
         "a",
         {kUtf8Replacement, 'a'}},
        {"a\xC3", {'a'}},
        {"a\xF0\x9F\x98", {'a'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.text), c.codePoints) << c.text;
}

TEST(Utf8, CutSequenceStopsOnTheZero)
{
    const char text[] = "\xE2\x82";
    const char* p = text;
    // A cut sequence returns 0 and leaves the cursor on the zero; a second call finds the same
    // zero and stays put, so callers cannot run past the end.
    EXPECT_EQ(decodeUtf8Next(&p), 0u);
    EXPECT_EQ(p, text + 2);
    EXPECT_EQ(decodeUtf8Next(&p), 0u);
    EXPECT_EQ(p, text + 2);
}

}  // namespace
