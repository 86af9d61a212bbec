/*
 * Owns a loopback listener, the current client and a deque of retired clients, each with a
 * one-shot timer. An accepted connection that passes the same-user check retires any current
 * client and becomes client_. Its callbacks lead back to Deliver, ClientTerminate and toTheUnit_.
 * Every lost byte goes to toTheUnit_ or toTheClient_ with its reason. The destructor drops the
 * client, ends the retired ones, then counts the queued connections before releasing the listener,
 * so their bytes are counted before the sockets close.
 */
#include "TesselBackgrounder/CSocketServer.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {
constexpr const char* kLoopback = "127.0.0.1";

// One reason for every replaced client: a burst of connections names it once.
constexpr const char* kReplaced = "their client was replaced by a newer connection";
}  // namespace

CSocketServer::CSocketServer(Context context, std::uint32_t targetID, std::string bundleID,
                             std::int64_t port)
    : context_(std::move(context)),
      targetID_(targetID),
      bundleID_(std::move(bundleID)),
      port_(port),
      name_("'" + vnl::plist::fourCCToString(targetID) + "' (port " + std::to_string(port) + ")"),
      connectionLog_("relay " + name_),
      toTheUnit_(LOG_WARNING, "relay " + name_, "byte(s) for the unit"),
      toTheClient_(LOG_WARNING, "relay " + name_, "byte(s) from the driver") {
    // Listens at once: on failure error_ is set and nothing is accepted.
    Listen();
}

CSocketServer::~CSocketServer() {
    DropClient("the relay closed");
    // Each EndRetiredClient erases the entry it ends and cancels its timer, so this loop empties
    // the deque.
    while (!retired_.empty())
        EndRetiredClient(retired_.front().client.get());
    // Has to come before the listener is released on the next line.
    CountWaitingConnections();
    listener_.reset();
    if (error_)
        VNL_LOG_LIMITED(LOG_WARNING, "CFLocalServer: Failed with error %ld.",
                        static_cast<long>(error_.value()));
}

void CSocketServer::Listen() {
    // Checked before the cast to 16 bits below, where 70000 would otherwise become port 4464.
    if (port_ < kLowestPort || port_ > kHighestPort) {
        error_ = std::make_error_code(std::errc::invalid_argument);
        vnl::log::error("relay %s not opened: a port must lie between %lld and %lld",
                        name_.c_str(), static_cast<long long>(kLowestPort),
                        static_cast<long long>(kHighestPort));
        return;
    }
    auto listening = vnl::runloop::TcpListener::listen(
        context_.executor, kLoopback, static_cast<std::uint16_t>(port_),
        [this](vnl::runloop::AcceptedSocket socket) { ClientCreate(std::move(socket)); });
    error_ = listening.error;
    listener_ = std::move(listening.listener);
    if (error_) {
        vnl::log::error("relay %s cannot listen on %s: %s", name_.c_str(), kLoopback,
                        error_.message().c_str());
        return;
    }
    vnl::log::info("relay %s listening on %s", name_.c_str(), kLoopback);
}

void CSocketServer::ClientCreate(vnl::runloop::AcceptedSocket socket) {
    if (!socket.peerIsThisUser()) {
        vnl::log::limited(connectionLog_, LOG_WARNING,
                          "relay %s: refused %s, a process of another user",
                          name_.c_str(), socket.peer().c_str());
        return;
    }
    // The current client is retired before client_ is overwritten, so it moves into retired_
    // instead of being destroyed.
    if (client_) {
        vnl::log::limited(connectionLog_, LOG_INFO, "relay %s: %s replaces %s", name_.c_str(),
                          socket.peer().c_str(), client_->Peer().c_str());
        RetireClient();
    } else {
        vnl::log::limited(connectionLog_, LOG_INFO, "relay %s: %s connected", name_.c_str(),
                          socket.peer().c_str());
    }
    std::error_code error;
    // The callbacks capture this; the server owns the client they belong to. Failure is reported
    // by a null result and error.
    client_ = CClientState::Create(
        context_.executor, std::move(socket),
        {[this](std::span<const std::uint8_t> run, std::size_t sent) { return Deliver(run, sent); },
         [this] { ClientTerminate(); },
         [this](std::uint64_t bytes, const char* why) { toTheUnit_.add(bytes, why); }},
        error);
    // After a failed create there is no current client, even if an earlier one was just retired.
    if (!client_) {
        VNL_LOG_LIMITED(LOG_ERR, "  CSocketServer::ClientCreate: Error %.8x creating client.",
                        static_cast<unsigned>(error.value()));
    }
}

void CSocketServer::ClientTerminate() {
    vnl::log::limited(connectionLog_, LOG_INFO, "relay %s: %s disconnected", name_.c_str(),
                      client_->Peer().c_str());
    DropClient("their client's connection ended");
}

void CSocketServer::DropClient(const std::string& event) {
    if (client_) {
        // Counts the filtered runs the driver has not taken plus what still waits unread in the
        // socket.
        toTheUnit_.add(client_->UnsentBytes() + client_->UnreadBytes(),
                       event + " before the driver took them");
        toTheClient_.add(client_->PendingBytes(), event + " before they were written");
    }
    client_.reset();
}

// The application that was replaced may not know yet: what it still sends is
// read, so it does not vanish in the sockets, and counted. A connection that
// comes while an earlier one is still read on retires the current client
// too: each is read on until it closes. Ending one early would leave what
// still waits in its own socket uncounted, so once kMaxRetiredClients are
// read on the next connection waits for one of them to end instead.
void CSocketServer::RetireClient() {
    toTheClient_.add(client_->PendingBytes(), kReplaced);
    // The raw pointer serves as the key once client_ moves into retired_ below; the object itself
    // stays the same.
    const CClientState* client = client_.get();
    // Retire returns what is counted now. Its first callback counts what the client sends later;
    // its second ends it when it closes.
    toTheUnit_.add(
        client_->Retire([this](std::size_t bytes) { toTheUnit_.add(bytes, kReplaced); },
                        [this, client] { EndRetiredClient(client); }),
        kReplaced);
    // Ends the client after kRetiredClientWait (5 s) if it has not closed by then.
    vnl::runloop::Timer wait =
        context_.timers.startOneShot(kRetiredClientWait, [this, client] {
            vnl::log::limited(connectionLog_, LOG_WARNING,
                              "relay %s: the replaced %s did not close within %lld s: its "
                              "connection is closed; what it sends from now on, and what its "
                              "own socket still holds, never reaches the agent and is not counted",
                              name_.c_str(), client->Peer().c_str(),
                              static_cast<long long>(kRetiredClientWait.count()));
            EndRetiredClient(client);
        });
    retired_.push_back({std::move(client_), std::move(wait)});
    // With a limit of 32, the 32nd retired client pauses accepting; EndRetiredClient resumes once
    // 31 remain.
    if (retired_.size() >= kMaxRetiredClients && listener_) {
        vnl::log::limited(connectionLog_, LOG_INFO,
                          "relay %s: %zu replaced connections are still read; newer ones wait "
                          "until one of them ends",
                          name_.c_str(), retired_.size());
        listener_->pauseAccepting();
    }
}

// Closing the socket would throw away what the peer sent that was not read
// yet, so it is counted first.
void CSocketServer::EndRetiredClient(const CClientState* client) {
    // The close callback and the timer may both call here; whichever comes second finds nothing
    // and returns.
    const auto found = std::find_if(retired_.begin(), retired_.end(),
                                    [client](const Retired& r) { return r.client.get() == client; });
    if (found == retired_.end())
        return;
    // Cancelled so the timer cannot fire for an erased entry.
    found->wait.cancel();
    // Counted before the erase below destroys the client and its socket.
    toTheUnit_.add(found->client->UnreadBytes(), kReplaced);
    retired_.erase(found);
    if (listener_ && retired_.size() < kMaxRetiredClients)
        listener_->resumeAccepting();
}

// Closing the listener would reset them, and what they sent with them.
void CSocketServer::CountWaitingConnections() {
    if (!listener_)
        return;
    // Takes the connections still queued that were never accepted.
    for (const vnl::runloop::AcceptedSocket& socket : listener_->takeWaiting()) {
        if (!socket.peerIsThisUser()) {
            vnl::log::limited(connectionLog_, LOG_WARNING,
                              "relay %s: refused %s, a process of another user", name_.c_str(),
                              socket.peer().c_str());
            continue;
        }
        vnl::log::limited(connectionLog_, LOG_INFO,
                          "relay %s: %s waited to be served when the relay closed: closed "
                          "unserved",
                          name_.c_str(), socket.peer().c_str());
        toTheUnit_.add(socket.unreadBytes(),
                       "their client waited to be served when the relay closed");
    }
}

CClientState::Delivery CSocketServer::Deliver(std::span<const std::uint8_t> run, std::size_t sent) {
    // Any other delivery is returned uncounted; the server manager's backend answers Later when
    // the driver cannot take the run yet. sent, not run.size(), is counted, so repeated status
    // bytes are left out.
    const CClientState::Delivery delivery = context_.onClientData(*this, run);
    if (delivery == CClientState::Delivery::Dropped)
        toTheUnit_.add(sent, "the driver is not reachable");
    else if (delivery == CClientState::Delivery::NotInFront)
        toTheUnit_.add(sent, "the keyset's application is not in front");
    return delivery;
}

void CSocketServer::OfferUnsent() {
    if (client_)
        client_->OfferUnsent();
}

bool CSocketServer::SendToClient(std::span<const std::uint8_t> bytes) {
    // Empty bytes never reach the client and answer false.
    if (!client_ || bytes.empty())
        return false;
    switch (client_->Send(bytes)) {
        case CClientState::Queued::Sent:
            return true;
        case CClientState::Queued::Full:
            toTheClient_.add(bytes.size(), client_->Peer() + " reads too slowly");
            return false;
        case CClientState::Queued::Failed:
            // A failed write ends the client as a disconnection does, counting what it still had
            // pending.
            ClientTerminate();
            return false;
    }
    return false;
}
