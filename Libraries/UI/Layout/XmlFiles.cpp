// Parsing from streams, descriptors and files: the text is read into a
// buffer that the tree owns (len -1) and frees with it.

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Libraries/UI/Layout/Xml.h"

namespace {

// The text is parsed first, and the tree is then made the buffer's owner: m points at the buffer,
// and len -1 marks it to be freed with the tree.
XmlNode* parseOwnedBuffer(char* buffer, size_t length)
{
    XmlNode* root = xmlParseText(buffer, length);
    static_cast<XmlRoot*>(root)->m = buffer;
    static_cast<XmlRoot*>(root)->len = -1;
    return root;
}

}  // namespace

XmlNode* xmlParseStream(FILE* stream)
{
    // The buffer grows by 1024 bytes each time it fills, so every read has room. Reading ends when
    // fread returns nothing, at end of file or on an error.
    constexpr size_t step = 1024;
    size_t length = 0;
    size_t capacity = step;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    while (buffer && stream) {
        size_t got = std::fread(buffer + length, 1, capacity - length, stream);
        length += got;
        if (got == 0) break;
        if (length == capacity) {
            char* grown = static_cast<char*>(std::realloc(buffer, capacity += step));
            if (!grown) std::free(buffer);
            buffer = grown;
        }
    }
    // Running out of memory still gives a tree, one that reports a missing root tag. A null stream
    // parses the empty buffer instead.
    if (!buffer) return xmlParseText(nullptr, 0);
    return parseOwnedBuffer(buffer, length);
}

XmlNode* xmlParseDescriptor(int descriptor)
{
    struct stat status;
    // A descriptor that cannot be examined gives an error tree rather than null.
    if (fstat(descriptor, &status) != 0 || status.st_size < 0) return xmlParseText(nullptr, 0);
    const size_t size = static_cast<size_t>(status.st_size);
    // At least one byte is allocated, so an empty file still has a buffer for the tree to own.
    char* buffer = static_cast<char*>(std::malloc(size ? size : 1));
    if (!buffer) return xmlParseText(nullptr, 0);
    size_t length = 0;
    while (length < size) {
        ssize_t got = read(descriptor, buffer + length, size - length);
        // A failed or short read ends the loop, and what was read so far is parsed.
        if (got <= 0) break;
        length += static_cast<size_t>(got);
    }
    return parseOwnedBuffer(buffer, length);
}

XmlNode* xmlParseFile(const char* path)
{
    int descriptor = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    // Null is returned only here: for a null path or a file that cannot be opened.
    if (descriptor < 0) return nullptr;
    XmlNode* root = xmlParseDescriptor(descriptor);
    close(descriptor);
    return root;
}
