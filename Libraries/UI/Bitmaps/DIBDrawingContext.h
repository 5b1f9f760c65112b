#pragma once
// A draw context that draws pixel bitmaps itself (the OpenGL context draws
// them as textures). CDIB::draw hands a bitmap to such a context; on any
// other context the kit draws it. No process-wide hook: the context that is
// drawing decides.

#include "Platform/kit/KitTypes.h"

class CDIB;

class DIBDrawingContext {
public:
    virtual void drawDIB(CDIB& bitmap, const CRect& dest, const CPoint& offset) = 0;

protected:
    ~DIBDrawingContext() = default;
};
