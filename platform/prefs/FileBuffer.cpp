/*
 * Holds a file's bytes in one piece: a read-only private mapping of the file, or anonymous memory
 * that readAll fills and reserve grows by copying into a larger mapping; data_, size_ and
 * capacity_ describe whichever is current.
 */
#include "platform/prefs/FileBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vnl::prefs {
namespace {

// Stack buffer readAll reads into once full, to learn whether the file has ended.
constexpr std::size_t kProbeBytes = 4096;

}  // namespace

FileBuffer::~FileBuffer() {
    release();
}

void FileBuffer::release() {
    if (data_) {
        munmap(data_, capacity_);
    }
    data_ = nullptr;
    capacity_ = 0;
}

bool FileBuffer::reserve(std::size_t bytes) {
    if (bytes <= capacity_) {
        return true;
    }
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    auto* larger = static_cast<char*>(mapped);
    // Copied before release(), which unmaps the old bytes and is followed by restoring size_.
    std::copy(data_, data_ + size_, larger);
    const std::size_t kept = size_;
    release();
    data_ = larger;
    size_ = kept;
    capacity_ = bytes;
    return true;
}

bool FileBuffer::map(int fd, std::size_t size) {
    release();
    size_ = 0;
    // A zero-length mapping is impossible; false lets readFile fall back to readAll.
    if (size == 0) {
        return false;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    data_ = static_cast<char*>(mapped);
    size_ = size;
    capacity_ = size;
    return true;
}

bool FileBuffer::readAll(int fd, std::size_t expected, std::size_t maxBytes) {
    // A mapped file is read-only: never read into it.
    release();
    size_ = 0;
    if (!reserve(expected)) {
        return false;
    }
    for (;;) {
        char probe[kProbeBytes];
        // When full, the read goes to the probe: a file that ended as expected returns 0 there, so
        // nothing grows or moves.
        const bool full = size_ == capacity_;
        char* into = full ? probe : data_ + size_;
        const std::size_t room = full ? sizeof probe : capacity_ - size_;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        const auto got = static_cast<std::size_t>(n);
        if (full) {
            if (size_ + got > maxBytes ||
                !reserve(std::min(std::max(capacity_ * 2, size_ + got), maxBytes))) {
                return false;
            }
            std::copy(probe, probe + got, data_ + size_);
        }
        size_ += got;
    }
}

}  // namespace vnl::prefs
