#pragma once
// The product's I/O processor: what depends on the hardware family. It keeps
// which unit is connected and hands each job to the part that does it:
//
// - input: the connected unit's decoder (UnitInputDecoding), with the
//   24-channel unit's banks from the model;
// - output: every message for the unit goes through the acknowledged output
//   queue (AcknowledgedOutputQueue), which filters by unit and paces an
//   LCD-button unit's screen data;
// - identity and host mode: UnitIdentification;
// - messages hosts and relays write to the unit: HostMessageFilter.
//
// The operations below keep the names under which the driver's other parts
// and the messenger call them; most forward to one of those parts.
//
// Periodic work (every 25 ms): the identity request until the unit answers,
// then the host-mode command once, then the base's work; screen data held for
// longer than the forced delay is released.
//
// Reconnection: whenever the connection comes up again the unit is identified
// afresh, the host-mode command goes out again once the unit has answered, and
// the selected keyset is put back on the unit (displays and lights), since the
// unit may have restarted meanwhile.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneUnit.h"
#include "VNL_MIDI_Drivers/core/driver/host/HostMessageFilter.h"
#include "VNL_MIDI_Drivers/core/driver/input/UnitIdentification.h"
#include "VNL_MIDI_Drivers/core/driver/output/AcknowledgedOutputQueue.h"
#include "VNL_MIDI_Drivers/core/driver/processor/BankFlags.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ConnectedUnitView.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "platform/plist/Value.h"

namespace vnl::prefs {
class Domain;
}

class Tessel_DriverModelData;
class VNL_EtherMidiDriverBase;

// Its connected unit and bank flags are services of their own for the model
// and the actions, present only with the product's processor.
class TesselIOProcessor : public VNL_IOProcessor {
  public:
    static constexpr double kForcedAcknowledgementDelay =
        AcknowledgedOutputQueue::kForcedAcknowledgementDelay;
    static constexpr std::size_t kMaxHeldMessages = AcknowledgedOutputQueue::kMaxHeldMessages;
    static constexpr auto kNoFlowControl = AcknowledgedOutputQueue::kNoFlowControl;
    static constexpr auto kUnitAcknowledges = AcknowledgedOutputQueue::kUnitAcknowledges;
    static constexpr auto kTimedRelease = AcknowledgedOutputQueue::kTimedRelease;

    // Reads the stand-alone flags and the stored model from the configuration
    // application's preference domain (none: the main unit, the default model),
    // and makes the model, the factories, the message pool and the
    // device-message builder on the driver's context.
    TesselIOProcessor(DriverContext& context, const vnl::prefs::Domain* preferences);
    // When the stored model is built: at once, or later by BuildPendingModel.
    enum class ModelBuilding { Now, Later };
    // The same from the domain's tree, read already; the stored model is moved
    // out of it.
    TesselIOProcessor(DriverContext& context, vnl::plist::Dict preferences,
                      ModelBuilding building = ModelBuilding::Now);
    ~TesselIOProcessor() override;

    // Hardware input.
    std::optional<ControlEvent> ParseMessage(const std::uint8_t* bytes,
                                             std::uint32_t length) override;
    void HandleSpecialButtonFunction(const ControlEvent& event) override;
    void HandleUnknownInputMessage(const std::uint8_t* bytes, std::uint32_t length) override;
    bool MessageIsIDReply(const std::uint8_t* bytes, std::uint32_t length) override;
    const char* UnitNameForTrace() const override { return UnitName(unit_.Mode()); }
    void CheckForExternalStateUpdates(const std::uint8_t* bytes, std::uint32_t length) override;
    void CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                            std::uint32_t length) override;
    std::uint32_t EditorSignature() override;
    void MakeActionCreator() override;
    void MakeControlCreator() override;

    // Output to the unit.
    void TimerWorkTask(void* information) override;
    // Also nothing held for the unit's acknowledgement: releasing it when
    // the acknowledgement does not come needs the short interval.
    bool Settled() const override;
    std::unique_ptr<VNL_DriverModelData> BuildPendingModel() override;
    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override;
    void SendHostModeCommand() override;
    void SendIDRequest() override;
    bool PassThisMessage(const std::uint8_t* bytes, std::uint32_t length) override;
    std::uint32_t FilterDisplayMessages(std::uint32_t relay, const std::uint8_t* bytes,
                                        std::uint32_t length, std::uint8_t* out,
                                        std::uint32_t capacity) override;
    bool CheckForExternalIDRequest(const std::uint8_t* bytes, std::uint32_t length) override;

    // The connected unit, by the flags' precedence.
    const ConnectedUnitView& Unit() const { return unitView_; }
    BankFlags& Banks() { return banks_; }
    virtual void SendConnectionCheck();
    // The length of the message at the start of the bytes; 0 when none starts there.
    virtual std::uint32_t LengthOfMessage(const std::uint8_t* bytes, std::size_t remaining) const;
    // Clears one main-unit display on every layer of the selected keyset.
    virtual void BlankLCDDisplay(std::uint32_t display);

    // The unit acknowledged screen data (or the wait ran out): release what is held.
    void HandleKDWAck();
    // The transport's connection came up: identify the unit afresh.
    void HandleConnectionUp();

    // Messages of the configuration application.
    void HandleChangeStandaloneKDState(bool on);
    void HandleChangeStandaloneKDWState(bool on);
    void HandleChangeStandaloneKDW2State(bool on);
    void HandleChangeStandaloneKyState(bool on);
    void HandleResetSocketMessage(std::string_view address, std::uint32_t port);

    std::uint32_t AcknowledgementMode() const { return output_.Mode(); }
    bool IsWaitingForAcknowledgement() const { return output_.IsWaiting(); }
    std::size_t HeldMessageCount() const { return output_.HeldCount(); }
    bool IsAwaitingIdentity() const { return identity_.IsAwaitingIdentity(); }

  protected:
    // The input road with this class's decoder called directly.
    void DispatchFramedMessages() override;

  private:
    void MakeMessenger();
    void HandleIdentityReply(float version);
    // The application connected another unit (or the main unit again); with
    // forgetWait an acknowledgement still awaited is given up.
    void ChangeUnit(StandaloneMode unit, bool on, bool forgetWait);
    void RefreshUnitAfterReconnection();
    Tessel_DriverModelData* ProductModel() const;
    // The driver the processor writes through; none without a driver.
    VNL_EtherMidiDriverBase* EthernetDriver() const;

    StandaloneUnit unit_;
    AcknowledgedOutputQueue output_{unit_, Context()};
    UnitIdentification identity_{unit_, Context()};
    HostMessageFilter hostMessages_{Context()};
    ConnectedUnitView unitView_{unit_, output_};
    BankFlags banks_;
    // The stored model until BuildPendingModel takes it.
    std::optional<vnl::plist::Value> pendingModel_;
};
