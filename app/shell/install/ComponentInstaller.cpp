/*
 * Installs a file or a folder tree by copying it to a hidden sibling ".<name>.new" and then
 * renaming that into place. An existing folder first steps aside to ".<name>.old", which is
 * restored if the rename fails and deleted if it succeeds. Each call returns no value on success,
 * or the logged error text on failure.
 */
#include "app/shell/install/ComponentInstaller.h"

#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

constexpr char kNewSuffix[] = ".new";
constexpr char kOldSuffix[] = ".old";

std::string failure(const fs::path& destination, const std::error_code& error) {
    return "cannot install " + destination.string() + ": " + error.message();
}

}  // namespace

// "/opt/a/plug" with ".new" gives "/opt/a/.plug.new". It sits in the same folder, so the final
// rename stays on one filesystem.
fs::path ComponentInstaller::besideName(const fs::path& destination, const char* suffix) {
    return destination.parent_path() / ("." + destination.filename().string() + suffix);
}

std::optional<std::string> ComponentInstaller::install(const fs::path& source,
                                                       const fs::path& destination) {
    std::error_code error;
    // An error while checking reads as missing as well.
    if (!fs::exists(source, error)) {
        const std::string why =
            "cannot install " + destination.string() + ": " + source.string() + " is missing";
        log::error("%s", why.c_str());
        return why;
    }
    const fs::path fresh = besideName(destination, kNewSuffix);
    // Clears what an interrupted earlier install left behind, so stale files do not mix into the
    // recursive copy.
    fs::remove_all(fresh, error);
    fs::copy(source, fresh, fs::copy_options::recursive, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        log::error("%s", failure(destination, error).c_str());
        return failure(destination, error);
    }
    // A file replaces the old one in one rename; a folder cannot, so the old
    // one steps aside first and comes back when the new one cannot go in.
    std::error_code missing;
    // A missing destination reads as not a folder, and the copy is simply renamed in. A symlink to
    // a folder is treated as a file: the rename replaces the link itself.
    const bool folder =
        fs::is_directory(destination, missing) && !fs::is_symlink(destination, missing);
    const fs::path old = besideName(destination, kOldSuffix);
    if (folder) {
        fs::remove_all(old, error);
        fs::rename(destination, old, error);
    }
    if (!error) {
        fs::rename(fresh, destination, error);
    }
    if (error) {
        std::error_code ignored;
        // The old folder goes back only while nothing stands at the destination, so a destination
        // that did get in place is never overwritten.
        if (folder && fs::exists(old, ignored) && !fs::exists(destination, ignored)) {
            fs::rename(old, destination, ignored);
        }
        fs::remove_all(fresh, ignored);
        log::error("%s", failure(destination, error).c_str());
        return failure(destination, error);
    }
    if (folder) {
        std::error_code ignored;
        // The install already counts as done, so a leftover ".old" is not reported.
        fs::remove_all(old, ignored);
    }
    log::info("installed %s", destination.c_str());
    return std::nullopt;
}

std::optional<std::string> ComponentInstaller::remove(const fs::path& path) {
    std::error_code error;
    // A path that does not exist is not an error for remove_all, so removing it again succeeds.
    fs::remove_all(path, error);
    if (error) {
        const std::string why = "cannot remove " + path.string() + ": " + error.message();
        log::error("%s", why.c_str());
        return why;
    }
    log::info("removed %s", path.c_str());
    return std::nullopt;
}

}  // namespace vnl::shell
