#pragma once
// The lock a domain's writes and the removal of their abandoned temporary
// files share, a file beside the domain's (".<domain>.plist.lock", never
// removed: a lock file taken away can be locked under two names at once).
// Every write holds it shared from before it makes its temporary file until
// the file is renamed or removed, so writes of several programs go on side
// by side; a removal holds it alone, and only when no write of any program
// holds it, so a temporary file that a live write owns is never removed,
// whichever program's start removes what killed writes left.

#include <string>

namespace vnl::prefs {

class WriteLock {
  public:
    // How long a write waits for a removal under way (a listing of the
    // folder) before it writes without the lock, which it logs.
    static constexpr int kWriteWaitMilliseconds = 2000;

    // Shared, for a write; waits for a removal under way, at most
    // kWriteWaitMilliseconds. Not held (logged) when the lock file cannot be
    // opened or the wait ran out: the write goes on all the same.
    static WriteLock forWrite(const std::string& lockFile);
    // Alone, for the removal of abandoned writes, without waiting: not held
    // while any write holds it (or when it cannot be opened, logged).
    static WriteLock forRemoval(const std::string& lockFile);

    WriteLock(WriteLock&& other) noexcept;
    WriteLock& operator=(WriteLock&&) = delete;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock();

    bool held() const { return fd_ >= 0; }

  private:
    explicit WriteLock(int fd) : fd_(fd) {}
    // The lock file, made when missing; -1 (logged) when it cannot be opened.
    static int openLockFile(const std::string& lockFile);

    int fd_ = -1;
};

}  // namespace vnl::prefs
