#pragma once
// What special actions tell the configuration application and the agent's
// relays: a control's state while the editor is in front, and relay data for
// the keyset's target. Kept apart from the driver's own ports so that an
// action sends only these messages.

#include <cstdint>

class EditorLink {
  public:
    // The message that reports a control to the configuration application.
    static constexpr std::uint32_t kControlStateMessage = 0x5643746C;  // 'VCtl'

    virtual ~EditorLink() = default;
    // True while the configuration application is the front application.
    virtual bool EditorInFront() const = 0;
    // code ('VCtl' and the like) to the application client with that identifier.
    virtual void ReportControl(std::uint32_t code, std::uint32_t client, std::uint32_t group,
                               std::uint32_t control, std::uint32_t axis, std::int32_t value) = 0;
    // 'VDat' to the agent for the relay of the keyset with that target
    // identifier; whether it was sent.
    virtual bool SendToRelay(std::uint32_t targetID, const std::uint8_t* bytes,
                             std::uint32_t length) = 0;
    // 'VMDO', a unit message nothing decoded, to every application client, the
    // one with that identifier first.
    virtual void SendRawData(std::uint32_t clientID, const std::uint8_t* bytes,
                             std::uint32_t length) = 0;
};
