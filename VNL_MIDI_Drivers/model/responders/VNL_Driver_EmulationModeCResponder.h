#pragma once
// Emulation mode C: the surface answers the HUI ping (90 00 00) with the
// ping reply (90 00 7F), which keeps it on line for the host. There is no
// owner-keyset lock here.

#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationResponder.h"

class VNL_Driver_EmulationModeCResponder final : public VNL_Driver_EmulationResponder {
  public:
    // Joins the keyset's unmapper.
    explicit VNL_Driver_EmulationModeCResponder(VNL_DriverKeyset* keyset);

    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    // Always 0: the answer goes to the host.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;
    void FirstMessageToHost() override;
};
