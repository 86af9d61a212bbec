#pragma once
// Where a relay delivers what its client sent, once filtered and while the
// keyset's application is in front: the agent, which passes it to the driver.

#include <cstdint>
#include <span>

class CServerBackend {
  public:
    virtual ~CServerBackend() = default;
    virtual void HandleDataFromServer(std::uint32_t targetID,
                                      std::span<const std::uint8_t> bytes) = 0;
};
