#pragma once
// Makes the public entities of the MIDI setup visible to JACK applications,
// on whichever JACK server the desktop runs (jackd, or PipeWire through its
// JACK library; JackServerFinder chooses and says why): while a server runs,
// each public entity is a JACK client named after its device (or "device
// entity" when the device has several public entities), with one MIDI output
// port per source and one MIDI input port per destination, named after the
// endpoints ("<name> out", "<name> in"). Private entities are never bridged.
//
// Lives on one executor; every member is called there. The calls that wait on
// the server run on the bridge's worker (JackWorker), so a server that stops
// answering never holds the executor. Without a server it logs once what it
// tried and that applications cannot see the ports, and tries again every two
// seconds; when the server goes away it does the same. On PipeWire it looks
// for jackd every two seconds as well, and moves its ports there when a user
// starts one. The connections of its
// ports to other applications' ports are remembered (JackConnectionMemory) and
// made again when the server and those ports are back.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/midi/MidiSetup.h"
#include "platform/midi/PacketList.h"
#include "platform/midi/server/JackConnectionMemory.h"
#include "platform/midi/server/JackEntityClient.h"
#include "platform/midi/server/JackWorker.h"
#include "platform/runloop/Executor.h"

namespace vnl::midi {

class JackServerFinder;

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
    // Whether the worker is looking for a server or opening clients.
    bool searching() const { return attempting_; }

  private:
    using Specs = std::map<EntityRef, JackEntityClient::Spec>;
    using Clients = std::map<EntityRef, std::unique_ptr<JackEntityClient>>;
    // What the worker keeps between tasks: the libraries and the server joined.
    struct WorkerSide;
    // What an attempt to open the missing clients came back with.
    struct Attempt;
    // A pending connection to make again, and whether it was. The client
    // is only compared once the worker is done with it: it may have been
    // retired meanwhile.
    struct Remade {
        JackEntityClient* client = nullptr;
        EndpointRef endpoint = kNoObject;
        std::string port;
        std::string ownPort;
        bool made = false;
    };

    Specs wanted() const;
    // Opens the clients of `specs` on the server joined, or finds one; or,
    // toJackd, opens them all on jackd if it answers, to move there.
    void startAttempt(Specs specs, bool toJackd = false);
    void lookForJackd();
    void attemptDone(Attempt attempt);
    void logJoined(const Attempt& attempt);
    void logMissing(const std::string& why);
    void retire(std::unique_ptr<JackEntityClient> client);
    void poll();
    void serverGone();
    void readConnections(JackEntityClient& client);
    void remakeConnections();
    void remadeDone(std::uint64_t session, std::vector<Remade> batch);
    bool isOpen(const JackEntityClient* client) const;
    void updateTimers(bool retry);
    void updateJackdTimer();
    // libjack's own lines since the last call, logged only when `logThem`.
    static void passJackMessages(bool logThem);

    runloop::Executor& executor_;
    MidiSetup& setup_;
    SendToDriver send_;
    Clients clients_;
    JackConnectionMemory connections_;
    std::shared_ptr<WorkerSide> workerSide_;
    // The server the clients are on ("jackd", "PipeWire"); empty without one.
    std::string serverName_;
    // What the last attempt without a server said; nothing before the first.
    std::optional<std::string> missingSaid_;
    // Counts the servers joined, so that what a worker finishes for a server
    // that has gone since is not taken for the present one.
    std::uint64_t session_ = 0;
    bool attempting_ = false;
    // On PipeWire, while jackd would win if it ran.
    bool yieldsToJackd_ = false;
    bool syncAgain_ = false;
    bool remaking_ = false;
    bool remakeAgain_ = false;
    runloop::Timer pollTimer_;
    runloop::Timer connectionsTimer_;
    runloop::Timer retryTimer_;
    runloop::Timer jackdTimer_;
    // Last, so it goes first: its end closes the clients retired to it.
    JackWorker worker_;
};

}  // namespace vnl::midi
