#pragma once
// Where this user's PipeWire takes its clients, found as PipeWire's client
// library finds it: the socket PIPEWIRE_REMOTE names (default "pipewire-0"),
// an absolute path as it stands, otherwise in PIPEWIRE_RUNTIME_DIR, or else
// XDG_RUNTIME_DIR. Asking it costs one connection that is closed at once, far
// less than starting PipeWire's JACK library to find nobody there.

#include <string>

namespace vnl::midi {

class PipeWireSocket {
  public:
    // Empty when no runtime folder is set.
    static std::string path();
    // Whether a server accepts connections there now.
    static bool answers();
};

}  // namespace vnl::midi
