#pragma once
// The POSIX shared-memory segment through which the processes of one user
// share the tuning record.

#include "libOrvix/TuningSegment.h"

#include <string>

// "/orvix-<uid>" for this user; $ORVIX_SEGMENT names another one (tests give
// each run its own), and an empty $ORVIX_SEGMENT asks for no sharing: the
// answer is then empty.
std::string tuningSegmentName();

struct SegmentAttachment {
    TuningSegment* segment = nullptr;  // mapped for the rest of the process, or null
    std::string problem;               // why there is none, for the user
};

// Opens the named segment, creating and initialising it when it does not
// exist yet (mode 0600). An existing segment is used only when it belongs
// to this user, nobody else can write it, and its header gives this
// library's version and size.
SegmentAttachment attachTuningSegment(const std::string& name);

// Unmaps a segment attached above (tests and benchmarks that attach many).
void detachTuningSegment(TuningSegment* segment);
