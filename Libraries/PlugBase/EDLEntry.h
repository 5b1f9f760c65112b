#pragma once
// Edit records: every change of a product's model travels as an EDLEntry to
// the edit worker (PlugBaseEDL), which applies it and keeps its inverse for
// undo. Kinds 0 to 7 belong to the framework; products add their own kinds
// (from 8 on) as classes derived from EDLEntry.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

enum EDLKind : int32_t {
    kEDLNone = 0,
    kEDLUndo = 1,         // undo the newest step of the undo history
    kEDLRedo = 2,         // redo the newest step of the redo history
    kEDLGroupStart = 3,   // opens a group that undo and redo treat as one step
    kEDLGroupEnd = 4,     // closes such a group
    kEDLParamChange = 5,  // a parameter gesture; its values live on the parameter undo stack
    kEDLGroup = 6,        // EDLGroupEntry: children applied first to last
    kEDLGroupUndo = 7,    // EDLGroupUndoEntry: children applied last to first
    kEDLFirstProductKind = 8
};

class EDLEntry {
public:
    explicit EDLEntry(int32_t kind, bool newEdit = true, int32_t index = -1, int32_t a = 0, int32_t b = -1)
        : kind(kind), newEdit(newEdit), index(index), a(a), b(b)
    {}
    virtual ~EDLEntry() = default;
    EDLEntry(const EDLEntry&) = default;
    EDLEntry& operator=(const EDLEntry&) = default;

    // One line for the developer log: "EDLEntry: <kind name>, index=<index>\n".
    // Record classes with a payload give their own text.
    virtual std::string describe() const;

    // The name describe() prints for a framework kind; "" for any other kind.
    static const char* kindName(int32_t kind);

    int32_t kind;
    bool newEdit;   // applying it as a new edit clears the redo history
    int32_t index;  // a parameter index (kind 5) or an index chosen by the kind
    int32_t a;
    int32_t b;
};

using EDLEntryPtr = std::unique_ptr<EDLEntry>;
using EDLEntryList = std::deque<EDLEntryPtr>;

// A record that owns child records. Kind 6 applies them first to last; its
// inverse is a kind-7 group, which applies its children last to first.
class EDLGroupEntry : public EDLEntry {
public:
    explicit EDLGroupEntry(bool newEdit = true) : EDLGroupEntry(kEDLGroup, newEdit) {}
    EDLEntryList children;

    // The children are owned: a group is moved between owners, never copied.
    EDLGroupEntry(const EDLGroupEntry&) = delete;
    EDLGroupEntry& operator=(const EDLGroupEntry&) = delete;

protected:
    EDLGroupEntry(int32_t kind, bool newEdit) : EDLEntry(kind, newEdit) {}
};

class EDLGroupUndoEntry : public EDLGroupEntry {
public:
    explicit EDLGroupUndoEntry(bool newEdit = true) : EDLGroupEntry(kEDLGroupUndo, newEdit) {}
};
