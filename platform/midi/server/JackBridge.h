#pragma once
// Makes the public entities of the MIDI setup visible to JACK applications
// (JACK2, or PipeWire's JACK): while a JACK server runs, each public entity is
// a JACK client named after its device (or "device entity" when the device has
// several public entities), with one MIDI output port per source and one MIDI
// input port per destination, named after the endpoints ("<name> out",
// "<name> in"). Private entities are never bridged.
//
// Lives on one executor; every member is called there. Without a JACK server
// it logs once that applications cannot see the ports and tries again every
// two seconds; when the JACK server goes away it does the same.

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "platform/midi/MidiSetup.h"
#include "platform/midi/PacketList.h"
#include "platform/midi/server/JackEntityClient.h"
#include "platform/runloop/Executor.h"

namespace vnl::midi {

class JackBridge {
  public:
    using SendToDriver = std::function<void(EndpointRef destination, PacketList packets)>;

    JackBridge(runloop::Executor& executor, MidiSetup& setup, SendToDriver send);
    ~JackBridge();
    JackBridge(const JackBridge&) = delete;
    JackBridge& operator=(const JackBridge&) = delete;

    // Brings the JACK clients in line with the setup; call after changes.
    void sync();
    // MIDI a driver reported on one of its sources.
    void received(EndpointRef source, const PacketList& packets);

    // How many entities JACK applications can see now.
    std::size_t bridgedCount() const { return clients_.size(); }

  private:
    std::map<EntityRef, JackEntityClient::Spec> wanted() const;
    void poll();
    void closeAll();
    void updateTimers(bool serverMissing);
    // libjack's own lines since the last call, logged only when `logThem`.
    static void passJackMessages(bool logThem);

    runloop::Executor& executor_;
    MidiSetup& setup_;
    SendToDriver send_;
    std::map<EntityRef, std::unique_ptr<JackEntityClient>> clients_;
    // Whether the last attempt found no JACK server; nothing before the first.
    std::optional<bool> serverMissing_;
    runloop::Timer pollTimer_;
    runloop::Timer retryTimer_;
};

}  // namespace vnl::midi
