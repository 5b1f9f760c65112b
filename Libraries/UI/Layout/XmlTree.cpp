// The element tree: making, linking, looking up, editing and freeing.

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "Libraries/UI/Layout/Xml.h"
#include "Libraries/UI/Layout/XmlInternal.h"

namespace {

// Attribute lists hold name/value pointer pairs ended by a null name, followed by a pointer to a
// flag string with one character per attribute; the shared empty list below ends at once and
// points at this empty flag string.
char emptyFlags[] = "";
char emptyText[] = "";
// The one attribute list of every element without attributes.
char* emptyAttributes[] = {nullptr, emptyFlags};

// Counts pairs up to the null name; for {"a","1","b","2",nullptr,flags} it returns 2.
size_t attributeCount(char** attr)
{
    size_t n = 0;
    while (attr[n * 2]) n++;
    return n;
}

// The flag string sits just after the terminating null name, so for two pairs it is entry 5.
char* attributeFlags(char** attr) { return attr[attributeCount(attr) * 2 + 1]; }

void freeAttributes(char** attr)
{
    // The shared empty list belongs to no element, so it is never released here.
    if (!attr || attr == emptyAttributes) return;
    size_t count = attributeCount(attr);
    const char* flags = attr[count * 2 + 1];
    for (size_t i = 0; i < count; i++) {
        // Each flag character says whether this element holds the name and the value it points to;
        // anything not marked belongs to someone else.
        if (flags[i] & kXmlAttributeNameOwned) std::free(attr[i * 2]);
        if (flags[i] & kXmlAttributeValueOwned) std::free(attr[i * 2 + 1]);
    }
    std::free(attr[count * 2 + 1]);
    std::free(attr);
}

void freeElementOwnData(XmlNode* element)
{
    freeAttributes(element->attr);
    if (element->flags & kXmlTextOwned) std::free(element->txt);
    if (element->flags & kXmlNameOwned) std::free(element->name);
}

// Relinks the first-of-each-name chain of a parent from its children in
// document order, so that it starts at the first child and follows offsets,
// and finds the last child and the last element of each name again.
void relinkNameHeads(XmlNode* parent)
{
    XmlNode* first = parent->child;
    XmlNode* lastHead = nullptr;
    for (XmlNode* c = first; c; c = c->ordered) {
        bool seen = false;
        // Scans the heads linked so far, from first to lastHead, for one with the same name; the
        // cost grows with children times distinct names.
        for (XmlNode* h = lastHead ? first : nullptr; h; h = h == lastHead ? nullptr : h->sibling) {
            if (std::strcmp(h->name, c->name) == 0) {
                seen = true;
                break;
            }
        }
        if (seen) continue;
        if (lastHead) lastHead->sibling = c;
        lastHead = c;
    }
    if (lastHead) lastHead->sibling = nullptr;
    // Only heads keep lastOfName, so every child's entry is cleared before the heads get theirs
    // back.
    parent->lastChild = nullptr;
    for (XmlNode* c = first; c; c = c->ordered) {
        parent->lastChild = c;
        c->lastOfName = nullptr;
    }
    // Relies on the same-name next chains still being intact; each head's last element is found by
    // walking its chain to the end.
    for (XmlNode* h = first; h; h = h->sibling) {
        h->lastOfName = h;
        while (h->lastOfName->next) h->lastOfName = h->lastOfName->next;
    }
}

}  // namespace

char* xmlEmptyText() { return emptyText; }
char** xmlEmptyAttributes() { return emptyAttributes; }

// The topmost node reached through parent links is treated as the XmlRoot made by xmlNew.
XmlRoot* xmlRootOf(XmlNode* element)
{
    if (!element) return nullptr;
    while (element->parent) element = element->parent;
    return static_cast<XmlRoot*>(element);
}

// The name pointer is stored, not copied.
XmlNode* xmlNew(const char* name)
{
    XmlRoot* root = new XmlRoot;
    root->name = const_cast<char*>(name);
    // The root's own attribute list; XmlRoot::attr is the declared defaults.
    root->XmlNode::attr = emptyAttributes;
    root->txt = emptyText;
    root->cur = root;
    // The five predefined XML entities are always known, each mapped to its character reference.
    root->ent = {{"lt", "&#60;"}, {"gt", "&#62;"}, {"quot", "&#34;"}, {"apos", "&#39;"}, {"amp", "&#38;"}};
    return root;
}

// Does not unlink the element from its parent's lists; a child still in a tree is detached with
// xmlCut before it is freed.
void xmlFree(XmlNode* element)
{
    if (!element) return;
    // Children and following siblings, iteratively along the document order
    // so that long sibling lists do not deepen the stack.
    XmlNode* c = element->child;
    while (c) {
        // The following child is read before c is deleted by the recursive call.
        XmlNode* following = c->ordered;
        c->ordered = nullptr;
        xmlFree(c);
        c = following;
    }
    freeElementOwnData(element);
    if (element->parent) {
        delete element;
        return;
    }
    XmlRoot* root = static_cast<XmlRoot*>(element);
    // The root's own buffers go last, after every descendant has been freed.
    if (root->len == -1) std::free(root->m);
    std::free(root->u);
    delete root;
}

// Walks only the first-of-each-name chain, so it returns the first element of that name in
// document order.
XmlNode* xmlChild(XmlNode* element, const char* name)
{
    if (!element || !name) return nullptr;
    for (XmlNode* c = element->child; c; c = c->sibling) {
        if (std::strcmp(c->name, name) == 0) return c;
    }
    return nullptr;
}

// Follows the same-name chain n times; xmlIndex(e, 2) gives the third of e's name, a negative n
// gives null and running off the chain gives null.
XmlNode* xmlIndex(XmlNode* element, int n)
{
    for (; element && n > 0; n--) element = element->next;
    return n < 0 ? nullptr : element;
}

const XmlDefaultAttribute* xmlDefaultAttribute(XmlRoot* root, const char* element, const char* name)
{
    if (!root || !element || !name) return nullptr;
    for (const XmlDefaultAttribute& d : root->attr) {
        if (d.element == element && d.name == name) return &d;
    }
    return nullptr;
}

// The element's own list is searched first, so a set attribute hides a declared default; a default
// declared without a value reads as null.
const char* xmlAttribute(XmlNode* element, const char* name)
{
    if (!element || !element->attr || !name) return nullptr;
    for (size_t i = 0; element->attr[i]; i += 2) {
        if (std::strcmp(element->attr[i], name) == 0) return element->attr[i + 1];
    }
    const XmlDefaultAttribute* d = xmlDefaultAttribute(xmlRootOf(element), element->name, name);
    return d && d->hasValue ? d->value.c_str() : nullptr;
}

// Arguments come as name, index pairs ended by a null or empty name, e.g. xmlGetPath(root, "a", 0,
// "b", 2, "") yields the third b inside the first a; a negative index stops there with the first
// element of that name.
XmlNode* xmlGetPath(XmlNode* element, ...)
{
    va_list steps;
    va_start(steps, element);
    while (element) {
        const char* name = va_arg(steps, const char*);
        if (!name || !*name) break;
        int index = va_arg(steps, int);
        element = xmlChild(element, name);
        if (index < 0) break;
        element = xmlIndex(element, index);
    }
    va_end(steps);
    return element;
}

const char** xmlProcessingInstructions(XmlNode* element, const char* target)
{
    // Callers always get a list whose first entry can be read; with no root, no target or no match
    // it is this static list holding only nullptr.
    static const char* none[] = {nullptr};
    XmlRoot* root = xmlRootOf(element);
    if (!root || !target) return none;
    for (XmlInstructions& p : root->pi) {
        if (p.target == target) return p.list.data();
    }
    return none;
}

const char* xmlError(XmlNode* element)
{
    XmlRoot* root = xmlRootOf(element);
    // With no element there is no root, and an empty message is returned.
    return root ? root->err : "";
}

// The name is stored, not copied; the new element starts with the shared empty attribute list and
// text.
XmlNode* xmlAddChild(XmlNode* parent, const char* name, size_t offset)
{
    if (!parent) return nullptr;
    XmlNode* element = new XmlNode;
    element->name = const_cast<char*>(name);
    element->attr = emptyAttributes;
    element->txt = emptyText;
    return xmlInsert(element, parent, offset);
}

XmlNode* xmlInsert(XmlNode* element, XmlNode* parent, size_t offset)
{
    if (!element) return nullptr;
    // Every link is cleared, so an element taken out by xmlCut can be inserted again from scratch;
    // with no parent it stays detached.
    element->next = element->sibling = element->ordered = element->lastOfName = nullptr;
    element->off = offset;
    element->parent = parent;
    if (!parent) return element;

    // The first element of the same name, found before anything moves.
    XmlNode* oldFirst = parent->child;
    XmlNode* head = oldFirst;
    while (head && std::strcmp(head->name, element->name) != 0) head = head->sibling;

    // Document order: after the last child whose offset is not greater
    // (the reader always appends at the end).
    if (!oldFirst || offset < oldFirst->off) {
        element->ordered = oldFirst;
        parent->child = element;
    } else {
        // Starting at the last child when its offset allows keeps appending in reading order to
        // one step.
        XmlNode* c = parent->lastChild && parent->lastChild->off <= offset ? parent->lastChild : oldFirst;
        while (c->ordered && c->ordered->off <= offset) c = c->ordered;
        element->ordered = c->ordered;
        c->ordered = element;
    }
    if (!element->ordered) parent->lastChild = element;

    // Same-name chain: after the last of its name whose offset is not greater.
    if (head && head->off <= offset) {
        XmlNode* c = head->lastOfName && head->lastOfName->off <= offset ? head->lastOfName : head;
        while (c->next && c->next->off <= offset) c = c->next;
        element->next = c->next;
        c->next = element;
        if (!element->next) head->lastOfName = element;
        return element;
    }

    // First of its name: it takes the old first's place among the name
    // heads, which stay ordered by offset and start at the first child.
    element->next = head;
    // The old head hands over its chain end, since only heads keep lastOfName.
    element->lastOfName = head ? head->lastOfName : element;
    if (head) head->lastOfName = nullptr;
    // The old head is taken out of the head list so that the new element can take its place by
    // offset.
    XmlNode* first = oldFirst;
    if (head) {
        if (first == head) {
            first = head->sibling;
        } else {
            XmlNode* c = first;
            while (c->sibling != head) c = c->sibling;
            c->sibling = head->sibling;
        }
        head->sibling = nullptr;
    }
    // Example: children B@5, A@10, inserting A@2: A@10 leaves the head list, and since 2 < 5 the
    // new A leads the heads, matching parent->child set above.
    if (!first || offset < first->off) {
        element->sibling = first;
    } else {
        XmlNode* c = first;
        while (c->sibling && c->sibling->off <= offset) c = c->sibling;
        element->sibling = c->sibling;
        c->sibling = element;
    }
    return element;
}

// The text is stored, not copied, and any text the element held is released first.
void xmlSetText(XmlNode* element, const char* text)
{
    if (!element) return;
    if (element->flags & kXmlTextOwned) std::free(element->txt);
    element->flags &= ~kXmlTextOwned;
    element->txt = text ? const_cast<char*>(text) : emptyText;
    element->txtLength = std::strlen(element->txt);
    element->txtCapacity = 0;
}

void xmlSetAttribute(XmlNode* element, const char* name, const char* value)
{
    if (!element || !name) return;
    // Ownership is taken for this one call only: the flag is cleared here whether or not anything
    // changes.
    const bool take = element->flags & kXmlTakeOwnership;
    element->flags &= ~kXmlTakeOwnership;
    char** attr = element->attr;
    size_t count = attributeCount(attr);
    size_t i = 0;
    while (i < count && std::strcmp(attr[i * 2], name) != 0) i++;

    // The name is new: a null value means nothing to remove, otherwise the list grows by one pair.
    if (i == count) {
        if (!value) {
            if (take) std::free(const_cast<char*>(name));
            return;
        }
        const char* oldFlags = attributeFlags(attr);
        // Room for the old pairs, the new pair and the terminating pair with its flags pointer; on
        // a failed allocation the list is left as it was.
        char** grown = static_cast<char**>(std::malloc((count + 2) * 2 * sizeof(char*)));
        char* flags = static_cast<char*>(std::malloc(count + 2));
        if (!grown || !flags) {
            std::free(grown);
            std::free(flags);
            return;
        }
        std::memcpy(grown, attr, count * 2 * sizeof(char*));
        std::memcpy(flags, oldFlags, count);
        // Flag characters start as a space, with ownership bits added.
        flags[count] = take ? static_cast<char>(' ' | kXmlAttributeNameOwned) : ' ';
        flags[count + 1] = '\0';
        grown[count * 2] = const_cast<char*>(name);
        grown[count * 2 + 1] = nullptr;
        grown[count * 2 + 2] = nullptr;
        grown[count * 2 + 3] = flags;
        // The shared empty list and empty flag string are not released.
        if (attr != emptyAttributes) {
            std::free(oldFlags == emptyFlags ? nullptr : const_cast<char*>(oldFlags));
            std::free(attr);
        }
        element->attr = attr = grown;
        count++;
    } else if (take) {
        std::free(const_cast<char*>(name));  // the existing name stays
    }

    char* flags = attributeFlags(attr);
    // A value the element held is released before it is replaced or removed.
    if (flags[i] & kXmlAttributeValueOwned) std::free(attr[i * 2 + 1]);
    flags[i] &= ~kXmlAttributeValueOwned;
    if (value) {
        attr[i * 2 + 1] = const_cast<char*>(value);
        if (take) flags[i] |= kXmlAttributeValueOwned;
        return;
    }
    // Removal: the pair and its flag character go; the list closes up.
    if (flags[i] & kXmlAttributeNameOwned) std::free(attr[i * 2]);
    // Example: removing pair 0 of 2 moves pair 1 down, moves its flag and the NUL down, and writes
    // the null name and flags pointer into slot 1; the block is not shrunk.
    std::memmove(attr + i * 2, attr + i * 2 + 2, (count - i - 1) * 2 * sizeof(char*));
    std::memmove(flags + i, flags + i + 1, count - i);  // includes the NUL
    attr[(count - 1) * 2] = nullptr;
    attr[(count - 1) * 2 + 1] = flags;
}

// Bits are only added here; kXmlTakeOwnership set this way is used up by the next xmlSetAttribute
// on the element.
void xmlSetFlag(XmlNode* element, short flags)
{
    if (element) element->flags |= flags;
}

void xmlCut(XmlNode* element)
{
    if (!element) return;
    XmlNode* parent = element->parent;
    if (parent) {
        if (parent->child == element) {
            parent->child = element->ordered;
        } else {
            XmlNode* c = parent->child;
            while (c && c->ordered != element) c = c->ordered;
            if (c) c->ordered = element->ordered;
        }
        // The same-name predecessor is found by scanning all children for one whose next is this
        // element.
        for (XmlNode* h = parent->child; h; h = h->ordered) {
            if (h->next == element) {
                h->next = element->next;
                break;
            }
        }
        // If the element was a name head, the next one of its name in document order becomes the
        // head.
        relinkNameHeads(parent);
    }
    // The parent pointer is left set, so xmlRootOf and default attributes still resolve through
    // the old tree.
    element->next = element->sibling = element->ordered = element->lastOfName = nullptr;
}
