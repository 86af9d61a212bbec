/*
 * Builds stamps from stat results and compares them. Two stamps are equal only when both are in
 * the same known state; two present files must also agree on device, inode, size and both times,
 * to the nanosecond.
 */
#include "platform/prefs/FileStamp.h"

#include <sys/stat.h>

#include <cerrno>

namespace vnl::prefs {

FileStamp FileStamp::of(const struct stat& st) {
    FileStamp stamp(State::Present);
    stamp.device_ = st.st_dev;
    stamp.inode_ = st.st_ino;
    stamp.size_ = st.st_size;
    stamp.modifiedSeconds_ = st.st_mtim.tv_sec;
    stamp.modifiedNanoseconds_ = st.st_mtim.tv_nsec;
    stamp.changedSeconds_ = st.st_ctim.tv_sec;
    stamp.changedNanoseconds_ = st.st_ctim.tv_nsec;
    return stamp;
}

FileStamp FileStamp::ofPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return of(st);
    }
    // Only ENOENT means the file is absent. Any other failure, such as a folder that cannot be
    // searched, gives unknown, which no stamp equals, so nothing read under it is reused.
    return errno == ENOENT ? missing() : unknown();
}

bool FileStamp::operator==(const FileStamp& other) const {
    if (state_ != other.state_ || state_ == State::Unknown) {
        return false;
    }
    return state_ == State::Missing ||
           (device_ == other.device_ && inode_ == other.inode_ && size_ == other.size_ &&
            modifiedSeconds_ == other.modifiedSeconds_ &&
            modifiedNanoseconds_ == other.modifiedNanoseconds_ &&
            changedSeconds_ == other.changedSeconds_ &&
            changedNanoseconds_ == other.changedNanoseconds_);
}

}  // namespace vnl::prefs
