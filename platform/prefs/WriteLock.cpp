#include "platform/prefs/WriteLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/log/Log.h"
#include "platform/prefs/WholeFileWriter.h"

namespace vnl::prefs {

namespace {

// Between two tries of a write waiting for a removal: a removal lists one
// folder and unlinks a few files.
constexpr auto kWriteRetry = std::chrono::milliseconds(5);

}  // namespace

int WriteLock::openLockFile(const std::string& lockFile) {
    // Read and write: a lock taken alone must work on network home folders,
    // where flock is a byte-range lock and needs a writable descriptor.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(WholeFileWriter::kNewFilePermissions));
    if (fd < 0) {
        log::error("Cannot open the preferences' write lock %s: %s", lockFile.c_str(),
                   std::strerror(errno));
    }
    return fd;
}

WriteLock WriteLock::forWrite(const std::string& lockFile) {
    const int fd = openLockFile(lockFile);
    if (fd < 0) {
        return WriteLock(-1);
    }
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMilliseconds);
    int taken = ::flock(fd, LOCK_SH | LOCK_NB);
    while (taken != 0 && errno == EWOULDBLOCK && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kWriteRetry);
        taken = ::flock(fd, LOCK_SH | LOCK_NB);
    }
    if (taken != 0) {
        log::error("Cannot take the preferences' write lock %s (%s): writing without it",
                   lockFile.c_str(),
                   errno == EWOULDBLOCK ? "another program keeps it" : std::strerror(errno));
        ::close(fd);
        return WriteLock(-1);
    }
    return WriteLock(fd);
}

WriteLock WriteLock::forRemoval(const std::string& lockFile) {
    const int fd = openLockFile(lockFile);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            log::error("Cannot take the preferences' write lock %s: %s", lockFile.c_str(),
                       std::strerror(errno));
        }
        ::close(fd);
        return WriteLock(-1);
    }
    return WriteLock(fd);
}

WriteLock::WriteLock(WriteLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// Closing the descriptor lets the lock go.
WriteLock::~WriteLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace vnl::prefs
