/*
 * Specialises the I/O processor for the Tessel units. The constructor puts the unit view and banks
 * in the context, makes the product's factories, poster and pool, reads the flags, keeps the
 * stored model's tree for building, and makes the messenger last. Input is decoded by the unit's
 * current mode, with identity replies and the lone acknowledgement byte handled on the side;
 * output goes through a queue paced by acknowledgements. The periodic work runs a handshake:
 * identity requests until a reply confirms the unit, then the host-mode command once, and only
 * then the base's own work.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"

#include "platform/log/Log.h"

#include <memory>
#include <optional>
#include <utility>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/driver/input/UnitInputDecoding.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/TesselMessenger.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/prefs/Domain.h"
#include "platform/runloop/Executor.h"

namespace {

using vnl::common::ControlGroup;

// The single byte that HandleUnknownInputMessage takes as the unit's acknowledgement of output.
constexpr std::uint8_t kAcknowledgement = 0xF8;

}  // namespace

// A null domain reads as an empty dictionary: the flags keep their defaults and no stored model is
// found.
TesselIOProcessor::TesselIOProcessor(DriverContext& context, const vnl::prefs::Domain* preferences)
    : TesselIOProcessor(context, preferences ? preferences->dictionary() : vnl::plist::Dict{}) {}

// One reading of the domain serves the flags and the stored model; the
// model's tree is moved out of it, never copied (it can be very large).
TesselIOProcessor::TesselIOProcessor(DriverContext& context, vnl::plist::Dict all,
                                     ModelBuilding building)
    : VNL_IOProcessor(context) {
    // Before the model is built: its parts ask for the unit as they are made.
    context.SetBanks(&banks_);
    context.SetUnit(&unitView_);
    // The builder asks for the mode at every message, so a change of mode
    // takes effect with the next one.
    Parts().SetDriverConstants(
        std::make_unique<Tessel_Driver_Constants>([this] { return unit_.Mode(); }));
    // The factories go in before the model, because BuildPendingModel makes the model through the
    // context's factories.
    MakeControlCreator();
    MakeActionCreator();
    // Synthetic events go to the desktop session the driver runs in; a
    // processor outside a driver (tests) posts nothing of its own.
    if (VNLMIDIDriverBase* driver = Context().Driver()) {
        Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(
            driver->Desktop().makeEventSink(driver->IOExecutor())));
    }
    Parts().SetMessageZone(std::make_unique<VNL_MIDIMessageZone>());
    // The flags are read while the model entry is still in the dictionary.
    unit_.ReadFlags(all);
    if (vnl::plist::Value* value = all.find(vnl::common::VNL_Key_ModelData)) {
        // When the key is absent, pendingModel_ stays empty; otherwise it holds the tree until
        // BuildPendingModel runs.
        pendingModel_ = std::move(*value);
    }
    // With any choice other than Now, the processor starts without a model, and its owner must
    // later build the model and install it.
    Parts().ExpectModel();
    if (building == ModelBuilding::Now) {
        // This runs before MakeMessenger, so this processor's messenger is not yet there to be
        // told of the model.
        InstallBuiltModel(BuildPendingModel());
    }
    // The messenger is made last, so its online message goes out once every other part is in
    // place.
    MakeMessenger();
}

// Only a processor that runs in a driver has a loop to serve its port on.
void TesselIOProcessor::MakeMessenger() {
    VNLMIDIDriverBase* driver = Context().Driver();
    // Without a driver or a master timer there is no messenger and no online message.
    if (driver == nullptr || Context().MasterTimer() == nullptr) {
        return;
    }
    auto messenger = std::make_unique<TesselMessenger>(
        Context(), driver->IOExecutor(), Context().MasterTimer()->Clock(),
        vnl::common::VNL_TesselCFMessagePortName, vnl::common::VNL_TesselServerCFMessagePortName);
    // A reference is kept because the unique_ptr moves into the parts. The online message is sent
    // after SetMessenger, when the context and the editor reports already have it.
    TesselMessenger& made = *messenger;
    Parts().SetMessenger(std::move(messenger));
    made.SendOnlineMessage();
}

std::unique_ptr<VNL_DriverModelData> TesselIOProcessor::BuildPendingModel() {
    std::unique_ptr<VNL_DriverModelData> model =
        Tessel_DriverModelData::MakeModelData(Context(), pendingModel_);
    // The tree is dropped once the model is built, so a second call starts from an empty pending
    // value.
    pendingModel_.reset();
    return model;
}

// The base's parts go after this; they find no product unit any more, as they
// found none before it came.
TesselIOProcessor::~TesselIOProcessor() {
    // A slot is cleared only while it still points at this processor's member, the same rule
    // ProcessorParts follows.
    if (Context().Banks() == &banks_) {
        Context().SetBanks(nullptr);
    }
    // Unit() returns a reference, so the comparison is by address.
    if (&Context().Unit() == &unitView_) {
        Context().SetUnit(nullptr);
    }
}

void TesselIOProcessor::MakeActionCreator() {
    Parts().SetActionCreator(std::make_unique<Tessel_DriverStandardActions>());
}

void TesselIOProcessor::MakeControlCreator() {
    Parts().SetControlCreator(std::make_unique<Tessel_DriverStandardControls>());
}

std::uint32_t TesselIOProcessor::EditorSignature() {
    return kEditorSignature;
}

// ---------------------------------------------------------------------------
// Hardware input

std::optional<ControlEvent> TesselIOProcessor::ParseMessage(const std::uint8_t* bytes,
                                                            std::uint32_t length) {
    // Null or empty input yields no event and never touches the model.
    if (!bytes || length == 0) {
        return std::nullopt;
    }
    const Tessel_DriverModelData* model = ProductModel();
    // Without a Tessel model the banks are default-constructed, and decoding goes on with them.
    const TesselKyBanks banks =
        model ? TesselKyBanks{model->TesselKyBank(), model->TesselKyParamBank(),
                              model->TesselKyActionBank()}
              : TesselKyBanks{};
    // A decoded control comes first. Only bytes that decode to no control are tested as an
    // identity reply, and a reply is handled here and never returned as an event.
    if (auto event = DecodeUnitInput(unit_.Mode(), bytes, length, banks)) {
        return event;
    }
    if (const auto version = IdentityReplyVersion(unit_.Mode(), bytes, length)) {
        HandleIdentityReply(*version);
    }
    return std::nullopt;
}

// Defined here, beside the decoder, so that the decoder's call is made in it.
void TesselIOProcessor::DispatchFramedMessages() {
    DispatchFramedMessagesAs(*this);
}

// The 24-channel unit's bank, F and parameter buttons pick its banks.
void TesselIOProcessor::HandleSpecialButtonFunction(const ControlEvent& event) {
    Tessel_DriverModelData* model = ProductModel();
    // With no model, or a model of another product, these buttons do nothing.
    if (!model) {
        return;
    }
    switch (event.group) {
        case ControlGroup::KyBankButtons:
            // The bank index is used as it stands, while the F and parameter indices wrap: if
            // kTesselKyParameterBanks were 4, F button 5 would select parameter bank 1.
            model->SetTesselKyBank(event.control);
            break;
        case ControlGroup::KyFButtons:
            model->SetTesselKyParamBank(event.control %
                                        Tessel_DriverKeyset::kTesselKyParameterBanks);
            break;
        case ControlGroup::KyParameterButtons:
            model->SetTesselKyActionBank(event.control % Tessel_DriverKeyset::kTesselKyActionBanks);
            break;
        default:
            break;
    }
}

void TesselIOProcessor::HandleUnknownInputMessage(const std::uint8_t* bytes, std::uint32_t length) {
    // Only a one-byte message equal to kAcknowledgement counts; any other message, including one
    // that merely contains that byte, goes to the base.
    if (length == 1 && bytes[0] == kAcknowledgement) {
        HandleKDWAck();
        return;
    }
    VNL_IOProcessor::HandleUnknownInputMessage(bytes, length);
}

bool TesselIOProcessor::MessageIsIDReply(const std::uint8_t* bytes, std::uint32_t length) {
    // The version and the further bytes are filled in but thrown away; only the yes-or-no answer
    // is used.
    float version = 0;
    std::array<std::uint8_t, 4> further{};
    return MessageIsKestrelIDReply(bytes, length, version, further);
}

// ---------------------------------------------------------------------------
// Identity and host mode

void TesselIOProcessor::HandleIdentityReply(float version) {
    // Every reply, even a repeat after confirmation, is recorded with identity_ and reported to
    // the Ethernet driver before the confirmation check returns.
    identity_.ReplyArrived();
    if (VNL_EtherMidiDriverBase* driver = EthernetDriver()) {
        driver->UnitIdentified();
    }
    if (Handshake().IdentityConfirmed()) {
        return;
    }
    vnl::log::info("unit identified: %s, firmware %.2f", UnitName(unit_.Mode()),
                   static_cast<double>(version));
    Handshake().SetIdentityConfirmed(true);
    // Flow control is chosen once per confirmation, from the firmware version. Its answer sets
    // whether output waits for acknowledgements.
    output_.SetAcknowledgementMode(identity_.StartFlowControl(version));
    SendConnectStateMessage();
}

void TesselIOProcessor::TimerWorkTask(void* information) {
    VNL_EtherMidiDriverBase* driver = EthernetDriver();
    // Without an Ethernet driver, or while the host sleeps, nothing runs, and that includes the
    // base's periodic work.
    if (!driver || driver->IsHostSleeping()) {
        return;
    }
    UnitHandshake& handshake = Handshake();
    if (handshake.IdentityConfirmed()) {
        // After confirmation, overdue held output is released on every run, even on runs that end
        // before reaching the base's work.
        output_.ReleaseIfOverdue();
    }
    // While an identity reply is awaited and the connection is down, nothing more is tried in this
    // run.
    if (!handshake.IdentityConfirmed() && identity_.IsAwaitingIdentity() &&
        !driver->IsConnected()) {
        return;
    }
    // Until the connection has come up once there is nobody to identify.
    if (!driver->OkayToWrite()) {
        return;
    }
    if (!handshake.IdentityConfirmed()) {
        // The driver paces requests by kind. A request is sent only when its kind is due, and is
        // then recorded as sent.
        IdentityRequestPacing& requests = driver->IdentityRequests();
        const std::uint8_t kind = identity_.IDRequestKind();
        if (requests.Due(kind)) {
            SendIDRequest();
            requests.Sent(kind);
        }
        return;
    }
    // The flag is set before the command goes out, so the command is sent once per confirmation.
    // This run then ends, and the base's periodic work starts with the next run.
    if (!handshake.HostModeSent()) {
        handshake.SetHostModeSent(true);
        SendHostModeCommand();
        // Only when a refresh is owed are the selected keyset's displays and lights restored.
        if (identity_.TakeRefresh()) {
            RefreshUnitAfterReconnection();
        }
        return;
    }
    VNL_IOProcessor::TimerWorkTask(information);
}

// The unit may have restarted while the connection was down: put the
// selected keyset's displays and lights back.
void TesselIOProcessor::RefreshUnitAfterReconnection() {
    if (VNL_DriverModelData* model = Model()) {
        // Nothing happens without a model.
        model->ActivateSelectedKeyset();
    }
}

void TesselIOProcessor::HandleConnectionUp() {
    // A new connection resets both handshake steps, so the following runs ask for identity again
    // and send host mode again.
    identity_.ConnectionUp();
    Handshake().SetIdentityConfirmed(false);
    Handshake().SetHostModeSent(false);
}

void TesselIOProcessor::SendIDRequest() {
    identity_.SendIDRequest();
}

void TesselIOProcessor::SendHostModeCommand() {
    identity_.SendHostModeCommand();
}

void TesselIOProcessor::SendConnectionCheck() {
    identity_.SendConnectionCheck();
}

// ---------------------------------------------------------------------------
// Output to the unit

bool TesselIOProcessor::Settled() const {
    // The processor is also unsettled while output_ holds messages that wait for an
    // acknowledgement.
    return VNL_IOProcessor::Settled() && output_.HeldCount() == 0;
}

void TesselIOProcessor::CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) {
    // The earlier state is kept so that the timer is woken only when the queue goes from holding
    // nothing to holding something, not for every message queued.
    const bool wasHolding = output_.HeldCount() != 0;
    output_.Queue(bytes, length);
    // Releasing what is held when no acknowledgement comes needs the short
    // interval.
    if (!wasHolding && output_.HeldCount() != 0) {
        WakeMasterTimer();
    }
}

std::uint32_t TesselIOProcessor::LengthOfMessage(const std::uint8_t* bytes,
                                                 std::size_t remaining) const {
    return MIDIMessageLength(bytes, remaining);
}

void TesselIOProcessor::HandleKDWAck() {
    output_.Acknowledged();
}

// ---------------------------------------------------------------------------
// Messages hosts and relays write to the unit

bool TesselIOProcessor::PassThisMessage(const std::uint8_t* bytes, std::uint32_t length) {
    // The host-message helper decides first; when it refuses a message, the base's rule still
    // decides.
    return hostMessages_.Passes(bytes, length) || VNL_IOProcessor::PassThisMessage(bytes, length);
}

std::uint32_t TesselIOProcessor::FilterDisplayMessages(std::uint32_t relay,
                                                       const std::uint8_t* bytes,
                                                       std::uint32_t length, std::uint8_t* out,
                                                       std::uint32_t capacity) {
    return hostMessages_.Filter(relay, bytes, length, out, capacity);
}

void TesselIOProcessor::BlankLCDDisplay(std::uint32_t display) {
    hostMessages_.BlankLCDDisplay(display);
}

void TesselIOProcessor::CheckForExternalStateUpdates(const std::uint8_t* bytes,
                                                     std::uint32_t length) {
    hostMessages_.TakeStateUpdate(bytes, length);
}

void TesselIOProcessor::CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                                           std::uint32_t length) {
    // Without a model, external switch updates are dropped.
    if (Model()) {
        Model()->CheckForExternalSwitchStateUpdates(bytes, length);
    }
}

bool TesselIOProcessor::CheckForExternalIDRequest(const std::uint8_t* bytes, std::uint32_t length) {
    // Every host write sets or clears the forward flag, so the flag stays set only right after a
    // host's own ID request. Null bytes count as no request.
    const bool request = bytes && MessageIsKestrelIDRequest(bytes, length);
    Handshake().SetForwardNextIDReply(request);
    return request;
}

// ---------------------------------------------------------------------------
// Messages of the configuration application

// Only the KD keeps a wait for an acknowledgement across the change.
void TesselIOProcessor::HandleChangeStandaloneKDState(bool on) {
    ChangeUnit(StandaloneMode::KD, on, false);
}

void TesselIOProcessor::HandleChangeStandaloneKDWState(bool on) {
    ChangeUnit(StandaloneMode::KDW, on, true);
}

void TesselIOProcessor::HandleChangeStandaloneKDW2State(bool on) {
    ChangeUnit(StandaloneMode::KDW2, on, true);
}

void TesselIOProcessor::HandleChangeStandaloneKyState(bool on) {
    ChangeUnit(StandaloneMode::Ky, on, true);
}

// unit_ takes the new mode first, and output_ is then told of the change; when forgetWait is true,
// any acknowledgement still being waited for is dropped.
void TesselIOProcessor::ChangeUnit(StandaloneMode unit, bool on, bool forgetWait) {
    unit_.Set(unit, on);
    output_.UnitChanged(forgetWait);
}

void TesselIOProcessor::HandleResetSocketMessage(std::string_view address, std::uint32_t port) {
    VNL_EtherMidiDriverBase* driver = EthernetDriver();
    if (!driver) {
        return;
    }
    // Identity is marked unconfirmed before the socket is reset, so the periodic work asks for
    // identity again once the new connection is up.
    Handshake().SetIdentityConfirmed(false);
    driver->ResetSocket(address, port);
}

Tessel_DriverModelData* TesselIOProcessor::ProductModel() const {
    // The result is null when there is no model or the model belongs to another product, and
    // callers treat that as having no Tessel model.
    return dynamic_cast<Tessel_DriverModelData*>(Model());
}

VNL_EtherMidiDriverBase* TesselIOProcessor::EthernetDriver() const {
    // The result is null when there is no driver or the driver is not Ethernet-based.
    return dynamic_cast<VNL_EtherMidiDriverBase*>(Context().Driver());
}
