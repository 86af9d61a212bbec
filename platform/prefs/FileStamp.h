#pragma once
// What tells one version of a file from another without reading it: the
// inode, size and modification and change times. Preference files are
// replaced whole (a new inode renamed over the old one) and an edit in place
// changes the size or the times, so an equal stamp means the bytes read under
// it are still the file's. Two replacements within one tick of the file
// system's clock that reuse the first inode and keep the size would go
// unnoticed; a writer spends longer than that flushing the file to disk.

#include <sys/types.h>

#include <string>

struct stat;

namespace vnl::prefs {

class FileStamp {
  public:
    // No file: equal to the stamp of any other missing file.
    static FileStamp missing() { return FileStamp(State::Missing); }
    // A file that could not be looked at: equal to nothing, not even itself,
    // so that what was read under it is never taken as current.
    static FileStamp unknown() { return FileStamp(State::Unknown); }
    static FileStamp of(const struct stat& st);
    // The file at path now (missing or unknown when it cannot be looked at).
    static FileStamp ofPath(const std::string& path);

    bool isMissing() const { return state_ == State::Missing; }
    bool isUnknown() const { return state_ == State::Unknown; }
    ino_t inode() const { return inode_; }

    bool operator==(const FileStamp& other) const;

  private:
    enum class State { Missing, Unknown, Present };
    explicit FileStamp(State state) : state_(state) {}

    State state_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t size_ = 0;
    long long modifiedSeconds_ = 0;
    long modifiedNanoseconds_ = 0;
    long long changedSeconds_ = 0;
    long changedNanoseconds_ = 0;
};

}  // namespace vnl::prefs
