#pragma once
// Views that own a bitmap of their size take size changes only in their
// drawing, so that the bitmap and the size change on the thread that
// draws: setViewSize stores the rectangle, getViewSize answers it, and the
// next drawing applies it (applyPendingSize).

#include <utility>

#include "Platform/kit/KitTypes.h"

template <class View>
class DeferredResize : public View {
public:
    template <class... Args>
    explicit DeferredResize(Args&&... args) : View(std::forward<Args>(args)...), pendingRect(View::getViewSize())
    {}

    void setViewSize(const CRect& rect, bool = true) override
    {
        pendingRect = rect;
        sizePending = true;
    }
    const CRect& getViewSize() const override { return pendingRect; }
    bool checkUpdate(const CRect& updateRect) const override { return sizePending || View::checkUpdate(updateRect); }

protected:
    // Applies a stored size; true when there was one (the owner then drops
    // its bitmap).
    bool applyPendingSize()
    {
        if (!sizePending) return false;
        sizePending = false;
        View::setViewSize(pendingRect, true);
        return true;
    }

private:
    CRect pendingRect;
    bool sizePending = false;
};
