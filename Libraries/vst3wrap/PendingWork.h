#pragma once
// A private interface of our plug-ins for our own host: orvix-host runs
// faster than real time, so between blocks it waits until each plug-in has
// applied the work handed to it (the effect's worker has no record left),
// where a real-time host would simply have given the plug-in the time.

#include "Platform/vst3/Base.h"

namespace vst3 {

class IPendingWork : public FUnknown {
public:
    virtual tresult waitUntilApplied() = 0;
};
ORVIX_VST3_IID(IPendingWork, 0x4F525658, 0x50574B31, 0x9A3C5E21, 0x7D04B6E8);

}  // namespace vst3
