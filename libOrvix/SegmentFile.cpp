/*
 * Attaches this process to a named POSIX shared-memory segment holding one TuningSegment.
 * attachTuningSegment first tries to create the segment exclusively and otherwise opens the
 * existing one. The creator sizes it, maps it, constructs it, and fills it with 12-TET and
 * fallback time information, storing the magic last with release. An opener first waits for a
 * nonzero size and then for the magic with acquire, so it never uses a half-initialised segment.
 * Both paths refuse a file that is not regular, is owned by another user, or is writable by group
 * or others. Every failure answers a null segment with a readable reason.
 */
#include "libOrvix/SegmentFile.h"

#include "libOrvix/SegmentValues.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kSize = sizeof(TuningSegment);

// A creator sizes and initialises its segment right after creating it;
// another process opening it in between waits this long at most.
constexpr int kCreatorWaitSteps = 200;
// Each wait is 200 steps of 1 ms, so each of open's two waits lasts at most about 200 ms.
constexpr long kCreatorWaitStepNanoseconds = 1'000'000;

void waitForCreator()
{
    const timespec step{0, kCreatorWaitStepNanoseconds};
    nanosleep(&step, nullptr);
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The file must be ours and writable by nobody else; a segment another user
// created first under our name is never used.
std::string ownershipProblem(const struct stat& info)
{
    if (!S_ISREG(info.st_mode)) return "it is not a shared-memory file";
    if (info.st_uid != geteuid()) return "it belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return "other users can write it";
    return {};
}

TuningSegment* map(int fd)
{
    void* at = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return at == MAP_FAILED ? nullptr : static_cast<TuningSegment*>(at);
}

SegmentAttachment failure(const std::string& problem) { return {nullptr, problem}; }

SegmentAttachment create(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0) return failure(systemError("cannot inspect it"));
    if (std::string problem = ownershipProblem(info); !problem.empty()) return failure(problem);
    if (ftruncate(fd, static_cast<off_t>(kSize)) != 0) return failure(systemError("cannot size it"));
    TuningSegment* segment = map(fd);
    if (!segment) return failure(systemError("cannot map it"));
    // Placement new constructs the header's atomics in the freshly sized, zero-filled memory
    // before anything stores to them.
    new (segment) TuningSegment();
    writeTwelveTetState(*segment);
    writeFallbackTimeInfo(*segment);
    segment->version.store(TuningSegment::kVersion);
    segment->size.store(kSize);
    // Stored last with release, so an opener that acquires the magic also sees the state and
    // header written above.
    segment->magic.store(TuningSegment::kMagic, std::memory_order_release);
    return {segment, {}};
}

SegmentAttachment open(int fd)
{
    struct stat info {};
    for (int step = 0;; ++step) {
        if (fstat(fd, &info) != 0) return failure(systemError("cannot inspect it"));
        if (std::string problem = ownershipProblem(info); !problem.empty()) return failure(problem);
        // A size of 0 means the creator has not yet truncated the file. After the last step the
        // loop stops, and the size check below reports the problem.
        if (info.st_size != 0 || step == kCreatorWaitSteps) break;
        waitForCreator();
    }
    if (info.st_size != static_cast<off_t>(kSize)) return failure("it has another size (another library version?)");
    TuningSegment* segment = map(fd);
    if (!segment) return failure(systemError("cannot map it"));
    for (int step = 0; segment->magic.load(std::memory_order_acquire) != TuningSegment::kMagic; ++step) {
        if (step == kCreatorWaitSteps) {
            detachTuningSegment(segment);
            return failure("it was never initialised (remove it to start afresh)");
        }
        waitForCreator();
    }
    // This check only runs once the magic is seen, so it reads the version and size the creator
    // stored before the magic.
    if (segment->version.load() != TuningSegment::kVersion || segment->size.load() != kSize) {
        detachTuningSegment(segment);
        return failure("its header gives another version or size");
    }
    return {segment, {}};
}

}  // namespace

std::string tuningSegmentName()
{
    if (const char* chosen = std::getenv("ORVIX_SEGMENT")) return chosen;
    // Without ORVIX_SEGMENT the name depends on the effective user id, so for example uid 1000
    // gives "/orvix-1000".
    return "/orvix-" + std::to_string(geteuid());
}

SegmentAttachment attachTuningSegment(const std::string& name)
{
    // A shared-memory name is one leading slash followed by a name with no further slash, kept
    // within 250 characters.
    if (name.size() < 2 || name[0] != '/' || name.find('/', 1) != std::string::npos || name.size() > 250)
        return failure("\"" + name + "\" is not a shared-memory name");
    bool created = true;
    // O_EXCL makes exactly one process the creator; mode 0600 matches what ownershipProblem
    // accepts.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        // Someone else created the segment first, so it is opened without creating, and the mode
        // is ignored.
        fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    }
    if (fd < 0) return failure(systemError("cannot open it"));
    SegmentAttachment attachment = created ? create(fd) : open(fd);
    // The mapping stays valid without the descriptor, so the descriptor is closed on success and
    // on failure alike.
    close(fd);
    return attachment;
}

void detachTuningSegment(TuningSegment* segment)
{
    if (segment) munmap(segment, kSize);
}
