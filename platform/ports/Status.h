#pragma once
// Results and common types of named message ports.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vnl::ports {

enum class Status {
    Ok,        // sent; for a request: answered (the reply may be empty)
    NoPort,    // no port of that name, or its owner went away (the handle is then invalid)
    TimedOut,  // the message could not be handed over within the send time-out
    NoReply,   // request: no reply within the reply time-out, or the owner answered "no reply"
    Refused,   // bad port name, a port folder or peer that is not this user's
    TooLarge,  // the payload exceeds the maximum payload size
    InUse,     // LocalPort: a live port of that name exists
    Failed,    // a system call failed (logged)
};

// "Ok", "NoPort", ... for log lines and test output.
const char* toString(Status status);

using Bytes = std::vector<std::uint8_t>;

// Time-outs in seconds, as the message table gives them (0.05, 1.0 ...);
// std::chrono::milliseconds converts implicitly.
using Timeout = std::chrono::duration<double>;

// Payloads above one socket packet travel as several frames; this caps the
// whole message (both directions) unless a port is given another maximum.
inline constexpr std::size_t kDefaultMaxPayload = 1024 * 1024;

// What a connection may have sent that its peer has not read yet, by default.
inline constexpr int kDefaultSendBuffer = 256 * 1024;

struct PortOptions {
    // Largest message payload a port sends or takes, replies included. A
    // LocalPort drops larger incoming messages (logged; a request among them
    // is answered "no reply") and does not send larger replies.
    std::size_t maxPayload = kDefaultMaxPayload;
    // The kernel's send buffer of a RemotePort's connection: how much may
    // wait unread at the owner before sends find the port full. A sender
    // that the owner slows down (LocalPort::setGate) keeps it small, so
    // little waits between them.
    int sendBuffer = kDefaultSendBuffer;
};

}  // namespace vnl::ports
