/*
 * Resolves base folders from environment variables. An unset or relative variable falls back to
 * the home folder: HOME when absolute, else the password-database entry of the effective user.
 */
#include "platform/prefs/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vnl::prefs {
namespace {

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Big enough for any password-database entry.
constexpr std::size_t kPasswdBuffer = 16384;

}  // namespace

std::string XdgFolders::home() {
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return home;
    std::vector<char> buffer(kPasswdBuffer);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r can return 0 with a null result when there is no entry, so both must be checked.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        isAbsolute(result->pw_dir)) {
        return result->pw_dir;
    }
    return {};
}

std::string XdgFolders::folder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (isAbsolute(value))
        return value;
    const std::string base = home();
    // Without a home folder the result stays empty rather than becoming a path under the root such
    // as "/.config".
    return base.empty() ? base : base + "/" + underHome;
}

std::string XdgFolders::configHome() {
    return folder("XDG_CONFIG_HOME", ".config");
}

std::string XdgFolders::dataHome() {
    return folder("XDG_DATA_HOME", ".local/share");
}

std::string XdgFolders::stateHome() {
    return folder("XDG_STATE_HOME", ".local/state");
}

}  // namespace vnl::prefs
