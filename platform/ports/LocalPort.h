#pragma once
// This program's named port: other programs of the same user look it up by
// name (RemotePort) and send it messages; each message reaches the handler on
// the loop that serves the port.
//
// The name is exclusive while the port lives (InUse for a second owner). A
// socket left behind by an owner that crashed is taken over. Connections from
// another user's process are dropped and logged.
//
// The handler runs on the thread of the FdWatcher given at creation (an
// Executor, or the Qt main thread through its own watcher), one message at a
// time. For a request its result is the answer: std::nullopt answers "no
// reply", an empty Bytes an empty reply; for a one-way message it is ignored.
// An owner that answers some requests later, once work done elsewhere ends,
// gives a handler that takes the message's Reply instead; meanwhile the port
// goes on serving every connection, that one included.
// Destroy the port on any thread but not from inside its own handler, and
// before the FdWatcher; once the destructor returns the handler is never
// called again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ports/Status.h"
#include "platform/runloop/FdWatcher.h"

namespace vnl::ports {

class LocalPort {
  public:
    class Reply;
    using Handler = std::function<std::optional<Bytes>(std::uint32_t code,
                                                       std::span<const std::uint8_t> payload)>;
    // Answers through the Reply, at once or later.
    using ReplyingHandler = std::function<void(std::uint32_t code,
                                               std::span<const std::uint8_t> payload, Reply reply)>;
    // Whether a one-way message goes to the handler now (requests always do).
    using Gate = std::function<bool(std::uint32_t code, std::span<const std::uint8_t> payload)>;

    // Messages of several frames held while they arrive, over all of a
    // port's connections: past this, a connection that starts another has it
    // dropped (logged; a request among them is answered "no reply"), so a
    // crowd of clients cannot make the port hold maxPayload each.
    static constexpr std::size_t kMaxUnfinishedMessages = 4;

    struct Created {
        // Ok; InUse when a live port has the name; Refused for a bad name or
        // a port folder that is not private to this user; Failed (logged).
        Status status = Status::Failed;
        std::unique_ptr<LocalPort> port;  // set when status is Ok
    };

    static Created create(std::string_view name, runloop::FdWatcher& loop, Handler handler,
                          PortOptions options = {});
    static Created create(std::string_view name, runloop::FdWatcher& loop,
                          ReplyingHandler handler, PortOptions options = {});
    // Claims the name as create() does (a second owner finds it InUse), but
    // takes connections only from open() on: until then lookups answer
    // NoPort, so no sender waits on a port whose owner cannot serve it yet.
    static Created claim(std::string_view name, runloop::FdWatcher& loop,
                         ReplyingHandler handler, PortOptions options = {});
    // Opens a claimed port to connections (Ok), or says why it cannot
    // (logged); on the port's loop.
    Status open();
    // Whether an owner holds the name now, its port open or not yet.
    static bool claimed(std::string_view name);

    ~LocalPort();
    LocalPort(const LocalPort&) = delete;
    LocalPort& operator=(const LocalPort&) = delete;

    const std::string& name() const;

    // Flow control for a receiver that cannot always take what comes: a
    // one-way message the gate refuses waits in the port, and nothing more is
    // read from its connection until the gate takes it. Its sender's later
    // messages wait in the kernel; once they fill what the sender's socket
    // allows, the sender finds the port full, as a TCP peer that is not read
    // would. Set it on the port's loop before messages come.
    void setGate(Gate gate);
    // For an owner that is ending but must keep the name a while yet (it
    // still writes what the name guards): the port takes no messages from
    // now on, drops its connections, and lookups answer NoPort, while
    // create() still answers InUse until the port is destroyed. Any thread.
    void stopAccepting();

    // Offers the waiting messages to the gate again, each before anything
    // later from its connection, which is read again once its message is
    // taken. On the port's loop; called from inside the handler it takes
    // effect when the handler returns.
    void retryHeld();

  private:
    struct Impl;
    explicit LocalPort(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The answer to one message, given once on the port's loop: bytes, or
// std::nullopt for "no reply". A Reply destroyed without being sent answers
// "no reply"; a one-way message's Reply sends nothing; and one whose
// connection has closed, or whose port has gone, is dropped. Move it, keep
// it and destroy it on the port's loop.
class LocalPort::Reply {
  public:
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&& other) noexcept;
    ~Reply();

    void send(std::optional<Bytes> bytes);

  private:
    friend struct LocalPort::Impl;
    struct Route;
    explicit Reply(std::weak_ptr<Route> route, std::uint32_t code, std::uint32_t flags,
                   std::uint32_t sequence);

    std::weak_ptr<Route> route_;
    std::uint32_t code_;
    std::uint32_t flags_;
    std::uint32_t sequence_;
    bool sent_ = false;
};

}  // namespace vnl::ports
