/*
 * Builds the driver folder and setup file paths under the XDG data and state homes.
 */
#include "platform/midi/server/ServerPaths.h"

#include "platform/prefs/XdgFolders.h"

namespace vnl::midi {

std::string ServerPaths::driversFolder() {
    std::string data = prefs::XdgFolders::dataHome();
    // An empty base stays empty, so callers get no location rather than a relative path.
    return data.empty() ? data : data + "/vnl/MIDI Drivers";
}

std::string ServerPaths::setupFile() {
    std::string state = prefs::XdgFolders::stateHome();
    return state.empty() ? state : state + "/vnl/midi-setup.plist";
}

}  // namespace vnl::midi
