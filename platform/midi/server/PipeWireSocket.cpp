/*
 * Works out where the PipeWire client socket is from the environment and probes it. path() builds
 * the location; answers() connects once and closes straight away, so a missing or stopped server
 * simply reads as false.
 */
#include "platform/midi/server/PipeWireSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vnl::midi {
namespace {

constexpr char kDefaultRemote[] = "pipewire-0";

// A variable that is set but empty counts as unset, so PIPEWIRE_REMOTE="" falls back to the
// default name.
const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string PipeWireSocket::path() {
    const char* remote = nonEmptyEnv("PIPEWIRE_REMOTE");
    if (!remote)
        remote = kDefaultRemote;
    if (remote[0] == '/')
        return remote;
    const char* folder = nonEmptyEnv("PIPEWIRE_RUNTIME_DIR");
    if (!folder)
        folder = nonEmptyEnv("XDG_RUNTIME_DIR");
    if (!folder)
        return {};
    // E.g. with only XDG_RUNTIME_DIR=/run/user/1000 set, the result is /run/user/1000/pipewire-0.
    return std::string(folder) + "/" + remote;
}

bool PipeWireSocket::answers() {
    const std::string socketPath = path();
    sockaddr_un address{};
    // The path must fit together with its terminating NUL, hence >=; the memcpy below copies
    // size()+1 bytes.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The descriptor is closed whether or not the connection was accepted.
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace vnl::midi
