#pragma once
// The local TCP relay of one keyset: listens on 127.0.0.1 at the keyset's
// port and serves one application at a time, the newest connection replacing
// the one before. What the application sends is filtered and handed on with
// the keyset's target identifier; the driver's bytes for the keyset are
// written back to it.
//
// A server that cannot listen (a port outside 1-65535, one in use, a
// privileged one) keeps its place with the keyset's identity, so moving it to
// another port later still knows whose it is; it accepts nothing.
//
// Only this user's processes are served; a connection from another user's
// process is closed and logged.
//
// What is lost either way is counted and told in limited lines under the
// relay's name: the client's bytes the driver could not take (it is not
// running), that came while the keyset's application was not in front, that
// still waited when the client went, and everything a replaced client had
// sent that did not reach the driver; the driver's bytes for a client that
// reads too slowly or went.
//
// A replaced client is read on until it closes, for at most
// kRetiredClientWait: what it still sends is counted, not handed on.
// Connections that come in quick succession each retire the one before, so
// several may be read on at once. However many come, none is ended before it
// closes or its wait runs out: while kMaxRetiredClients are read on, newer
// connections wait in the kernel's queue until one of them ends. What waits
// unread in a socket when its client is ended is counted too; what a client
// sends after its wait ran out, and what its own socket still held then,
// never reaches the agent, and the line that ends it says so. When the relay
// closes, the connections still waiting to be served are taken and what
// they sent is counted as well.
//
// The lines of connections made, replaced, refused and ended share one limit
// per relay; what it held back is told under the relay's name, with the
// last line held back, once the relay is quiet or at the latest when it
// closes.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "TesselBackgrounder/CClientState.h"
#include "platform/log/DropReport.h"
#include "platform/log/SiteLimiter.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/TcpListener.h"
#include "platform/runloop/Timer.h"

class CSocketServer {
  public:
    static constexpr std::int64_t kLowestPort = 1;
    static constexpr std::int64_t kHighestPort = 65535;
    static constexpr auto kRetiredClientWait = std::chrono::seconds(5);
    // Replaced clients read on at once; beyond, new connections wait.
    static constexpr std::size_t kMaxRetiredClients = 32;

    struct Context {
        vnl::runloop::Executor& executor;
        // The replaced client's wait: the executor's timers, or a test's.
        vnl::runloop::Scheduler& timers;
        // Filtered bytes from this server's client.
        std::function<CClientState::Delivery(const CSocketServer&, std::span<const std::uint8_t>)>
            onClientData;
    };

    CSocketServer(Context context, std::uint32_t targetID, std::string bundleID,
                  std::int64_t port);
    ~CSocketServer();
    CSocketServer(const CSocketServer&) = delete;
    CSocketServer& operator=(const CSocketServer&) = delete;

    // Queues the bytes for the client; false without a client, when its
    // queue is full, or when writing failed (the client is closed then).
    bool SendToClient(std::span<const std::uint8_t> bytes);

    std::uint32_t TargetID() const { return targetID_; }
    const std::string& BundleID() const { return bundleID_; }
    std::int64_t Port() const { return port_; }
    // Why the server does not listen; empty while it does.
    std::error_code Error() const { return error_; }
    bool HasClient() const { return client_ != nullptr; }
    // A replaced client is still read.
    bool HasRetiredClient() const { return !retired_.empty(); }
    std::size_t RetiredClientCount() const { return retired_.size(); }
    std::size_t PendingCount() const { return client_ ? client_->PendingCount() : 0; }
    // The driver may take relay data again: the client's waiting runs go.
    void OfferUnsent();
    // What was lost so far, in bytes: the client's for the unit, the
    // driver's for the client.
    std::uint64_t DroppedForTheUnit() const { return toTheUnit_.total(); }
    std::uint64_t DroppedForTheClient() const { return toTheClient_.total(); }

  private:
    // A replaced client read on until it closes or its wait runs out.
    struct Retired {
        std::unique_ptr<CClientState> client;
        vnl::runloop::Timer wait;
    };

    void Listen();
    void ClientCreate(vnl::runloop::AcceptedSocket socket);
    void ClientTerminate();
    // Ends the client, counting what of it never reached the driver (unread
    // in its socket too) and what never reached it, because of event.
    void DropClient(const std::string& event);
    // The client goes on as a retired one, counting everything it sends.
    void RetireClient();
    // Ends a retired client, counting what it sent that waits unread.
    void EndRetiredClient(const CClientState* client);
    // The relay closes: what the connections not served yet sent is counted.
    void CountWaitingConnections();
    // What is lost of the run is counted as the bytes the client sent.
    CClientState::Delivery Deliver(std::span<const std::uint8_t> run, std::size_t sent);

    Context context_;
    std::uint32_t targetID_;
    std::string bundleID_;
    std::int64_t port_;
    std::string name_;  // for log lines: the keyset's code and the port
    std::error_code error_;
    // Connections come and go as the peers please: their lines are limited
    // together, under the relay's name.
    vnl::log::SiteLimiter connectionLog_;
    vnl::log::DropReport toTheUnit_;
    vnl::log::DropReport toTheClient_;
    std::unique_ptr<CClientState> client_;
    // Oldest first.
    std::deque<Retired> retired_;
    std::unique_ptr<vnl::runloop::TcpListener> listener_;
};
