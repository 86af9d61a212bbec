#pragma once
// The unit's data for one of the agent's relays ('VDat'), as the driver and
// the editor link both send it.

#include <cstdint>
#include <span>

#include "platform/ports/Status.h"

class MessengerPorts;

// TooLarge for bytes no record holds; otherwise what the agent's port made
// of it (sent only when the port takes it at once).
vnl::ports::Status SendRelayData(MessengerPorts& ports, std::uint32_t targetID,
                                 std::span<const std::uint8_t> bytes);
