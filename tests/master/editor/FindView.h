#pragma once
// The first view of a type below a view (the editor's frame), depth first;
// null when there is none.

#include "Platform/kit/CViewContainer.h"

template <typename View>
View* findView(CView* view)
{
    if (auto* found = dynamic_cast<View*>(view)) return found;
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren())
            if (View* found = findView<View>(child)) return found;
    return nullptr;
}
