#include "Platform/kit/CBitmap.h"

#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex observersLock;
std::vector<CBitmapObserver*>& observers()
{
    static std::vector<CBitmapObserver*> list;
    return list;
}

}  // namespace

CBitmap::~CBitmap()
{
    std::lock_guard lock(observersLock);
    for (CBitmapObserver* observer : observers()) observer->bitmapDestroyed(this);
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    context->drawBitmap(this, dest, offset);
}

void addBitmapObserver(CBitmapObserver* observer)
{
    std::lock_guard lock(observersLock);
    if (observer) observers().push_back(observer);
}

void removeBitmapObserver(CBitmapObserver* observer)
{
    std::lock_guard lock(observersLock);
    auto& list = observers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}
