#include "tools/orvix-host/StopSignals.h"

#include <signal.h>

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

void onFirstStop(int signal)
{
    setBoth(SIG_DFL);
    askToStop(signal);
}

}  // namespace

void catchStopSignals(void (*firstStop)(int))
{
    askToStop = firstStop;
    setBoth(onFirstStop);
}

}  // namespace host
