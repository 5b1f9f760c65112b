#include "Libraries/PlugBase/IdleTimer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Libraries/PlugBase/PlugBase.h"
#include "Platform/os/IdleRunLoop.h"
#include "Platform/os/ThreadTimerSource.h"

namespace {

// Recursive: an idle call may add or remove instances during a firing.
std::recursive_mutex listMutex;
std::vector<PlugBase*>& liveInstances()
{
    static std::vector<PlugBase*> list;
    return list;
}

// On a timer thread of our own (a host that offers no run loop, as DAWs do
// while no plug-in window is open) an editor whose window is not open gets
// its idle step at every tenth firing only: its work then (records for views
// that are not there, the status line) costs a DAW with several instances
// the most. The instances' own idle keeps every firing.
constexpr unsigned kClosedEditorFirings = 10;
unsigned firingCount = 0;  // under listMutex

// One firing: each instance's host requests and idle call, then its editor.
// The length is read anew for every position, since an idle call may change
// the list.
void fire()
{
    std::lock_guard<std::recursive_mutex> guard(listMutex);
    const bool closedEditorsDue = !onOwnTimerThread() || firingCount++ % kClosedEditorFirings == 0;
    std::vector<PlugBase*>& list = liveInstances();
    for (size_t i = 0; i < list.size(); ++i) {
        PlugBase* effect = list[i];
        effect->takeHostRequests();
        effect->idle();
        if (AEffEditor* editor = effect->getEditor(); editor && (closedEditorsDue || editor->isOpen())) editor->idle();
    }
}

void startTimer()
{
    if (idleInstanceCount() > 0) IdleRunLoop::start(fire);
}

}  // namespace

void addIdleInstance(PlugBase* effect)
{
    if (!effect) return;
    // The list is made before the run loop, so at exit the loop (and a timer
    // thread of its own) ends before the list goes.
    liveInstances();
    IdleRunLoop::stop();
    {
        std::lock_guard<std::recursive_mutex> guard(listMutex);
        liveInstances().push_back(effect);
    }
    startTimer();
}

void removeIdleInstance(PlugBase* effect)
{
    IdleRunLoop::stop();
    {
        std::lock_guard<std::recursive_mutex> guard(listMutex);
        std::vector<PlugBase*>& list = liveInstances();
        list.erase(std::remove(list.begin(), list.end(), effect), list.end());
    }
    startTimer();
}

size_t idleInstanceCount()
{
    std::lock_guard<std::recursive_mutex> guard(listMutex);
    return liveInstances().size();
}
