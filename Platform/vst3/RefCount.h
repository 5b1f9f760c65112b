#pragma once
// The reference count behind every object we hand out through FUnknown.

#include <atomic>

#include "Platform/vst3/Base.h"

namespace vst3 {

class RefCount {
public:
    uint32 add() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Returns the count left; the owner deletes itself when it reaches 0.
    uint32 drop() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32 value() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32> count{1};
};

// Answers queryInterface for `Interface` with `self` (adding a reference).
template <class Interface, class Object>
bool answerInterface(const TUID iid, const InterfaceId& wanted, Object* self, void** obj)
{
    if (!iidEqual(iid, wanted.bytes)) return false;
    *obj = static_cast<Interface*>(self);
    self->addRef();
    return true;
}

}  // namespace vst3
