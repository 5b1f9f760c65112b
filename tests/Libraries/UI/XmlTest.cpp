// The layout reader and writer: errors, decoding, mixed content, writing,
// declarations and the hardening against hostile documents.

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Libraries/UI/Layout/Xml.h"

namespace {

// Parses a copy of the text; the copy lives as long as the document.
struct Document {
    // An empty text passes a null pointer with size 0. The parser then reports "root tag missing",
    // as the first error case expects.
    explicit Document(const std::string& text) : buffer(text.begin(), text.end())
    {
        root = xmlParseText(buffer.empty() ? nullptr : buffer.data(), buffer.size());
    }
    ~Document() { xmlFree(root); }
    // xmlError(nullptr) yields an empty text (see MissingFileGivesNull), so building a std::string
    // stays valid even for a null root.
    std::string error() const { return xmlError(root); }
    std::string written() const
    {
        // The writer's text is allocated for std::free. It is copied before being freed.
        char* text = xmlToText(root);
        std::string copy = text;
        std::free(text);
        return copy;
    }
    // buffer is declared before root and filled in the initialiser list, so it holds the text
    // before the constructor body parses it.
    std::vector<char> buffer;
    XmlNode* root;
};

TEST(XmlReader, ErrorsNameTheProblemAndTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "[error near line 1]: root tag missing"},
        {"abc", "[error near line 1]: root tag missing"},
        {"<a><b></a>", "[error near line 1]: unexpected closing tag </a>"},
        {"<a>\n\n<b></a>", "[error near line 3]: unexpected closing tag </a>"},
        {"<a>\r\n<b x='1></b></a>", "[error near line 2]: missing '"},
        {"<a><b>", "[error near line 1]: unclosed tag <b>"},
        {"<a></a><b/>", "[error near line 1]: markup outside of root element"},
        {"<a><!-- x -- ></a>", "[error near line 1]: unclosed <!--"},
        {"<a><![CDATA[x</a>", "[error near line 1]: unclosed <![CDATA["},
        {"<a><?pi x</a>", "[error near line 1]: unclosed <?"},
        {"<a>< b/></a>", "[error near line 1]: unexpected <"},
        {"<a x='1'/ ></a>", "[error near line 1]: missing >"},
        {"<a></a x>", "[error near line 1]: missing >"},
        {"<!DOCTYPE a [ <!ENTITY e 'x'> <a/>", "[error near line 1]: unclosed <!DOCTYPE"},
        {"<!-- only -->", "[error near line 1]: root tag missing"},
        {"<a/>", ""},
        {"<a></a>", ""},
        {"<a></a >\n", ""},
    };
    for (const Case& c : cases) {
        Document d(c.text);
        EXPECT_EQ(d.error(), c.error) << c.text;
    }
}

TEST(XmlReader, TreeUpToTheErrorStays)
{
    // Parsing stops at the stray </a> but keeps what it had built: a with its child b, whose
    // parent link is set.
    Document d("<a><b></a>");
    ASSERT_STREQ(d.root->name, "a");
    ASSERT_NE(xmlChild(d.root, "b"), nullptr);
    EXPECT_EQ(xmlChild(d.root, "b")->parent, d.root);
}

// References that are unknown, zero, unterminated or above U+10FFFF stay verbatim. CR and CRLF
// both become LF. CDATA is not decoded. Internal entities expand, including parameter entities
// used inside other entity values.
TEST(XmlReader, DecodesReferencesAndLineEnds)
{
    struct Case {
        const char* text;
        const char* content;
    } cases[] = {
        {"<a>&#x41;&#65;&amp;</a>", "AA&"},
        {"<a>&#0;&undeclared;</a>", "&#0;&undeclared;"},
        {"<a>&#65</a>", "&#65"},
        {"<a>&#x110000;</a>", "&#x110000;"},
        {"<a>&#xE9;&lt;&gt;&quot;&apos;</a>", "\xC3\xA9<>\"'"},
        {"<a>1\r\n2\r3</a>", "1\n2\n3"},
        {"<a><![CDATA[&amp;<x>]]></a>", "&amp;<x>"},
        {"<!DOCTYPE a [<!ENTITY e 'long &amp; value'>]><a>&e;!</a>", "long & value!"},
        {"<!DOCTYPE a [<!ENTITY % p 'x'><!ENTITY e 'p=%p;'>]><a>&e;</a>", "p=x"},
    };
    for (const Case& c : cases) {
        Document d(c.text);
        EXPECT_EQ(d.error(), "") << c.text;
        EXPECT_STREQ(d.root->txt, c.content) << c.text;
    }
}

TEST(XmlReader, AttributeValuesAreDecodedByType)
{
    // t is declared NMTOKENS, so its whitespace is collapsed and trimmed: "  x \n  y  " becomes "x
    // y". The undeclared u only has each line end or tab turned into one space: "1\t2\r\n3"
    // becomes "1 2 3". The absent c takes its declared default.
    Document d("<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED c CDATA 'def'>]>"
               "<a t='  x \n  y  ' u='1\t2\r\n3' v=\"&lt;&#x41;\"/>");
    ASSERT_EQ(d.error(), "");
    EXPECT_STREQ(xmlAttribute(d.root, "t"), "x y");
    EXPECT_STREQ(xmlAttribute(d.root, "u"), "1 2 3");
    EXPECT_STREQ(xmlAttribute(d.root, "v"), "<A");
    EXPECT_STREQ(xmlAttribute(d.root, "c"), "def");
    EXPECT_EQ(xmlAttribute(d.root, "missing"), nullptr);
}

TEST(XmlReader, UnquotedValuesBecomeValuelessAttributes)
{
    // attr alternates name and value and ends in null. The unquoted "x=10" yields x with "" and
    // then 10 with "".
    Document d("<e x=10/>");
    ASSERT_EQ(d.error(), "");
    ASSERT_NE(d.root->attr[0], nullptr);
    EXPECT_STREQ(d.root->attr[0], "x");
    EXPECT_STREQ(d.root->attr[1], "");
    EXPECT_STREQ(d.root->attr[2], "10");
    EXPECT_STREQ(d.root->attr[3], "");
    EXPECT_EQ(d.root->attr[4], nullptr);
}

TEST(XmlReader, MixedContentKeepsOffsetsAndWritesBack)
{
    Document d("<r>a<b/>c</r>");
    ASSERT_EQ(d.error(), "");
    EXPECT_STREQ(d.root->txt, "ac");
    XmlNode* b = xmlChild(d.root, "b");
    ASSERT_NE(b, nullptr);
    // off is the position in the parent's text where b sits. The writer uses it to put b back
    // between "a" and "c", as an open and close pair.
    EXPECT_EQ(b->off, 1u);
    EXPECT_EQ(d.written(), "<r>a<b></b>c</r>");
}

TEST(XmlReader, ChildrenByNameAndInDocumentOrder)
{
    // ordered runs through every child in document order. sibling links only the first child of
    // each name, and next links children of the same name.
    Document d("<r><x i='0'/><y/><x i='1'/><z/><y i='2'/></r>");
    ASSERT_EQ(d.error(), "");
    std::string order;
    for (XmlNode* c = d.root->child; c; c = c->ordered) order += c->name;
    EXPECT_EQ(order, "xyxzy");
    std::string heads;
    for (XmlNode* c = d.root->child; c; c = c->sibling) heads += c->name;
    EXPECT_EQ(heads, "xyz");
    // xmlIndex counts along the same-name chain from 0, and 2 is past the last x. In xmlGetPath, z
    // followed by -1 returns z itself, even though z has no w child.
    EXPECT_STREQ(xmlAttribute(xmlIndex(xmlChild(d.root, "x"), 1), "i"), "1");
    EXPECT_EQ(xmlIndex(xmlChild(d.root, "x"), 2), nullptr);
    EXPECT_STREQ(xmlAttribute(xmlGetPath(d.root, "y", 1, nullptr), "i"), "2");
    EXPECT_EQ(xmlGetPath(d.root, "z", -1, "w", 0, nullptr), xmlChild(d.root, "z"));
}

TEST(XmlWriter, EscapesTextAndAttributes)
{
    // In attributes, LF and tab are written as hex references. In text, LF is written raw while CR
    // becomes &#xD;.
    Document d("<a v='1&#10;2&#9;&quot;&amp;'>x&#10;y&lt;&#13;</a>");
    ASSERT_EQ(d.error(), "");
    EXPECT_EQ(d.written(), "<a v=\"1&#xA;2&#x9;&quot;&amp;\">x\ny&lt;&#xD;</a>");
}

TEST(XmlWriter, WritesDeclaredDefaultsAndInstructions)
{
    // The declared default k is written after the node's own attributes. Instructions before and
    // after the root each go on their own line, and xmlProcessingInstructions returns a null-ended
    // list for one target.
    Document d("<?style a?><!DOCTYPE a [<!ATTLIST a k CDATA 'd' own CDATA 'no'>]><a own='yes'/><?after?>");
    ASSERT_EQ(d.error(), "");
    EXPECT_EQ(d.written(), "<?style a?>\n<a own=\"yes\" k=\"d\"></a>\n<?after?>");
    const char** texts = xmlProcessingInstructions(d.root, "style");
    ASSERT_STREQ(texts[0], "a");
    EXPECT_EQ(texts[1], nullptr);
    EXPECT_EQ(xmlProcessingInstructions(d.root, "none")[0], nullptr);
}

TEST(XmlReader, StandaloneDeclarationIsRead)
{
    Document d("<?xml version='1.0' standalone='yes'?><a/>");
    EXPECT_EQ(static_cast<XmlRoot*>(d.root)->standalone, 1);
}

TEST(XmlReader, Utf16ParsesLikeUtf8)
{
    const std::u16string text = u"<a n='\u00e9\U0001F600'>\u00fc</a>";
    // FF FE marks little-endian and FE FF big-endian. The surrogate pair for U+1F600 must come out
    // as the four bytes F0 9F 98 80.
    for (bool bigEndian : {false, true}) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : text) {
            char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        Document d(bytes);
        ASSERT_EQ(d.error(), "");
        EXPECT_STREQ(d.root->name, "a");
        EXPECT_STREQ(xmlAttribute(d.root, "n"), "\xC3\xA9\xF0\x9F\x98\x80");
        EXPECT_STREQ(d.root->txt, "\xC3\xBC");
    }
}

TEST(XmlReader, Utf16LoneSurrogatesBecomeReplacementCharacters)
{
    // '<a>' then a high surrogate as the very last unit.
    Document last(std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0\x3D\xD8", 20));
    EXPECT_STREQ(last.root->txt, "x");
    // A high surrogate followed by an ordinary unit becomes U+FFFD (EF BF BD) ahead of that unit.
    Document lone(std::string("\xFF\xFE<\0a\0>\0\x3D\xD8x\0<\0/\0a\0>\0", 20));
    EXPECT_STREQ(lone.root->txt, "\xEF\xBF\xBDx");
}

TEST(XmlReader, CircularEntitiesAreRefused)
{
    // A self-reference and a two-entity loop are both refused. The error names the entity at which
    // the cycle is seen.
    Document self("<!DOCTYPE a [<!ENTITY e 'x&e;'>]><a>&e;</a>");
    EXPECT_EQ(self.error(), "[error near line 1]: circular entity declaration &e;");
    Document loop("<!DOCTYPE a [<!ENTITY b '&c;'><!ENTITY c '&b;'>]><a/>");
    EXPECT_EQ(loop.error(), "[error near line 1]: circular entity declaration &c;");
}

TEST(XmlReader, EntityExpansionIsBounded)
{
    // Ten times ten times ... : a billion bytes if nothing stopped it.
    std::string dtd = "<!DOCTYPE a [<!ENTITY e0 'xxxxxxxxxx'>";
    // e0 is 10 bytes, and each ei holds ten references to the level below, so every level
    // multiplies the expansion by ten.
    for (int i = 1; i <= 9; i++) {
        dtd += "<!ENTITY e" + std::to_string(i) + " '";
        for (int j = 0; j < 10; j++) dtd += "&e" + std::to_string(i - 1) + ";";
        dtd += "'>";
    }
    Document wide(dtd + "]><a>&e9;</a>");
    EXPECT_EQ(wide.error(), "[error near line 1]: entity expansion too large");

    std::string deep = "<!DOCTYPE a [<!ENTITY d0 'x'>";
    for (int i = 1; i <= 20; i++) deep += "<!ENTITY d" + std::to_string(i) + " '&d" + std::to_string(i - 1) + ";'>";
    // d20 expands through 21 levels and is refused, while d15, at 16 levels, passes. The depth
    // limit lies between the two.
    Document nested(deep + "]><a>&d20;</a>");
    EXPECT_EQ(nested.error(), "[error near line 1]: entities nested too deeply");
    Document shallow(deep + "]><a>&d15;</a>");
    EXPECT_EQ(shallow.error(), "");
    EXPECT_STREQ(shallow.root->txt, "x");
}

TEST(XmlReader, MalformedAttributeListsAreReported)
{
    Document open("<!DOCTYPE a [<!ATTLIST ]><a/>");
    EXPECT_EQ(open.error(), "[error near line 1]: unclosed <!ATTLIST");
    Document malformed("<!DOCTYPE a [<!ATTLIST a x CDATA bad>]><a/>");
    EXPECT_EQ(malformed.error(), "[error near line 1]: malformed <!ATTLIST");
}

TEST(XmlReader, LongErrorTextsAreCutSafely)
{
    const std::string name(300, 'n');
    Document d("<a></" + name + ">");
    // A 300-character tag name makes the message long. It is cut to 127 characters, and the prefix
    // survives.
    EXPECT_EQ(d.error().size(), 127u);
    EXPECT_EQ(d.error().rfind("[error near line 1]: unexpected closing tag </nnn", 0), 0u);
}

TEST(XmlTree, EditingKeepsTheChainsConsistent)
{
    XmlNode* root = xmlNew("r");
    // The offset orders children: a1 at 2, b at 5 and a2 at 7 give the document order a1, b, a2.
    // a1 is the first child because it comes first, not because it was added first.
    XmlNode* b = xmlAddChild(root, "b", 5);
    XmlNode* a1 = xmlAddChild(root, "a", 2);
    XmlNode* a2 = xmlAddChild(root, "a", 7);
    EXPECT_EQ(root->child, a1);
    EXPECT_EQ(a1->ordered, b);
    EXPECT_EQ(b->ordered, a2);
    EXPECT_EQ(a1->next, a2);
    EXPECT_EQ(a1->sibling, b);

    // Cutting the head of the a chain makes b the first child and promotes a2 into the sibling
    // chain.
    xmlCut(a1);
    EXPECT_EQ(root->child, b);
    EXPECT_EQ(b->sibling, a2);
    EXPECT_EQ(xmlChild(root, "a"), a2);
    xmlFree(a1);
    XmlNode* a3 = xmlAddChild(root, "a", 9);
    // Offset 0 puts c ahead of all others, so c becomes the first child and heads the sibling
    // chain. a3 at offset 9 ends the ordered chain.
    XmlNode* c = xmlAddChild(root, "c", 0);
    EXPECT_EQ(a2->next, a3);
    EXPECT_EQ(root->child, c);
    EXPECT_EQ(c->sibling, b);
    EXPECT_EQ(a3->ordered, nullptr);
    xmlCut(c);
    xmlFree(c);
    xmlCut(a3);
    xmlFree(a3);

    xmlSetAttribute(b, "k", "v");
    // The flag is set before each call that hands over strdup'd strings. Replacing k with an owned
    // pair and then setting it to null removes it, while o stays.
    xmlSetFlag(b, kXmlTakeOwnership);
    xmlSetAttribute(b, strdup("o"), strdup("owned"));
    xmlSetFlag(b, kXmlTakeOwnership);
    xmlSetAttribute(b, strdup("k"), strdup("v2"));
    EXPECT_STREQ(xmlAttribute(b, "k"), "v2");
    xmlSetAttribute(b, "k", nullptr);
    EXPECT_EQ(xmlAttribute(b, "k"), nullptr);
    EXPECT_STREQ(xmlAttribute(b, "o"), "owned");
    xmlSetText(b, "text");
    char* text = xmlToText(root);
    EXPECT_STREQ(text, "<r><b o=\"owned\">text</b><a></a></r>");
    std::free(text);
    xmlFree(root);
}

TEST(XmlFiles, MissingFileGivesNull)
{
    // An unopenable file gives a null root rather than an error node.
    EXPECT_EQ(xmlParseFile("/nonexistent/orvix/layout.xml"), nullptr);
    EXPECT_STREQ(xmlError(nullptr), "");
}

TEST(XmlFiles, StreamsOfManyStepsParse)
{
    std::string text = "<a>";
    for (int i = 0; i < 500; i++) text += "<b i='" + std::to_string(i) + "'/>";
    text += "</a>";
    // fmemopen reads the 500-child text as a FILE stream. The last child must be reachable at
    // index 499.
    FILE* stream = fmemopen(text.data(), text.size(), "r");
    XmlNode* root = xmlParseStream(stream);
    std::fclose(stream);
    EXPECT_STREQ(xmlError(root), "");
    EXPECT_STREQ(xmlAttribute(xmlIndex(xmlChild(root, "b"), 499), "i"), "499");
    xmlFree(root);
}

}  // namespace
