/*
 * Hands a fixed list of paths to drag consumers through CDragContainer. first rewinds the shared
 * cursor at and calls next, which returns each path's bytes as kFile in turn, then kError with a
 * null pointer once the list is used up. getType and getCount answer by index and leave the cursor
 * alone.
 */
#pragma once
// Test support: a drag of file paths, as the window system hands one over.

#include "Platform/kit/CDragContainer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FileDrag : public CDragContainer {
public:
    explicit FileDrag(std::vector<std::string> paths) : paths(std::move(paths)) {}
    void* first(int32_t& size, int32_t& kind) override
    {
        at = 0;
        return next(size, kind);
    }
    void* next(int32_t& size, int32_t& kind) override
    {
        if (at >= paths.size()) {
            kind = kError;
            size = 0;
            return nullptr;
        }
        kind = kFile;
        size = int32_t(paths[at].size());
        // The size excludes any terminator, and the pointer stays valid only while paths is
        // unchanged.
        return paths[at++].data();
    }
    int32_t getType(int32_t index) const override { return index < getCount() ? kFile : kError; }
    int32_t getCount() const override { return int32_t(paths.size()); }
    std::vector<std::string> paths;
    size_t at = 0;
};
