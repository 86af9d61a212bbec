#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"

#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"
#include "platform/midi/PacketList.h"
#include "platform/runloop/Executor.h"

MIDIServerGlue::MIDIServerGlue(std::unique_ptr<VNL_EtherMidiDriverBase> driver)
    : backlog_(driver->Context().HostMIDIDrops()), driver_(std::move(driver)) {}

// A driver class derived further than the one that shuts down in its
// destructor would otherwise lose its own parts while its executor still runs
// work that reaches them.
MIDIServerGlue::~MIDIServerGlue() {
    driver_->ShutDown();
}

int MIDIServerGlue::start(const std::vector<vnl::midi::DeviceRef>&) {
    int result = 0;
    driver_->RunOnExecutor([&] { result = driver_->Start(); });
    return result;
}

int MIDIServerGlue::stop() {
    int result = 0;
    driver_->RunOnExecutor([&] { result = driver_->Stop(); });
    return result;
}

int MIDIServerGlue::send(const vnl::midi::PacketList& packets, vnl::midi::EndpointRef destination) {
    const std::size_t bytes = packets.byteCount();
    if (!backlog_.Admit(bytes)) {
        return -1;
    }
    VNL_EtherMidiDriverBase* driver = driver_.get();
    HostMIDIBacklog* backlog = &backlog_;
    driver->IOExecutor().post([driver, backlog, bytes, packets, destination] {
        driver->Send(packets, destination);
        backlog->Release(bytes);
    });
    return -1;
}
