#pragma once
// sway's IPC: the i3 IPC protocol on the Unix socket SWAYSOCK names. One
// question per connection, bounded in time and size: the connection, the
// question and the whole answer share kDeadline, and an answer longer than
// kMaxReplyBytes is refused unread. The socket's path comes from the
// environment, so the peer must be the compositor itself, the process the
// caller's Wayland connection reaches (SO_PEERCRED).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

namespace vnl::wayland {

class SwayIpc {
  public:
    static constexpr std::chrono::milliseconds kDeadline{300};
    static constexpr std::size_t kMaxReplyBytes = std::size_t{8} << 20;
    // The i3 IPC message types used here.
    static constexpr std::uint32_t kGetTree = 4;

    // The payload of the answer to a message of that type (no payload of
    // its own); nothing, with the reason in words, when the compositor
    // (process `compositor`) does not answer there within the bounds.
    static std::optional<std::string> ask(const std::string& socket, std::uint32_t type,
                                          pid_t compositor, std::string& whyNot);

    // sway names its socket after itself (sway-ipc.<uid>.<pid>.sock), and
    // SWAYSOCK keeps the name of the sway the session started with: one
    // started again since listens beside it under its own pid. The socket
    // of process `compositor` so named beside `told`; `told` itself when
    // its name is not of that form.
    static std::string socketOf(const std::string& told, pid_t compositor);
};

}  // namespace vnl::wayland
