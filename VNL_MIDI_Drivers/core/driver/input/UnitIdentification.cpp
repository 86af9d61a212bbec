/*
 * Sends the connected unit the messages that identify it and set it up, all through the context's
 * MIDIToHardware. The identity request is chosen by the StandaloneUnit's mode, with the Kestrel
 * request whenever no stand-alone mode applies. The host-mode command goes out only in mode None.
 * ConnectionUp and TakeRefresh count connections so that a refresh is reported after every
 * connection but the first. StartFlowControl turns the firmware version from the identity reply
 * into a flow-control mode for the output queue, sending the acknowledgement-on command when the
 * unit is to acknowledge.
 */
#include "VNL_MIDI_Drivers/core/driver/input/UnitIdentification.h"

#include <array>
#include <cmath>
#include <span>

#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneUnit.h"
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/driver/input/IdentityRequestPacing.h"

namespace {

using vnl::common::UnitId;

constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
constexpr std::uint8_t kStandaloneStrip = vnl::common::Byte(UnitId::StandaloneChannelStrip);
constexpr std::uint8_t kTesselKy = vnl::common::Byte(UnitId::TesselKy);

// Each command is a whole system-exclusive message, F0 to F7, with the manufacturer byte and the
// unit byte taken from UnitId.
constexpr std::array<std::uint8_t, 5> Tessel_KD_SA_ID_Request_Command{0xF0, MFR, kStandaloneStrip,
                                                                      0x01, 0xF7};
constexpr std::array<std::uint8_t, 5> TesselKy_ID_Request_Command{0xF0, MFR, kTesselKy, 0x08, 0xF7};
constexpr std::array<std::uint8_t, 8> Tessel_Button_Command_Acknowledgement_On{
    0xF0, MFR, kStandaloneStrip, 0x04, 0x00, 0x07, 0x01, 0xF7};

// Versions are compared in hundredths as integers, so a float that lands just below 1.22, such as
// 1.2199999, still counts as 122.
constexpr std::uint32_t kVersion122InHundredths = 122;

}  // namespace

UnitIdentification::UnitIdentification(const StandaloneUnit& unit, DriverContext& context)
    : unit_(unit), context_(context) {}

std::span<const std::uint8_t> UnitIdentification::IDRequest() const {
    // Mode None breaks out to the Kestrel request below, as does any mode value not listed here.
    switch (unit_.Mode()) {
        case StandaloneMode::KD:
        case StandaloneMode::KDW:
        case StandaloneMode::KDW2:
            return Tessel_KD_SA_ID_Request_Command;
        case StandaloneMode::Ky:
            return TesselKy_ID_Request_Command;
        case StandaloneMode::None:
            break;
    }
    return Kestrel_IDReq_Command;
}

std::uint8_t UnitIdentification::IDRequestKind() const {
    // The kind is worked out from the same span SendIDRequest writes, so the two always agree.
    return IdentityRequestPacing::KindOf(IDRequest());
}

void UnitIdentification::SendIDRequest() const {
    const auto request = IDRequest();
    Write(request.data(), static_cast<std::uint32_t>(request.size()));
}

void UnitIdentification::SendHostModeCommand() const {
    if (unit_.Mode() == StandaloneMode::None) {
        Write(Kestrel_SpecialMode1_Command.data(), Kestrel_SpecialMode1_Command.size());
    }
}

void UnitIdentification::SendConnectionCheck() const {
    Write(Kestrel_ShuttleReq_Command.data(), Kestrel_ShuttleReq_Command.size());
}

void UnitIdentification::ConnectionUp() {
    // The first call sets connections_ to 1 and leaves refreshPending_ false; the second and every
    // later call set it true until TakeRefresh clears it.
    ++connections_;
    refreshPending_ = connections_ > 1;
}

bool UnitIdentification::TakeRefresh() {
    // Reading clears the flag, so only one caller sees each reconnection.
    const bool refresh = refreshPending_;
    refreshPending_ = false;
    return refresh;
}

AcknowledgedOutputQueue::AcknowledgementMode UnitIdentification::StartFlowControl(
    float version) const {
    const StandaloneMode mode = unit_.Mode();
    if (!IsKDWFamily(mode)) {
        return AcknowledgedOutputQueue::kNoFlowControl;
    }
    // For example, a KDW reporting 1.21 gives 121, which is below 122 and so gets timed release; a
    // KDW2 acknowledges whatever its version.
    const bool atLeast122 =
        std::lround(static_cast<double>(version) * 100) >= kVersion122InHundredths;
    if (mode == StandaloneMode::KDW2 || atLeast122) {
        Write(Tessel_Button_Command_Acknowledgement_On.data(),
              Tessel_Button_Command_Acknowledgement_On.size());
        return AcknowledgedOutputQueue::kUnitAcknowledges;
    }
    return AcknowledgedOutputQueue::kTimedRelease;
}

void UnitIdentification::Write(const std::uint8_t* bytes, std::uint32_t length) const {
    context_.MIDIToHardware(bytes, length);
}
