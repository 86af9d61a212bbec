#pragma once
// Finding, starting and stopping midi-server, the per-user MIDI server.
//
// The program is found, in this order: the path in the environment variable
// VNL_MIDI_SERVER; "midi-server" in the folder of the running program;
// "midi-server" on PATH. The server serves the message port
// kServerPortName; only one server runs per user.

#include <chrono>
#include <optional>
#include <string>

#include "platform/midi/Types.h"

namespace vnl::midi {

inline constexpr char kServerPortName[] = "vnl_midi_server";
inline constexpr char kServerProgramName[] = "midi-server";
inline constexpr char kServerProgramEnv[] = "VNL_MIDI_SERVER";

class ServerControl {
  public:
    // The program that start() would run, or nullopt when none is found.
    static std::optional<std::string> findProgram();

    // True when a server answers on its port.
    static bool running();

    // Starts a server (detached from the caller) unless one runs, and waits
    // until it answers. Status::NoServer when no program is found or it did
    // not answer within `wait`.
    static Status start(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

    // Asks the running server to quit (it stops every driver first) and waits
    // until its port is gone. Ok also when no server ran; Timeout when it is
    // still there after `wait`.
    static Status quit(std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
};

}  // namespace vnl::midi
