/*
 * Puts the bytes in a hidden, uniquely named temporary file beside the target, gives it the
 * target's permissions, flushes it and renames it over the target. On any failure it unlinks the
 * temporary file and returns the errno text of the first step that failed.
 */
#include "platform/prefs/WholeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vnl::prefs {

namespace {

namespace fs = std::filesystem;

constexpr char kUniqueSuffix[] = ".XXXXXX";

mode_t permissionsFor(const fs::path& file) {
    struct stat existing {};
    // A target that is missing or not a regular file gets kNewFilePermissions. A regular file
    // keeps its permission bits, with the file-type bits masked off.
    if (::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & static_cast<mode_t>(fs::perms::mask);
    }
    return static_cast<mode_t>(WholeFileWriter::kNewFilePermissions);
}

}  // namespace

bool WholeFileWriter::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted call is retried. A zero return counts as failure, so the loop cannot spin
        // without progress.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> WholeFileWriter::write(const fs::path& file, std::string_view bytes) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // Hidden, so that a file browser never offers the half-written file.
    std::string temporary = (folder / ("." + file.filename().string() + kUniqueSuffix)).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    bool ok = ::fchmod(fd, permissionsFor(file)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is taken here, before close can overwrite it.
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::strerror(failure);
    }
    return std::nullopt;
}

}  // namespace vnl::prefs
