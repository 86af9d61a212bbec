#pragma once
// The driver's side of every exchange with the configuration application and
// the background agent. The I/O processor builds it and forwards its agent
// requests to it one to one.
//
// Outgoing: records to registered application clients ('VCtl', 'CurC',
// 'CnSt', 'VMDO'); one-way messages to the agent; requests that wait for the
// agent's reply record. A send that cannot be made reports failure (a status
// other than Ok, or false); a request whose reply does not come, comes empty
// or is shorter than its record returns false and leaves its out-parameters
// as they were.
//
// Everything runs on the driver executor; a request blocks it for at most its
// send and reply time-outs (1.6 s for 'VGlM' and 'VWiP'), during which input
// from the unit waits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VNLCommon/VNL_Driver_TargetWindowInfo.h"
#include "VNL_MIDI_Drivers/core/MessengerPorts.h"
#include "VNL_MIDI_Drivers/core/WindowSize.h"
#include "platform/events/Point.h"
#include "platform/ports/Status.h"

namespace vnl::common {
class SMessageSpec;
}

class VNL_Messenger {
  public:
    using Status = vnl::ports::Status;
    using Point = vnl::events::Point;

    VNL_Messenger(vnl::runloop::FdWatcher& loop, const vnl::runloop::Clock& clock,
                  std::string_view localPortName, std::string_view agentPortName);
    virtual ~VNL_Messenger();
    VNL_Messenger(const VNL_Messenger&) = delete;
    VNL_Messenger& operator=(const VNL_Messenger&) = delete;

    // ---- To application clients ---------------------------------------------
    Status SendCFMessage(std::uint32_t code, std::uint32_t clientID,
                         vnl::common::SMessageSpec& record);
    Status SendConnectStateMessage(std::uint32_t clientID, bool connected);
    // 'VMDO' to every registered client once, the named one first. Ok when all
    // took it; NoPort without clients; otherwise the first failure.
    Status SendRawDataMessage(std::uint32_t clientID, std::span<const std::uint8_t> bytes);

    // ---- One-way to the agent ------------------------------------------------
    // 'VEdO': the agent port's name, without a zero.
    Status SendOnlineMessage();
    Status SendServerMessage(std::uint32_t serverID, std::span<const std::uint8_t> bytes);
    Status SendAppPortMessageToServer(std::uint32_t signature, std::int32_t port);
    virtual bool SetValueOfElementWithID(std::uint32_t element, std::int32_t value);
    virtual bool SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value);
    virtual bool RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index);
    virtual bool RequestPressAXButtonWithID(std::uint32_t element);
    virtual bool RequestActivateFCPX(bool reset, bool observeTimecode, bool observeClip);
    virtual bool RequestResetFCPXPaths();
    virtual bool BuildPathToElementWithID(std::uint32_t element);
    virtual bool RequestObserveFCPXClipSelection();
    virtual bool RequestObserveFCPXTimelineTimecode();
    virtual bool RequestStopObserving();

    // ---- Requests to the agent -----------------------------------------------
    virtual bool RequestGlobalMouse(Point& point);
    virtual bool RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                                     Point& point, WindowSize& size);
    virtual bool RequestPositionAndSizeForTargetWindow(
        std::span<const vnl::common::VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index,
        Point& point, WindowSize& size);
    virtual bool RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value);
    virtual bool RequestStringValueAsIntOfElementWithID(std::uint32_t element, std::int32_t& value);
    virtual bool RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index);
    virtual bool RequestPositionOfElementWithID(std::uint32_t element, Point& point);
    virtual bool RequestParentPositionOfElementWithID(std::uint32_t element, Point& point);
    // No message asks the agent for a text by path: false, and the text is
    // left empty, rather than a made-up answer.
    virtual bool RequestStringValueOfElementAtPath(std::uint32_t element, std::uint32_t second,
                                                   std::span<const std::string> path,
                                                   std::string& text);

    MessengerPorts& Ports() { return ports_; }

  protected:
    // The agent's reply to a request, when it came and is not empty.
    std::optional<vnl::ports::Bytes> Request(std::uint32_t code,
                                             std::span<const std::uint8_t> payload);
    // A request whose payload is the bare element number.
    std::optional<vnl::ports::Bytes> RequestForElement(std::uint32_t code, std::uint32_t element);
    // Element requests answered with one number or one point; the out value
    // changes only on success.
    bool RequestNumberOfElement(std::uint32_t code, std::uint32_t element, std::uint32_t& number);
    bool RequestPointOfElement(std::uint32_t code, std::uint32_t element, Point& point);
    bool SendToAgent(std::uint32_t code, std::span<const std::uint8_t> payload);

    // Incoming messages; the base knows none yet.
    virtual std::optional<vnl::ports::Bytes> MessageCallback(std::uint32_t code,
                                                             std::span<const std::uint8_t> payload);

  private:
    MessengerPorts ports_;
};
