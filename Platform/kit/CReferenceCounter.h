#pragma once
// Shared ownership for views, bitmaps and drag data: an object starts with
// one reference; remember adds one, forget drops one and deletes the object
// when none is left.

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) : CReferenceCounter() {}
    CReferenceCounter& operator=(const CReferenceCounter&) { return *this; }

    void remember() { ++references; }
    void forget()
    {
        if (--references == 0) delete this;
    }
    int getNbReference() const { return references; }

private:
    int references = 1;
};
