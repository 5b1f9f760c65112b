/*
 * Builds a control from the wrapped widget's initial rectangle and tag, with no listener, and
 * copies each size and mouse-area change into both itself and the widget.
 */
#include "Libraries/UI/Editor/iControlWrapper.h"

iControlWrapper::iControlWrapper(iControl* wrapped)
    : CControl(*wrapped->getInitialRect(), nullptr, int32_t(wrapped->getTag())), wrapped(wrapped)
{}

void iControlWrapper::setViewSize(const CRect& rect, bool invalidate)
{
    size = rect;
    wrapped->setViewSize(rect, invalidate);
}

void iControlWrapper::setMouseableArea(const CRect& rect)
{
    mouseableArea = rect;
    wrapped->setMouseableArea(rect);
}
