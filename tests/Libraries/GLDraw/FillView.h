#pragma once
// A view that fills its rectangle with one colour: what the frame tests
// draw and look for.

#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CView.h"

class FillView : public CView {
public:
    FillView(const CRect& r, CColor c) : CView(r), colour(c) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        context->fillRect(size);
        setDirty(false);
    }
    CColor colour;
};
