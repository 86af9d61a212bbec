#pragma once
// Where a relay delivers what its client sent, once filtered and while the
// keyset's application is in front: the agent, which passes it to the driver.
// Later means the driver cannot take it yet; the relay offers it again when
// told (CServerManager::OfferUnsent).

#include <cstdint>
#include <span>

#include "TesselBackgrounder/CClientState.h"

class CServerBackend {
  public:
    virtual ~CServerBackend() = default;
    virtual CClientState::Delivery HandleDataFromServer(std::uint32_t targetID,
                                                        std::span<const std::uint8_t> bytes) = 0;
};
