#pragma once
// A draw context that keeps a list of what was drawn, for tests and for
// checking what a frame paints without a window or a GPU. Every operation is
// kept with the colours in effect and its rectangle in context coordinates.

#include "Platform/kit/CDrawContext.h"

#include <string>
#include <vector>

class CRecordingContext : public CDrawContext {
public:
    enum Kind { kLine, kRect, kEllipse, kText, kBitmap };
    struct Operation {
        Kind kind;
        CRect rect;  // for lines: left/top the start, right/bottom the end
        CDrawStyle style = kDrawStroked;
        CColor frameColor;
        CColor fillColor;
        CColor fontColor;
        std::string text;
        CBitmap* bitmap = nullptr;
        CPoint bitmapOffset;
    };

    std::vector<Operation> operations;

    // Operations of one kind, in drawing order.
    std::vector<Operation> ofKind(Kind kind) const;
    // Texts drawn, in drawing order.
    std::vector<std::string> texts() const;
    void clear() { operations.clear(); }

protected:
    void line(const CPoint& from, const CPoint& to) override;
    void rect(const CRect& r, CDrawStyle style) override;
    void ellipse(const CRect& r, CDrawStyle style) override;
    void text(const std::string& text, const CRect& r, CHoriTxtAlign align) override;
    void bitmap(CBitmap* bitmap, const CRect& dest, const CPoint& bitmapOffset) override;

private:
    Operation make(Kind kind, const CRect& r) const;
};
