/*
 * Each drawing primitive appends one Operation to the public list. make stamps it with the frame,
 * fill and font colours current at that moment, so later colour changes leave earlier entries as
 * they were. ofKind and texts filter the list and keep drawing order.
 */
#include "Platform/kit/CRecordingContext.h"

CRecordingContext::Operation CRecordingContext::make(Kind kind, const CRect& r) const
{
    Operation op{kind, r};
    op.frameColor = getFrameColor();
    op.fillColor = getFillColor();
    op.fontColor = getFontColor();
    return op;
}

void CRecordingContext::line(const CPoint& from, const CPoint& to)
{
    // The start goes into left/top and the end into right/bottom, so a line from (2,3) to (8,9) is
    // kept as {2,3,8,9}.
    operations.push_back(make(kLine, {from.x, from.y, to.x, to.y}));
}

void CRecordingContext::rect(const CRect& r, CDrawStyle style)
{
    Operation op = make(kRect, r);
    op.style = style;
    operations.push_back(op);
}

void CRecordingContext::ellipse(const CRect& r, CDrawStyle style)
{
    Operation op = make(kEllipse, r);
    op.style = style;
    operations.push_back(op);
}

// The alignment is dropped; only the text and its rectangle are kept.
void CRecordingContext::text(const std::string& s, const CRect& r, CHoriTxtAlign)
{
    Operation op = make(kText, r);
    op.text = s;
    operations.push_back(op);
}

void CRecordingContext::bitmap(CBitmap* b, const CRect& dest, const CPoint& bitmapOffset)
{
    Operation op = make(kBitmap, dest);
    op.bitmap = b;
    op.bitmapOffset = bitmapOffset;
    operations.push_back(op);
}

// Returns copies, so changing the result leaves the recorded operations untouched.
std::vector<CRecordingContext::Operation> CRecordingContext::ofKind(Kind kind) const
{
    std::vector<Operation> found;
    for (const auto& op : operations)
        if (op.kind == kind) found.push_back(op);
    return found;
}

std::vector<std::string> CRecordingContext::texts() const
{
    std::vector<std::string> found;
    for (const auto& op : operations)
        if (op.kind == kText) found.push_back(op.text);
    return found;
}
