#pragma once
// Whether a TCP port on 127.0.0.1 is free for a local server. The probe binds
// a socket to the port and closes it again: it connects to nothing, so no
// service sees a stray connection, and it answers at once.

#include <cstdint>

namespace vnl::runloop {

// False when the port is taken (or in its closing wait) or the probe fails.
bool isLoopbackTcpPortFree(std::uint16_t port);

}  // namespace vnl::runloop
