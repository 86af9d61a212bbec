#pragma once
// The handshake of emulation modes A and B, which differ only in their device
// byte, serial number and tables (VNL_DriverEmulationConstants):
//   device query      -> device response, then the host connection query
//   connection reply  -> confirmation when it names our serial number and the
//                        response to our challenge, else the connection error
//   version request   -> version reply
//   go offline        -> nothing
// While the owner keyset's application runs with another keyset selected,
// the responder hears nothing.

#include <cstdint>
#include <span>

#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationResponder.h"

class EmulationSysExResponder : public VNL_Driver_EmulationResponder {
  public:
    using Tables = VNL_DriverEmulationConstants::HandshakeTables;

    EmulationSysExResponder(VNL_DriverKeyset* keyset, const Tables& tables);

    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    // Always 0: the answers go to the host.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;
    void FirstMessageToHost() override;

    void RespondToDeviceQuery(std::span<const std::uint8_t> message);
    void RespondToConnectionReply(std::span<const std::uint8_t> message);
    void RespondToOfflineMessage(std::span<const std::uint8_t> message);
    void RespondToVersionRequest(std::span<const std::uint8_t> message);

    const Tables& HandshakeTables() const { return tables_; }

  private:
    bool IsOurs(std::span<const std::uint8_t> message) const;
    bool OwnerLockHolds() const;
    // Whether a connection reply names our serial number and the right response.
    bool ReplyIsRight(std::span<const std::uint8_t> message) const;

    const Tables& tables_;
};
