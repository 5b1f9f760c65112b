// The reader: parses a text in place into an element tree. The text's last
// character is replaced by the terminating zero and remembered, so that every
// name and text can be cut off in place; where the grammar needs a final '>'
// the remembered character stands in for it. Every scan is bounded by the end
// of the text, also where bytes inside it are zero.

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Libraries/UI/Layout/XmlInternal.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == ':' || u >= 128;
}

size_t entityNameLength(const char* p, const char* end)
{
    for (const char* q = p; q < end; q++) {
        if (*q == ';') return static_cast<size_t>(q - p);
        if (isSpace(*q) || *q == '&' || *q == '%' || *q == '<' || *q == '>') return 0;
    }
    return 0;
}

const XmlEntity* findEntity(const std::deque<XmlEntity>& list, std::string_view name)
{
    for (const XmlEntity& entity : list) {
        if (entity.name == name) return &entity;
    }
    return nullptr;
}

class Parser {
public:
    // length must be at least 1, which xmlParseText ensures. The last character is saved in last
    // and overwritten by the zero, end points at it, and root->e marks one past the original text.
    Parser(XmlRoot* root, char* text, size_t length)
        : root(root), s(text), end(text + length - 1), last(text[length - 1])
    {
        *end = '\0';
        root->s = text;
        root->e = text + length;
    }

    void run()
    {
        // Anything before the first '<' is skipped. From here on, p points just after a '<'
        // whenever markup is called.
        char* p = static_cast<char*>(std::memchr(s, '<', static_cast<size_t>(end - s)));
        if (!p) return error(nullptr, "root tag missing");
        p++;
        while (true) {
            p = markup(p);
            if (!p || p >= end) break;
            char* lt = static_cast<char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            if (!lt) break;
            // Text between markup is kept only inside an element: text before the root starts, or
            // after it closes, is dropped. The '<' is overwritten so that the text ends there.
            if (lt > p && root->cur && root->cur->name) {
                *lt = '\0';
                if (!characterContent(p, kXmlText)) return;
            }
            p = lt + 1;
        }
        // A clean run that ends with root->cur null has closed the root element. Otherwise either
        // no element began or one is still open.
        if (failed || !root->cur) return;
        if (!root->cur->name) return error(nullptr, "root tag missing");
        error(end, "unclosed tag <%s>", root->cur->name);
    }

private:
    XmlRoot* root;
    char* s;
    char* end;  // where the remembered last character stood
    char last;
    bool failed = false;
    std::vector<char*> pairs;
    std::string flags;
    std::vector<char*> pendingEnds;

    // The character at p, the remembered one at the end, zero beyond it.
    char at(const char* p) const { return p < end ? *p : p == end ? last : '\0'; }
    char* skipSpaces(char* p) const
    {
        while (isSpace(at(p))) p++;
        return p;
    }
    bool matches(const char* p, const char* word) const
    {
        for (; *word; word++, p++) {
            // Reading past end gives zeros, so a word never matches beyond the text.
            if (p > end || at(p) != *word) return false;
        }
        return true;
    }
    // The first position t >= from at which the characters of seq stand.
    char* find(char* from, const char* seq) const
    {
        for (char* t = from; t <= end; t++) {
            // At end the real character is not in memory, so the full comparison through at() is
            // made there.
            if (t[0] == seq[0] || t == end) {
                if (matches(t, seq)) return t;
            }
        }
        return nullptr;
    }

    void error(const char* point, const char* format, ...)
    {
        char message[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        int line = 1;
        if (point) {
            const char* stop = point < root->e ? point : root->e;
            for (const char* q = s; q < stop; q++) line += *q == '\n';
        }
        // The message is cut to what fits behind the line prefix.
        const int prefix = std::snprintf(root->err, sizeof root->err, "[error near line %d]: ", line);
        const size_t room = sizeof root->err - static_cast<size_t>(prefix) - 1;
        const size_t length = std::min(std::strlen(message), room);
        std::memcpy(root->err + prefix, message, length);
        root->err[static_cast<size_t>(prefix) + length] = '\0';
        failed = true;
    }

    bool decodeFailed(XmlDecodeResult result, const char* point)
    {
        if (result == XmlDecodeResult::tooLarge) error(point, "entity expansion too large");
        if (result == XmlDecodeResult::tooDeep) error(point, "entities nested too deeply");
        return result != XmlDecodeResult::ok;
    }

    // Appends a piece of text to the element's txt, linear in the piece.
    static void appendText(XmlNode* element, char* text, size_t length, bool owned)
    {
        // An empty piece adds nothing, but an owned one is still freed.
        if (length == 0) {
            if (owned) std::free(text);
            return;
        }
        // The first non-empty piece is adopted as it is, whether it points into the input or is an
        // owned buffer, with no copy. A capacity of 0 marks a text that cannot grow in place.
        if (element->txtLength == 0) {
            if (element->flags & kXmlTextOwned) std::free(element->txt);
            element->txt = text;
            element->txtLength = length;
            element->txtCapacity = owned ? length + 1 : 0;
            element->flags = owned ? (element->flags | kXmlTextOwned) : (element->flags & ~kXmlTextOwned);
            return;
        }
        const size_t total = element->txtLength + length;
        // A borrowed text, or an owned one that is full, is copied into a buffer twice the needed
        // size, so building a text from many pieces copies bytes linear in its total. For example,
        // 10 + 5 bytes gives a capacity of 32.
        if (!(element->flags & kXmlTextOwned) || element->txtCapacity < total + 1) {
            const size_t capacity = 2 * (total + 1);
            char* grown = static_cast<char*>(std::malloc(capacity));
            // When memory runs out, the piece is not added and txt keeps what it had.
            if (!grown) {
                if (owned) std::free(text);
                return;
            }
            std::memcpy(grown, element->txt, element->txtLength);
            if (element->flags & kXmlTextOwned) std::free(element->txt);
            element->txt = grown;
            element->txtCapacity = capacity;
            element->flags |= kXmlTextOwned;
        }
        std::memcpy(element->txt + element->txtLength, text, length);
        element->txt[total] = '\0';
        element->txtLength = total;
        if (owned) std::free(text);
    }

    bool characterContent(char* text, XmlDecodeKind kind)
    {
        char* decoded;
        bool owned;
        if (decodeFailed(xmlDecode(root, text, kind, nullptr, &decoded, &owned), text)) return false;
        appendText(root->cur, decoded, std::strlen(decoded), owned);
        return true;
    }

    // p is the character after '<'; answers where the next text starts, or
    // null when parsing stops.
    char* markup(char* p)
    {
        // A '<' just before the last character: nothing more to read.
        if (p >= end) return end;
        const char c = at(p);
        if (isNameStart(c)) return startTag(p);
        if (c == '/') return endTag(p);
        if (matches(p, "!--")) {
            char* t = find(p + 3, "--");
            // A comment must end in "-->"; a "--" followed by anything else ends the parse with an
            // error.
            if (!t || at(t + 2) != '>') return error(p, "unclosed <!--"), nullptr;
            return t + 3;
        }
        if (matches(p, "![CDATA[")) {
            char* t = find(p + 8, "]]>");
            if (!t) return error(p, "unclosed <![CDATA["), nullptr;
            *t = '\0';
            // CDATA content is appended verbatim, without decoding, and is dropped outside an
            // element.
            if (root->cur && root->cur->name) appendText(root->cur, p + 8, static_cast<size_t>(t - p - 8), false);
            return t + 3;
        }
        if (matches(p, "!DOCTYPE")) return doctype(p);
        if (c == '?') {
            char* t = find(p + 1, "?>");
            if (!t) return error(p, "unclosed <?"), nullptr;
            *t = '\0';
            instruction(p + 1);
            return t + 2;
        }
        return error(p, "unexpected <"), nullptr;
    }

    // Types come from the <!ATTLIST> declarations, and the first matching declaration wins; an
    // undeclared attribute counts as CDATA.
    char attributeType(std::string_view element, const char* name) const
    {
        for (const XmlDefaultAttribute& d : root->attr) {
            if (d.element == element && d.name == name) return d.type;
        }
        return ' ';
    }

    // Frees the decoded values gathered so far when a tag is abandoned; values that still point
    // into the input are left alone.
    static void freeOwnedValues(const std::vector<char*>& pairs, const std::string& flags)
    {
        for (size_t i = 0; i < flags.size(); i++) {
            if (flags[i] & kXmlAttributeValueOwned) std::free(pairs[i * 2 + 1]);
        }
    }

    char* startTag(char* p)
    {
        // root->cur is null only after the root element has closed, so markup that follows it is
        // an error.
        if (!root->cur) return error(p, "markup outside of root element"), nullptr;
        char* name = p;
        char* nameEnd = p;
        while (nameEnd < end && !isSpace(*nameEnd) && *nameEnd != '/' && *nameEnd != '>') nameEnd++;
        const std::string_view elementName(name, static_cast<size_t>(nameEnd - name));

        // Reused from tag to tag: parsing allocates only what the tree keeps.
        pairs.clear();
        flags.clear();
        // Names are not cut off while the tag is scanned, because the character after a name ('/'
        // or '>') must still be read. All cuts are made together once the tag is known to be
        // complete.
        pendingEnds.assign(1, nameEnd);  // cut off once the tag's end is read
        char* pos = nameEnd;
        while (true) {
            pos = skipSpaces(pos);
            const char c = at(pos);
            if (c == '\0' || c == '/' || c == '>' || pos >= end) break;
            char* attributeName = pos;
            while (pos < end && *pos && !isSpace(*pos) && *pos != '=' && *pos != '/' && *pos != '>') pos++;
            // An attribute with no value, or with '=' but no quoted value, gets the shared empty
            // text.
            char* value = xmlEmptyText();
            bool owned = false;
            const char after = at(pos);
            // The '=' or space after a name ends the name at once. Spaces and extra '=' are then
            // skipped, so "a = 'x'" and "a='x'" read the same.
            if (after == '=' || isSpace(after)) {
                // At end the zero already stands there.
                if (pos < end) *pos = '\0';
                pos++;
                while (at(pos) == '=' || isSpace(at(pos))) pos++;
                const char quote = at(pos);
                if (quote == '"' || quote == '\'') {
                    // The value runs to the next matching quote; a value with no closing quote
                    // frees what was decoded and ends the parse.
                    char* close =
                        pos < end ? static_cast<char*>(std::memchr(pos + 1, quote, static_cast<size_t>(end - pos - 1)))
                                  : nullptr;
                    if (!close) {
                        freeOwnedValues(pairs, flags);
                        return error(pos, "missing %c", quote), nullptr;
                    }
                    *close = '\0';
                    const XmlDecodeKind kind =
                        attributeType(elementName, attributeName) == '*' ? kXmlTokenAttribute : kXmlCdataAttribute;
                    if (decodeFailed(xmlDecode(root, pos + 1, kind, nullptr, &value, &owned), pos)) {
                        freeOwnedValues(pairs, flags);
                        return nullptr;
                    }
                    pos = close + 1;
                }
            } else {
                // A name followed directly by '/' or '>' is cut there later, once the whole tag
                // has been read.
                pendingEnds.push_back(pos);
            }
            pairs.push_back(attributeName);
            pairs.push_back(value);
            flags.push_back(owned ? static_cast<char>(' ' | kXmlAttributeValueOwned) : ' ');
        }

        const char close = at(pos);
        const bool empty = close == '/';
        // A tag must end in '>' or "/>"; for example, "<a/ x>" ends the parse with "missing >".
        if ((empty && (pos >= end || at(pos + 1) != '>')) || (!empty && close != '>')) {
            freeOwnedValues(pairs, flags);
            return error(pos, "missing >"), nullptr;
        }
        for (char* cut : pendingEnds) {
            // A cut at end is skipped: the zero is already there, and last keeps the real
            // character.
            if (cut < end) *cut = '\0';
        }
        openTag(name, attributeList(pairs, flags));
        // A self-closing element is opened and closed at once.
        if (empty) root->cur = root->cur->parent;
        return pos + (empty ? 2 : 1);
    }

    static char** attributeList(const std::vector<char*>& pairs, const std::string& flags)
    {
        // Elements without attributes share the one empty list, so nothing is allocated for them.
        if (pairs.empty()) return xmlEmptyAttributes();
        // The layout is the pairs, a null, then the flag text, so n attributes take 2n + 2
        // pointers; for example, one attribute gives {name, value, null, " "}.
        char** list = static_cast<char**>(std::malloc((pairs.size() + 2) * sizeof(char*)));
        char* flagText = static_cast<char*>(std::malloc(flags.size() + 1));
        // Only a failed allocation of a few bytes aborts.
        if (!list || !flagText) std::abort();  // a few bytes: nothing sensible is left to do
        std::memcpy(list, pairs.data(), pairs.size() * sizeof(char*));
        std::memcpy(flagText, flags.c_str(), flags.size() + 1);
        list[pairs.size()] = nullptr;
        list[pairs.size() + 1] = flagText;
        return list;
    }

    void openTag(char* name, char** attributes)
    {
        XmlNode* cur = root->cur;
        if (cur->name) {
            // The first element fills the root node itself. Later elements become children, placed
            // at the current length of the parent's text.
            cur = xmlAddChild(cur, name, cur->txtLength);
        } else {
            cur->name = name;
        }
        cur->attr = attributes;
        root->cur = cur;
    }

    char* endTag(char* p)
    {
        char* name = p + 1;
        char* q = name;
        while (q < end && !isSpace(*q) && *q != '>') q++;
        const char c = at(q);
        // c keeps the character that ended the name before it is overwritten.
        if (q < end) *q = '\0';
        // A closing tag must match the innermost open element exactly, case included.
        if (!root->cur || !root->cur->name || std::strcmp(name, root->cur->name) != 0) {
            return error(p, "unexpected closing tag </%s>", name), nullptr;
        }
        root->cur = root->cur->parent;
        // Spaces are allowed between the name and the '>'.
        char* pos = isSpace(c) ? skipSpaces(q + 1) : q;
        if ((isSpace(c) ? at(pos) : c) != '>') return error(pos, "missing >"), nullptr;
        return pos + 1;
    }

    void instruction(char* text)
    {
        char* target = text;
        char* body = text;
        while (*body && !isSpace(*body)) body++;
        if (*body) {
            *body++ = '\0';
            while (isSpace(*body)) body++;
        }
        // The XML declaration only sets standalone, when "yes" follows the word, and is not
        // recorded as an instruction.
        if (std::strcmp(target, "xml") == 0) {
            const char* standalone = std::strstr(body, "standalone");
            if (standalone) {
                standalone += 10;
                while (isSpace(*standalone) || *standalone == '=' || *standalone == '"' || *standalone == '\'') {
                    standalone++;
                }
                if (std::strncmp(standalone, "yes", 3) == 0) root->standalone = 1;
            }
            return;
        }
        // There is one group per target; a new target starts a new group.
        XmlInstructions* entry = nullptr;
        for (XmlInstructions& p : root->pi) {
            if (p.target == target) entry = &p;
        }
        if (!entry) {
            root->pi.emplace_back();
            entry = &root->pi.back();
            entry->target = target;
        }
        entry->texts.emplace_back(body);
        // '>' once the root element's start tag has been read, '<' before it.
        entry->positions.push_back(root->name ? '>' : '<');
        // The pointer list is rebuilt after each addition. The texts live in a deque, whose
        // elements do not move when more are added, so the c_str pointers stay valid.
        entry->list.clear();
        for (const std::string& t : entry->texts) entry->list.push_back(t.c_str());
        entry->list.push_back(nullptr);
    }

    char* doctype(char* p)
    {
        char* t = p + 8;
        while (t < end && *t != '[' && *t != '>') t++;
        const char c = at(t);
        // A doctype without an internal subset is skipped whole.
        if (c == '>') return t + 1;
        if (c != '[' || t >= end) return error(p, "unclosed <!DOCTYPE"), nullptr;
        char* subset = t + 1;
        // The subset ends at the first ']' that is followed, after optional spaces, by '>'; any
        // other ']' belongs to the subset.
        for (char* close = subset; close < end; close++) {
            if (*close != ']') continue;
            char* gt = skipSpaces(close + 1);
            if (at(gt) != '>') continue;
            *close = '\0';
            if (!internalSubset(subset, close)) return nullptr;
            return gt + 1;
        }
        return error(p, "unclosed <!DOCTYPE"), nullptr;
    }

    // Whether the value refers to the named general entity, directly or
    // through other entities; each entity is looked at once.
    bool refersTo(const std::string& name, const std::string& value) const
    {
        // visited keeps each entity's value from being scanned twice, so cycles among earlier
        // entities cannot loop. For example, with b declared as "&a;", declaring a as "&b;" finds
        // b, whose value names a, so the declaration is rejected.
        std::unordered_set<std::string> visited;
        std::vector<const std::string*> pending{&value};
        while (!pending.empty()) {
            const std::string* text = pending.back();
            pending.pop_back();
            const char* q = text->data();
            const char* stop = q + text->size();
            for (; q < stop; q++) {
                if (*q != '&') continue;
                const size_t length = entityNameLength(q + 1, stop);
                if (!length) continue;
                const std::string referenced(q + 1, length);
                if (referenced == name) return true;
                const XmlEntity* entity = findEntity(root->ent, referenced);
                if (entity && visited.insert(referenced).second) pending.push_back(&entity->value);
            }
        }
        return false;
    }

    static char* skipSpacesTo(char* p, const char* limit)
    {
        while (p < limit && isSpace(*p)) p++;
        return p;
    }
    static bool startsWith(const char* p, const char* limit, const char* word)
    {
        const size_t length = std::strlen(word);
        return static_cast<size_t>(limit - p) >= length && std::memcmp(p, word, length) == 0;
    }

    // The internal subset [p, limit), zero at limit.
    bool internalSubset(char* p, char* limit)
    {
        XmlParameterEntities parameters;
        // The scan goes from markup to markup, skipping any text between declarations.
        while (p < limit) {
            while (p < limit && *p != '<' && *p != '%') p++;
            if (p >= limit) break;
            if (startsWith(p, limit, "<!ENTITY")) {
                if (!(p = entityDeclaration(p + 8, limit, parameters))) return false;
            } else if (startsWith(p, limit, "<!ATTLIST")) {
                if (!(p = attributeListDeclaration(p + 9, limit))) return false;
            } else if (startsWith(p, limit, "<!--")) {
                char* t = p + 4;
                while (t + 1 < limit && !(t[0] == '-' && t[1] == '-')) t++;
                // A comment inside the subset must also end in "-->".
                if (t + 2 >= limit || t[2] != '>') return error(p, "unclosed <!--"), false;
                p = t + 3;
            } else if (startsWith(p, limit, "<?")) {
                char* t = p + 2;
                while (t + 1 < limit && !(t[0] == '?' && t[1] == '>')) t++;
                if (t + 1 >= limit) return error(p, "unclosed <?"), false;
                *t = '\0';
                instruction(p + 2);
                p = t + 2;
            } else if (*p == '<') {
                char* gt = static_cast<char*>(std::memchr(p, '>', static_cast<size_t>(limit - p)));
                // Other declarations, such as <!ELEMENT>, are skipped up to their first '>'.
                p = gt ? gt + 1 : limit;
            } else {
                // A parameter-entity reference outside a declaration: what
                // follows may depend on it, so only a standalone document
                // goes on reading.
                if (!root->standalone) break;
                // In a standalone document, the '%' is passed over like any other character.
                p++;
            }
        }
        return true;
    }

    char* entityDeclaration(char* p, char* limit, XmlParameterEntities& parameters)
    {
        p = skipSpacesTo(p, limit);
        // Parameter entities are declared as "<!ENTITY % name"; spaces and '%' before the name are
        // skipped.
        const bool parameter = p < limit && *p == '%';
        char* name = p;
        while (name < limit && (isSpace(*name) || *name == '%')) name++;
        char* nameEnd = name;
        while (nameEnd < limit && *nameEnd && !isSpace(*nameEnd)) nameEnd++;
        char* v = skipSpacesTo(nameEnd, limit);
        const char quote = v < limit ? *v : '\0';
        if (quote != '"' && quote != '\'') {
            // An external entity: skipped.
            char* gt = static_cast<char*>(std::memchr(nameEnd, '>', static_cast<size_t>(limit - nameEnd)));
            return gt ? gt + 1 : limit;
        }
        const std::string entityName(name, static_cast<size_t>(nameEnd - name));
        char* value = v + 1;
        char* close = static_cast<char*>(std::memchr(value, quote, static_cast<size_t>(limit - value)));
        // A value with no closing quote runs to the end of the subset.
        if (close) *close = '\0';
        char* decoded;
        bool owned;
        // Entity values expand character references and the parameter entities declared so far.
        // General entity references stay as written, to be expanded where the entity is used.
        if (decodeFailed(xmlDecode(root, value, kXmlEntityValue, &parameters, &decoded, &owned), value)) return nullptr;
        XmlEntity entity{entityName, decoded};
        if (owned) std::free(decoded);
        // Only general entities are checked for cycles, because their references stay unexpanded
        // in stored values.
        if (!parameter && refersTo(entityName, entity.value)) {
            error(value, "circular entity declaration &%s;", entityName.c_str());
            return nullptr;
        }
        (parameter ? parameters.list : root->ent).push_back(std::move(entity));
        return close ? close + 1 : limit;
    }

    char* attributeListDeclaration(char* p, char* limit)
    {
        char* element = skipSpacesTo(p, limit);
        if (element >= limit || !*element) return error(element, "unclosed <!ATTLIST"), nullptr;
        char* s = element;
        while (s < limit && *s && !isSpace(*s) && *s != '>') s++;
        // An <!ATTLIST> with no attribute definitions ends here, at its '>'.
        if (s < limit && *s == '>') return s;
        const std::string elementName(element, static_cast<size_t>(s - element));
        while (true) {
            char* n = skipSpacesTo(s < limit ? s + 1 : limit, limit);
            if (n >= limit || !*n || *n == '>') return n;
            char* nameEnd = n;
            while (nameEnd < limit && *nameEnd && !isSpace(*nameEnd)) nameEnd++;
            if (nameEnd >= limit || !*nameEnd) return error(element, "malformed <!ATTLIST"), nullptr;
            XmlDefaultAttribute declared;
            declared.element = elementName;
            declared.name.assign(n, static_cast<size_t>(nameEnd - n));

            s = skipSpacesTo(nameEnd + 1, limit);
            const bool cdata = startsWith(s, limit, "CDATA");
            // Any type other than CDATA, such as ID or an enumeration, counts as a token type.
            declared.type = cdata ? ' ' : '*';
            if (startsWith(s, limit, "NOTATION")) s = skipSpacesTo(s + 8, limit);
            if (s < limit && *s == '(') {
                // An enumeration such as (a|b) is skipped up to its ')'.
                s = static_cast<char*>(std::memchr(s, ')', static_cast<size_t>(limit - s)));
                if (!s) return error(element, "malformed <!ATTLIST"), nullptr;
            } else {
                while (s < limit && *s && !isSpace(*s)) s++;
            }
            while (s < limit && (isSpace(*s) || *s == ')')) s++;
            if (startsWith(s, limit, "#FIXED")) s = skipSpacesTo(s + 6, limit);

            if (s < limit && *s == '#') {
                // A keyword default (#REQUIRED, #IMPLIED): CDATA needs no entry.
                while (s + 1 < limit && s[1] && !isSpace(s[1]) && s[1] != '>') s++;
                // A keyword default on a CDATA attribute adds nothing. A token attribute is still
                // recorded, without a value, so that its type is known when its values are
                // decoded.
                if (cdata) continue;
            } else if (s < limit && (*s == '"' || *s == '\'')) {
                char* value = s + 1;
                char* close = static_cast<char*>(std::memchr(value, *s, static_cast<size_t>(limit - value)));
                if (!close) return error(element, "malformed <!ATTLIST"), nullptr;
                *close = '\0';
                char* decoded;
                bool owned;
                const XmlDecodeKind kind = cdata ? kXmlCdataAttribute : kXmlTokenAttribute;
                if (decodeFailed(xmlDecode(root, value, kind, nullptr, &decoded, &owned), value)) return nullptr;
                declared.value = decoded;
                declared.hasValue = true;
                if (owned) std::free(decoded);
                // s stays on the closing quote, and the next round starts one past it.
                s = close;
            } else {
                return error(element, "malformed <!ATTLIST"), nullptr;
            }
            root->attr.push_back(std::move(declared));
        }
    }
};

}  // namespace

XmlNode* xmlParseText(char* text, size_t length)
{
    // xmlNew with no name gives the tree's root record, which the parser fills in.
    XmlRoot* root = static_cast<XmlRoot*>(xmlNew(nullptr));
    root->m = text;
    root->len = static_cast<long>(length);
    char* work = text;
    // A first byte of 0xFE or 0xFF is taken as a UTF-16 byte-order mark. The UTF-8 copy in root->u
    // is parsed, and the input stays unchanged.
    if (text && length > 0 &&
        (static_cast<unsigned char>(text[0]) == 0xFE || static_cast<unsigned char>(text[0]) == 0xFF)) {
        root->u = xmlUtf16ToUtf8(reinterpret_cast<unsigned char*>(text), length, &length);
        work = root->u;
    }
    // Empty input, or a failed conversion, still gives a tree that carries the error.
    if (!work || length == 0) {
        std::snprintf(root->err, sizeof root->err, "[error near line 1]: root tag missing");
        return root;
    }
    // The check above ensures that the parser gets at least one character.
    Parser(root, work, length).run();
    return root;
}
