#pragma once
// The items of a drag that is over a view: views read them with first and
// next. Kinds handed out: 0 file path (UTF-8), 2 text (UTF-8), 3 private
// data, -1 nothing usable, -2 end or error. A buffer belongs to the
// container and stays valid until the next first or next call or the
// container's end.

#include <cstdint>

class CDragContainer {
public:
    enum ItemKind : int32_t { kFile = 0, kText = 2, kPrivate = 3, kUnknown = -1, kError = -2 };

    virtual ~CDragContainer() = default;
    virtual void* first(int32_t& size, int32_t& kind) = 0;
    virtual void* next(int32_t& size, int32_t& kind) = 0;
    // Kind of the item the iteration stands on; -2 when index is not below
    // getCount.
    virtual int32_t getType(int32_t index) const = 0;
    // Number of items a view may take.
    virtual int32_t getCount() const = 0;

    // The modifier keys (kShift, kControl, kAlt) held when the drop was made.
    int32_t getModifiers() const { return modifiers; }
    void setModifiers(int32_t held) { modifiers = held; }

private:
    int32_t modifiers = 0;
};
