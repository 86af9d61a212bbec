#include "platform/midi/server/ServerPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vnl::midi {

std::string ServerPaths::base(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/" + fallback;
}

std::string ServerPaths::driversFolder() {
    std::string data = base("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data + "/vnl/MIDI Drivers";
}

std::string ServerPaths::setupFile() {
    std::string state = base("XDG_STATE_HOME", ".local/state");
    return state.empty() ? state : state + "/vnl/midi-setup.plist";
}

}  // namespace vnl::midi
