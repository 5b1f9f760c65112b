/*
 * Asks the frame's backend to open or close full screen for this editor. Both calls fail when
 * there is no frame or no backend, and opening succeeds only when the backend returns a non-empty
 * result.
 */
#include "Libraries/UI/Editor/VaneEd.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/CFrameBackend.h"

bool VaneEd::enterFullScreen(int screenIndex)
{
    CFrame* shown = getFrame();
    if (!shown || !shown->getBackend()) return false;
    return !shown->getBackend()->openFullScreen(this, screenIndex).isEmpty();
}

bool VaneEd::leaveFullScreen()
{
    CFrame* shown = getFrame();
    return shown && shown->getBackend() && shown->getBackend()->closeFullScreen();
}
