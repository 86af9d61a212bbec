#pragma once
// The driver's side of every exchange with the configuration application and
// the background agent. The I/O processor builds it and puts it in the
// driver's context; it is the context's agent (AgentRequests) from its
// construction to its destruction, so the model's and the actions' requests
// come to it straight.
//
// Incoming: MessageCallback reads each message the driver's port receives and
// applies it through its ExternalUpdates, asking the I/O processor only for
// what the processor keeps (the connection, the current control, the clip and
// timecode the agent observed); the product's subclass (TesselMessenger)
// takes its own codes first. A payload that does not hold what its code needs, or that
// names a keyset, layer, group or control the model does not have, changes
// nothing and is logged (rate-limited). Only 'Cnct', 'RqCC' and 'Stus' are
// answered. While the stored model is still being built at start-up, every
// message but those requests and the port and language notices waits (see
// HeldAppMessages) and is applied, in order, once the model is installed.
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
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIReplyTable.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/HeldAppMessages.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/IncomingPayload.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/MessengerPorts.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/WindowSize.h"
#include "platform/events/Point.h"
#include "platform/log/Log.h"
#include "platform/ports/Status.h"

namespace vnl::midi {
class PacketList;
}
namespace vnl::common {
class SMessageSpec;
}

class DriverContext;
class VNL_IOProcessor;

class VNL_Messenger : public AgentRequests {
  public:
    using Status = vnl::ports::Status;
    using Point = vnl::events::Point;

    // Construct and destroy it on the loop that serves its port. It becomes the
    // context's agent, and leaves that place when it goes (unless another
    // took it meanwhile).
    VNL_Messenger(DriverContext& context, vnl::runloop::FdWatcher& loop,
                  const vnl::runloop::Clock& clock, std::string_view localPortName,
                  std::string_view agentPortName);
    ~VNL_Messenger() override;
    VNL_Messenger(const VNL_Messenger&) = delete;
    VNL_Messenger& operator=(const VNL_Messenger&) = delete;

    // ---- To application clients ---------------------------------------------
    Status SendCFMessage(std::uint32_t code, std::uint32_t clientID,
                         vnl::common::SMessageSpec& record);
    Status SendConnectStateMessage(std::uint32_t clientID, bool connected);
    // 'VMDO' to every registered client once, the named one first, without
    // waiting for a client whose port is full (it misses the message). Ok when
    // all took it; NoPort without clients; otherwise the first failure.
    Status SendRawDataMessage(std::uint32_t clientID, std::span<const std::uint8_t> bytes);

    // ---- One-way to the agent ------------------------------------------------
    // 'VEdO': the agent port's name, without a zero.
    Status SendOnlineMessage();
    // 'VDat' for the agent's relay named by serverID, without waiting for an
    // agent whose port is full (the message is then dropped, counted, logged).
    Status SendServerMessage(std::uint32_t serverID, std::span<const std::uint8_t> bytes);
    Status SendAppPortMessageToServer(std::uint32_t signature, std::int32_t port);
    virtual bool SetValueOfElementWithID(std::uint32_t element, std::int32_t value);
    bool SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value) override;
    bool RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index) override;
    bool RequestPressAXButtonWithID(std::uint32_t element) override;
    bool RequestActivateFCPX(bool reset, bool observeTimecode, bool observeClip) override;
    virtual bool RequestResetFCPXPaths();
    bool BuildPathToElementWithID(std::uint32_t element) override;
    virtual bool RequestObserveFCPXClipSelection();
    virtual bool RequestObserveFCPXTimelineTimecode();
    bool RequestStopObserving() override;

    // ---- Requests to the agent -----------------------------------------------
    bool RequestGlobalMouse(Point& point) override;
    bool RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                             Point& point, WindowSize& size) override;
    bool RequestPositionAndSizeForTargetWindow(
        std::span<const vnl::common::VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index,
        Point& point, WindowSize& size) override;
    bool RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value) override;
    virtual bool RequestStringValueAsIntOfElementWithID(std::uint32_t element, std::int32_t& value);
    bool RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) override;
    bool RequestPositionOfElementWithID(std::uint32_t element, Point& point) override;
    bool RequestParentPositionOfElementWithID(std::uint32_t element, Point& point) override;
    // No message asks the agent for a text by path: false, and the text is
    // left empty, rather than a made-up answer.
    virtual bool RequestStringValueOfElementAtPath(std::uint32_t element, std::uint32_t second,
                                                   std::span<const std::string> path,
                                                   std::string& text);

    // ---- Pushed by the agent ---------------------------------------------------
    virtual void HandleFCPXClipChange(std::string_view text);
    virtual void HandleFCPXTimelineTimecodeChange(std::string_view text);

    MessengerPorts& Ports() { return ports_; }
    // Relay data that waited in the driver's port is offered again: the wire
    // to the unit has room, the unit went away, or the model is installed.
    void RetryHeldMessages();

    // "VNLKeysetIndex", "VNLLayerIndex", "VNLGroupID", "VNLControlIndex" of a
    // per-control or display message: all four present, numeric and not
    // negative; else none, with the reason.
    static std::optional<ControlPath> ControlPathFromArchive(const vnl::plist::Dict& dictionary,
                                                             std::string& reason);

    // The unit's replies about itself, kept by type (see MIDIReplyTable);
    // false when the packets held anything else.
    virtual bool HandleMIDIReply(const vnl::midi::PacketList& packets);
    const MIDIReplyTable& Replies() const { return replies_; }

    // The stored model is installed: the messages held for it are applied.
    void ModelInstalled();
    std::size_t HeldMessageCount() const { return held_.Count(); }

  protected:
    using Reply = std::optional<vnl::ports::Bytes>;

    // Incoming messages; the answer to a request, or none.
    virtual Reply MessageCallback(std::uint32_t code, std::span<const std::uint8_t> payload);

    DriverContext& Context() const { return context_; }
    VNL_IOProcessor* IOProcessor() const;
    // 'ChEK', 'ChEL', 'VCtl' and 'VDat' once checked against the model.
    virtual void HandleExternalMessage(std::uint32_t code, std::span<const std::uint8_t> payload);
    // Logs why a message changed nothing (rate-limited); no answer.
    Reply Refuse(std::uint32_t code, const std::string& reason);
    // The payload's dictionary, or none (refused).
    std::optional<vnl::plist::Dict> DictionaryOf(std::uint32_t code,
                                                 std::span<const std::uint8_t> payload);
    // The keyset named by "VNLKeysetIndex" when the model has it (refused
    // otherwise); for an insertion the index after the last keyset is allowed.
    std::optional<std::uint32_t> ExistingKeyset(std::uint32_t code,
                                                const vnl::plist::Dict& dictionary,
                                                bool insertion = false);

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

  private:
    // Every message the port receives: held while the model is built, else handled.
    Reply Receive(std::uint32_t code, std::span<const std::uint8_t> payload);
    bool HoldsForTheModel(std::uint32_t code) const;
    // The port's gate: relay data ('VDat') waits in the port, its sender held
    // back, while the stored model is built and while the wire to the unit
    // has no room for it; everything else is taken at once.
    bool TakesNow(std::uint32_t code, std::span<const std::uint8_t> payload) const;

    // A per-control or display message after its path was read and checked.
    struct ControlChange {
        vnl::plist::Dict dictionary;
        ControlPath path;
    };

    void HandlePortConnectMessage(std::span<const std::uint8_t> payload);
    void HandlePortDisconnectMessage(std::span<const std::uint8_t> payload);
    // Reads the dictionary and path of a per-control ('InAc', 'ChLa', ...) or
    // display ('IDAc') message; none (refused) when the model lacks its target.
    std::optional<ControlChange> ReadControlChange(std::uint32_t code,
                                                   std::span<const std::uint8_t> payload,
                                                   bool display);
    void HandleControlNumberMessage(std::uint32_t code, std::span<const std::uint8_t> payload);
    void HandleControlLatchMessage(std::span<const std::uint8_t> payload);
    void HandleControlUserNameMessage(std::span<const std::uint8_t> payload);
    void HandleInsertActionMessage(std::uint32_t code, std::span<const std::uint8_t> payload);
    void HandleAddKeysetMessage(std::span<const std::uint8_t> payload);
    void HandleUpdateKeysetMessage(std::span<const std::uint8_t> payload);
    void HandleDeleteKeysetMessage(std::span<const std::uint8_t> payload);
    void HandleChangedOwnerKeyset(std::span<const std::uint8_t> payload);
    void HandleEmulationModeChange(std::span<const std::uint8_t> payload);
    void HandleModifierFunction(std::span<const std::uint8_t> payload);
    // Refuses an external message that names what the model does not have.
    void CheckExternalMessage(std::uint32_t code, std::span<const std::uint8_t> payload);
    // Whether an external message names what the model has; the reason if not.
    std::optional<std::string> ExternalMessageProblem(std::uint32_t code,
                                                      std::span<const std::uint8_t> payload);
    Reply HandleConnectStatusRequest();
    Reply HandleCurrentControlInfoRequest();
    Reply HandleStatusRequest();

    DriverContext& context_;
    ExternalUpdates updates_{context_};
    vnl::log::SiteLimiter refusals_;
    HeldAppMessages held_;
    bool applyingHeld_ = false;
    MessengerPorts ports_;
    MIDIReplyTable replies_;
};
