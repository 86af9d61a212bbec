#pragma once
// What the MIDI server holds for this plug-in. The server calls start, stop and
// send on its own threads; the glue hands each call to the driver's executor,
// where the driver's Start, Stop and Send run, so the driver itself never sees
// another thread. It owns the driver, and shuts it down before destroying it.

#include <memory>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIBacklog.h"
#include "platform/midi/Driver.h"

class VNL_EtherMidiDriverBase;

class MIDIServerGlue final : public vnl::midi::Driver {
  public:
    explicit MIDIServerGlue(std::unique_ptr<VNL_EtherMidiDriverBase> driver);
    ~MIDIServerGlue() override;

    // Waits for the driver's Start on its executor and gives its result.
    int start(const std::vector<vnl::midi::DeviceRef>& devices) override;
    // Waits for the driver's Stop on its executor and gives its result.
    int stop() override;
    // The server's thread must not wait for the unit: the packets are copied and
    // handed over, and the result is the one every Send gives. Beyond the
    // backlog's limit a send is dropped.
    int send(const vnl::midi::PacketList& packets, vnl::midi::EndpointRef destination) override;

    const HostMIDIBacklog& Backlog() const { return backlog_; }

  private:
    // Outlives the driver, whose executor releases what it handled; counts
    // into the driver's report of applications' MIDI (only send() counts,
    // never after the driver is gone).
    HostMIDIBacklog backlog_;
    std::unique_ptr<VNL_EtherMidiDriverBase> driver_;
};
