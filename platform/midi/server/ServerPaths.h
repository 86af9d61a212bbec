#pragma once
// Where midi-server keeps its files. Looked up on every call, so tests can
// point the XDG variables at temporary folders.

#include <string>

namespace vnl::midi {

class ServerPaths {
  public:
    // $XDG_DATA_HOME/vnl/MIDI Drivers (default ~/.local/share/vnl/MIDI Drivers).
    static std::string driversFolder();
    // $XDG_STATE_HOME/vnl/midi-setup.plist (default ~/.local/state/...).
    static std::string setupFile();
};

}  // namespace vnl::midi
