/*
 * Checks port names, finds the folder that holds port sockets, makes it when asked, and checks
 * that it is private to this user.
 */
#include "platform/ports/PortDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::ports {

bool isValidPortName(std::string_view name) {
    // A name such as "a-b" or "a/b" is refused: only letters, digits and underscores pass.
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

namespace {

std::string basePath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // Only an absolute path to an existing folder is taken; otherwise the per-uid folder under
    // /tmp is used.
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        return std::string(runtime) + "/vnl";
    }
    return "/tmp/vnl-" + std::to_string(geteuid());
}

}  // namespace

PortDirectory PortDirectory::locate(bool create) {
    const std::string path = basePath();
    // A folder that already exists is accepted here and checked below like any other.
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        log::error("Cannot create the port folder %s: %s", path.c_str(), std::strerror(errno));
        return {Status::Failed, path};
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR
    // test.
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return {Status::NoPort, path};
        }
        log::error("Cannot examine the port folder %s: %s", path.c_str(), std::strerror(errno));
        return {Status::Failed, path};
    }
    // Any group or other permission bit (077) refuses the folder, as does an owner other than this
    // user.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        log::error("Refused the port folder %s: not a folder private to uid %u", path.c_str(),
                   static_cast<unsigned>(geteuid()));
        return {Status::Refused, path};
    }
    return {Status::Ok, path};
}

}  // namespace vnl::ports
