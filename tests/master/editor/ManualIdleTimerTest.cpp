// Every test of this program drives the shared idle timer by hand: no timer
// thread of our own runs an editor's idle step beside a test's thread.

#include "tests/support/ManualIdleTimer.h"

namespace {

// Made before any test and gone after them all (the idle loop it joins is
// made during its construction, so it outlives it).
const ManualIdleTimer forEveryTest;

}  // namespace
