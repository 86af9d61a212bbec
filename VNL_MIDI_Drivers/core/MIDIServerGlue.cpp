/*
 * Passes server calls to the wrapped Ethernet driver. start and stop run on the driver's executor
 * and return the driver's result, while send only queues the write on the I/O executor.
 */
#include "VNL_MIDI_Drivers/core/MIDIServerGlue.h"

#include "VNL_MIDI_Drivers/core/VNL_EtherMidiDriverBase.h"
#include "platform/midi/PacketList.h"
#include "platform/runloop/Executor.h"

MIDIServerGlue::MIDIServerGlue(std::unique_ptr<VNL_EtherMidiDriverBase> driver)
    : driver_(std::move(driver)) {}

MIDIServerGlue::~MIDIServerGlue() = default;

int MIDIServerGlue::start(const std::vector<vnl::midi::DeviceRef>&) {
    int result = 0;
    // result is captured by reference, so the value returned is whatever the lambda has written by
    // the time RunOnExecutor returns.
    driver_->RunOnExecutor([&] { result = driver_->Start(); });
    return result;
}

int MIDIServerGlue::stop() {
    int result = 0;
    driver_->RunOnExecutor([&] { result = driver_->Stop(); });
    return result;
}

int MIDIServerGlue::send(const vnl::midi::PacketList& packets, vnl::midi::EndpointRef destination) {
    VNL_EtherMidiDriverBase* driver = driver_.get();
    driver->IOExecutor().post(
        [driver, packets, destination] { driver->Send(packets, destination); });
    return -1;
}
