/*
 * Product overrides of the Ethernet driver: building the Tessel I/O processor, telling it when a
 * connection comes up so it identifies the unit again, and writing a paced identity request
 * straight to the transport. The destructor shuts down first, so executor work never reaches a
 * half-destroyed driver.
 */
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"

#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/transport/CSocketDevice.h"
#include "platform/power/PowerSource.h"
#include "platform/prefs/Domain.h"

TesselEtherMIDIDriver::~TesselEtherMIDIDriver() {
    ShutDown();
}

TesselEtherMIDIDriver::TesselEtherMIDIDriver(vnl::midi::DriverHost& host,
                                             std::unique_ptr<vnl::prefs::Domain> preferences,
                                             std::unique_ptr<vnl::power::PowerSource> power,
                                             const vnl::runloop::Clock* manualClock)
    : VNL_EtherMidiDriverBase(host, std::move(preferences), std::move(power), manualClock) {}

std::unique_ptr<VNL_IOProcessor> TesselEtherMIDIDriver::MakeIOProcessor() {
    // The model is built on a thread of its own while the unit is identified.
    auto processor = std::make_unique<TesselIOProcessor>(Context(), TakeStartPreferences(),
                                                         TesselIOProcessor::ModelBuilding::Later);
    // Dialled while the preferences were read, the connection may be up already.
    if (IsConnected()) {
        processor->HandleConnectionUp();
    }
    return processor;
}

void TesselEtherMIDIDriver::Connected(bool up) {
    if (up) {
        // The cast yields null when no I/O processor exists yet or it is not a Tessel one; the
        // base's handling follows in either case.
        if (auto* processor = dynamic_cast<TesselIOProcessor*>(IOProcessor())) {
            processor->HandleConnectionUp();
        }
    }
    VNL_EtherMidiDriverBase::Connected(up);
}

void TesselEtherMIDIDriver::RequestVNLDeviceID() {
    const std::uint8_t kind = IdentityRequestPacing::KindOf(Kestrel_IDReq_Command);
    // Nothing is written without a transport or while the pacing says a request of this kind is
    // not due; Sent records the write for the next check.
    if (transport_ && identityRequests_.Due(kind)) {
        transport_->Write(Kestrel_IDReq_Command.data(), Kestrel_IDReq_Command.size(), ownDrops_);
        identityRequests_.Sent(kind);
    }
}
