#pragma once
// Test support: a drag of listed items, each a kind and its bytes, as the
// window system hands one over; the modifier keys are the container's.

#include "Platform/kit/CDragContainer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Items of a drop: (kind, bytes).
class ListedDrag : public CDragContainer {
public:
    void add(int32_t kind, std::string bytes) { items.push_back({kind, std::move(bytes)}); }
    void* first(int32_t& size, int32_t& kind) override
    {
        at = 0;
        return next(size, kind);
    }
    void* next(int32_t& size, int32_t& kind) override
    {
        if (at >= items.size()) {
            size = 0;
            kind = kError;
            return nullptr;
        }
        auto& item = items[at++];
        size = int32_t(item.second.size());
        kind = item.first;
        return item.second.data();
    }
    int32_t getType(int32_t index) const override
    {
        return size_t(index) < items.size() ? items[size_t(index)].first : kError;
    }
    int32_t getCount() const override { return int32_t(items.size()); }

private:
    std::vector<std::pair<int32_t, std::string>> items;
    size_t at = 0;
};
