#pragma once
// Readers of the payloads that arrive on the driver's port from the
// configuration application and the agent. Each takes the payload as it came
// and refuses what does not fit, saying why in `reason`; nothing here trusts a
// length, a count or a terminator it has not checked.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/plist/Value.h"

// The control (or display) a per-control message addresses
// (VNL_Messenger::ControlPathFromArchive reads it).
struct ControlPath {
    std::uint32_t keyset = 0;
    std::uint32_t layer = 0;
    std::uint32_t group = 0;
    std::uint32_t control = 0;
    bool operator==(const ControlPath&) const = default;
};

class IncomingPayload {
  public:
    // An XML property list of one dictionary, through the hardened reader (no
    // DTD subset, no entities, depth and size caps).
    static std::optional<vnl::plist::Dict> ReadDictionary(std::span<const std::uint8_t> payload,
                                                          std::string& reason);
    // The number under key, present, numeric and not negative.
    static std::optional<std::uint32_t> ReadIndex(const vnl::plist::Dict& dictionary,
                                                  const char* key, std::string& reason);
    // "VNLKeysetIndex", numeric and not negative.
    static std::optional<std::uint32_t> ReadKeysetIndex(const vnl::plist::Dict& dictionary,
                                                        std::string& reason);
    // A text sent as a C string: up to its zero, or the whole payload when the
    // sender left the zero out; at most maxSize - 1 bytes, cut so that no
    // UTF-8 character is split.
    static std::string ReadText(std::span<const std::uint8_t> payload, std::size_t maxSize);
};
