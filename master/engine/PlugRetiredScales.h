#pragma once
// Scale handles taken out of the list for good while other threads may still
// read them: the edit worker (or a state load) hands them in, the editor's
// idle step frees them. The queue grows instead of refusing a handle, and its
// owner frees whatever is left when it goes.

#include "master/engine/MasterEDLEntries.h"

#include <mutex>
#include <vector>

namespace rareri {

class PlugRetiredScales {
public:
    PlugRetiredScales() { handles.reserve(15); }
    ~PlugRetiredScales() { freeAll(); }
    PlugRetiredScales(const PlugRetiredScales&) = delete;
    PlugRetiredScales& operator=(const PlugRetiredScales&) = delete;

    void push(ScaleHandlePtr handle)
    {
        if (!handle) return;
        std::lock_guard<std::mutex> lock(mutex);
        handles.push_back(std::move(handle));
    }
    // Frees every handle handed in so far (outside the lock).
    void freeAll()
    {
        std::vector<ScaleHandlePtr> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(handles);
        }
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return handles.size();
    }

private:
    std::mutex mutex;
    std::vector<ScaleHandlePtr> handles;
};

}  // namespace rareri
