#include "tools/orvix-host/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace host {

namespace {

void (*askToStop)(int) = nullptr;

void setBoth(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    // Neither interrupts the other's handler: a second signal waits until the
    // defaults are back and then ends the process.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Another thread may take a second signal while the first one's handler
// runs: the count, not the handler's mask, decides which one asks.
std::atomic<int> stopsSeen{0};

void onFirstStop(int signal)
{
    setBoth(SIG_DFL);
    if (stopsSeen.fetch_add(1) == 0)
        askToStop(signal);
    else
        kill(getpid(), signal);  // with the defaults back: the process ends
}

}  // namespace

void catchStopSignals(void (*firstStop)(int))
{
    askToStop = firstStop;
    setBoth(onFirstStop);
}

}  // namespace host
