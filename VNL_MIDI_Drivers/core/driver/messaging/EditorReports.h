#pragma once
// The driver's side of the editor link: whether the configuration application
// is in front, and the reports and relay data that go out through the message
// ports. It reaches nothing but the ports, so the actions that report through
// it depend on no more of the driver than that. Without ports (a processor
// outside a driver) nothing is sent.

#include <cstdint>

#include "VNL_MIDI_Drivers/services/EditorLink.h"

class MessengerPorts;

class EditorReports final : public EditorLink {
  public:
    bool EditorInFront() const override { return inFront_; }
    void SetEditorInFront(bool inFront) { inFront_ = inFront; }
    // The messenger's ports while it exists.
    void SetPorts(MessengerPorts* ports) { ports_ = ports; }

    void ReportControl(std::uint32_t code, std::uint32_t client, std::uint32_t group,
                       std::uint32_t control, std::uint32_t axis, std::int32_t value) override;
    bool SendToRelay(std::uint32_t targetID, const std::uint8_t* bytes,
                     std::uint32_t length) override;
    void SendRawData(std::uint32_t clientID, const std::uint8_t* bytes,
                     std::uint32_t length) override;

  private:
    MessengerPorts* ports_ = nullptr;
    bool inFront_ = false;
};
