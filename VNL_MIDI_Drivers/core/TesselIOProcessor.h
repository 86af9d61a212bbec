#pragma once
// The product's I/O processor: what depends on the hardware family. It knows
// which unit is connected (the main unit, or one expansion unit run
// stand-alone), decodes that unit's messages, identifies it, keeps the
// 24-channel unit's banks and writes everything the driver sends to the unit,
// holding screen data back until an LCD-button unit has taken the previous one.
//
// The stand-alone mode comes from the configuration application's preferences
// when the processor is built and changes only through the application's
// messages; when more than one flag is set, the first of KD, KDW, KDW2, Ky
// wins everywhere.
//
// Periodic work (every 25 ms): the identity request until the unit answers,
// then the host-mode command once, then the base's work; screen data held for
// longer than the forced delay is released.
//
// Reconnection: whenever the connection comes up again the unit is identified
// afresh, the host-mode command goes out again once the unit has answered, and
// the selected keyset is put back on the unit (displays and lights), since the
// unit may have restarted meanwhile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>

#include "VNL_MIDI_Drivers/core/SQueuedMIDIMessage.h"
#include "VNL_MIDI_Drivers/core/StandaloneMode.h"
#include "VNL_MIDI_Drivers/core/VNL_IOProcessor.h"

namespace vnl::plist {
class Dict;
}
namespace vnl::prefs {
class Domain;
}

class Tessel_DriverModelData;
class VNL_EtherMidiDriverBase;

class TesselIOProcessor : public VNL_IOProcessor {
  public:
    // The wait after a screen-data message before the next one goes out
    // without an acknowledgement.
    static constexpr double kForcedAcknowledgementDelay = 0.04;
    // Held messages beyond this many make room by dropping the oldest screen
    // data (the oldest message when none is screen data), logged: a unit that
    // never acknowledges must not make the queue grow without end.
    static constexpr std::size_t kMaxHeldMessages = 256;

    enum AcknowledgementMode : std::uint32_t {
        kNoFlowControl = 0,
        // The unit acknowledges every screen-data message with F8; one that
        // does not come is given up after the forced delay, as in mode 2.
        kUnitAcknowledges = 1,
        // The unit is not asked to acknowledge; the next message follows after
        // the forced delay (or earlier when an acknowledgement does arrive).
        kTimedRelease = 2,
    };

    // Reads the stand-alone flags and the stored model from the configuration
    // application's preference domain (none: the main unit, the default model),
    // and makes the model, the factories, the message pool and the
    // device-message builder on the driver's context.
    TesselIOProcessor(DriverContext& context, const vnl::prefs::Domain* preferences);
    ~TesselIOProcessor() override;

    // Hardware input.
    std::optional<ControlEvent> ParseMessage(const std::uint8_t* bytes,
                                             std::uint32_t length) override;
    void HandleSpecialButtonFunction(const ControlEvent& event) override;
    void HandleUnknownInputMessage(const std::uint8_t* bytes, std::uint32_t length) override;
    bool MessageIsIDReply(const std::uint8_t* bytes, std::uint32_t length) override;
    void CheckForExternalStateUpdates(const std::uint8_t* bytes, std::uint32_t length) override;
    void CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                            std::uint32_t length) override;
    std::uint32_t EditorSignature() override;
    void MakeActionCreator() override;
    void MakeControlCreator() override;
    void UpdateControlColor(std::uint32_t colour, std::uint32_t keyset, std::uint32_t layer,
                            std::uint32_t group, std::uint32_t control) override;
    void UpdateControlOffColor(std::uint32_t colour, std::uint32_t keyset, std::uint32_t layer,
                               std::uint32_t group, std::uint32_t control) override;
    void UpdateJoystickSensitivity(std::int32_t sensitivity, std::uint32_t keyset,
                                   std::uint32_t layer, std::uint32_t group,
                                   std::uint32_t control) override;

    // Output to the unit.
    void TimerWorkTask(void* information) override;
    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override;
    void SendHostModeCommand() override;
    void SendIDRequest() override;
    bool PassThisMessage(const std::uint8_t* bytes, std::uint32_t length) override;
    std::uint32_t FilterDisplayMessages(const std::uint8_t* bytes, std::uint32_t length,
                                        std::uint8_t* out, std::uint32_t capacity) override;
    bool CheckForExternalIDRequest(const std::uint8_t* bytes, std::uint32_t length) override;

    virtual bool StandaloneKD() const { return standaloneKD_; }
    virtual bool StandaloneKDW() const { return standaloneKDW_; }
    virtual bool StandaloneKDW2() const { return standaloneKDW2_; }
    virtual bool StandaloneKy() const { return standaloneKy_; }
    // The connected unit, by the flags' precedence.
    StandaloneMode Mode() const;
    virtual bool KDWVersionAtLeast122() const { return ackMode_ == kUnitAcknowledges; }
    // Two flags the main unit's bank buttons share.
    virtual void SetBankChangeEnabled(bool enabled) { bankChangeEnabled_ = enabled; }
    virtual bool IsBankChangeEnabled() const { return bankChangeEnabled_; }
    virtual void SetBankChangePerformed(bool performed) { bankChangePerformed_ = performed; }
    virtual bool WasBankChangePerformed() const { return bankChangePerformed_; }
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
    void HandleTesselKyMessage(std::uint32_t code, std::uint32_t value);
    void HandleUpdateTesselKyGroups(std::span<const std::uint8_t> data);
    void HandleUpdateTesselLCDButtonsAndDisplays(std::span<const std::uint8_t> data);
    void HandleResetSocketMessage(std::string_view address, std::uint32_t port);
    void HandleReverseRBButtons(std::uint32_t keysetIndex, bool reversed);
    void HandleChangeAppEthernetPort(std::uint32_t keysetIndex, std::int32_t port);

    std::uint32_t AcknowledgementMode() const { return ackMode_; }
    bool IsWaitingForAcknowledgement() const { return waitingForAck_; }
    std::size_t HeldMessageCount() const { return held_.size(); }
    bool IsAwaitingIdentity() const { return awaitingIdentity_; }

  private:
    void ReadStandaloneFlags(const vnl::plist::Dict& preferences);
    void MakeMessenger();
    void HandleIdentityReply(float version);
    std::optional<ControlEvent> DecodeControl(const std::uint8_t* bytes, std::uint32_t length);
    void AddBankOffsets(ControlEvent& event) const;
    std::optional<float> IdentityReplyVersion(const std::uint8_t* bytes,
                                              std::uint32_t length) const;

    void OutputOneMessage(const std::uint8_t* bytes, std::uint32_t length);
    bool UnitTakesMessage(const std::uint8_t* bytes, std::uint32_t length) const;
    void FlowControlledWrite(const std::uint8_t* bytes, std::uint32_t length);
    void Hold(const std::uint8_t* bytes, std::uint32_t length);
    bool IsScreenData(const std::uint8_t* bytes, std::uint32_t length) const;
    bool IsKDWFamily() const;
    void ReevaluateHeldMessages();
    void RefreshUnitAfterReconnection();
    std::uint32_t DisplayOfRelayedMessage(const std::uint8_t* bytes, std::uint32_t length);
    bool TakeRelayedDisplayText(std::uint32_t display, const std::uint8_t* bytes,
                                std::uint32_t length);
    Tessel_DriverModelData* ProductModel() const;
    // The driver the processor writes through; none without a driver.
    VNL_EtherMidiDriverBase* EthernetDriver() const;
    void WriteToUnit(const std::uint8_t* bytes, std::size_t length);
    template <std::size_t N>
    void WriteToUnit(const std::array<std::uint8_t, N>& command) {
        WriteToUnit(command.data(), command.size());
    }
    double Now() const;

    bool awaitingIdentity_ = true;
    bool standaloneKD_ = false;
    bool standaloneKDW_ = false;
    bool standaloneKDW2_ = false;
    bool standaloneKy_ = false;
    double lastScreenDataTime_ = 0;
    std::uint32_t ackMode_ = kNoFlowControl;
    std::deque<SQueuedMIDIMessage> held_;
    bool waitingForAck_ = false;
    bool bankChangeEnabled_ = false;
    bool bankChangePerformed_ = false;
    // Connections seen since construction; the unit is refreshed after every one
    // but the first, once it has answered again.
    std::uint32_t connections_ = 0;
    bool refreshPending_ = false;
};
