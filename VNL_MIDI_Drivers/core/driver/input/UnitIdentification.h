#pragma once
// Who is on the other end of the connection: the identity request of the
// connected unit goes out until the unit answers; the main unit is then put in
// host mode. The reply's firmware version decides how an LCD-button unit's
// screen data is paced. The driver counts its connections: the unit may have
// restarted while the connection was down, so after a reconnection the unit is
// refreshed once it has been identified again.

#include <cstdint>
#include <span>

#include "VNL_MIDI_Drivers/core/driver/output/AcknowledgedOutputQueue.h"

class DriverContext;
class StandaloneUnit;

class UnitIdentification {
  public:
    // Writes through the context's driver to the unit `unit` says is connected.
    UnitIdentification(const StandaloneUnit& unit, DriverContext& context);

    void SendIDRequest() const;
    // Which request SendIDRequest sends for the connected unit: the byte
    // naming the unit it asks.
    std::uint8_t IDRequestKind() const;
    // The main unit's host-mode command; an expansion unit needs none.
    void SendHostModeCommand() const;
    void SendConnectionCheck() const;

    // The connection came up (again).
    void ConnectionUp();
    // True once after each reconnection: the unit wants its displays and
    // lights back.
    bool TakeRefresh();

    void ReplyArrived() { awaitingIdentity_ = false; }
    bool IsAwaitingIdentity() const { return awaitingIdentity_; }

    // The flow control the identified unit needs: a KDW2, or a KDW from
    // firmware 1.22, acknowledges screen data once told to (the command goes
    // out here); an older KDW is paced by time; other units take everything
    // as it comes.
    AcknowledgedOutputQueue::AcknowledgementMode StartFlowControl(float version) const;

  private:
    std::span<const std::uint8_t> IDRequest() const;
    void Write(const std::uint8_t* bytes, std::uint32_t length) const;

    const StandaloneUnit& unit_;
    DriverContext& context_;
    bool awaitingIdentity_ = true;
    std::uint32_t connections_ = 0;
    bool refreshPending_ = false;
};
