/*
 * Owns a named local port and serves the requests and one-way messages that same-user clients send
 * to it. The name is claimed by an exclusive flock on "<name>.lock" in the port directory, and
 * then a Unix seqpacket socket listens at "<name>". The run loop calls acceptReady() and
 * connectionReady() when a socket is readable. Each connection's frames go through its
 * MessageAssembler, and each complete message goes to the handler under the mutex, with a Reply
 * that answers through the connection's Route. A gate may refuse a one-way message, which is then
 * held and its connection left unwatched until retryHeld().
 */
#include "platform/ports/LocalPort.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/log/Log.h"
#include "platform/ports/MessageAssembler.h"
#include "platform/ports/PacketSocket.h"
#include "platform/ports/PortDirectory.h"

namespace vnl::ports {
namespace {

// The loop thread waits at most this long for a client to make room for a reply.
constexpr auto kReplySendTimeout = std::chrono::milliseconds(500);
// Work per wake-up, so one busy client cannot hold the loop.
constexpr int kFramesPerWake = 64;
// Connections beyond these stay queued on the listener until a later wake.
constexpr int kAcceptsPerWake = 16;

}  // namespace

// Where a connection's replies go; a Reply holds it weakly, so that one sent
// after its connection closed finds nothing.
struct LocalPort::Reply::Route {
    PacketSocket socket;
    std::string portName;
    // Limits both the messages the assembler accepts and the replies Reply::send() sends back.
    std::size_t maxPayload;
};

struct LocalPort::Impl {
    using Route = Reply::Route;

    // Owned by the connections map under its fd.
    struct Connection {
        Connection(PacketSocket s, const std::string& portName, std::size_t maxPayload)
            : route(std::make_shared<Route>(Route{std::move(s), portName, maxPayload})),
              assembler(maxPayload) {}

        PacketSocket& socket() { return route->socket; }

        // Replies reach the route only through a weak_ptr. Once the Connection is erased, a later
        // Reply::send() finds nothing to lock and returns.
        std::shared_ptr<Route> route;
        MessageAssembler assembler;
        // Destroying it ends the readable callbacks for this connection's fd.
        std::unique_ptr<runloop::FdWatcher::Watch> watch;
        // A one-way message the gate did not take; while it waits the
        // connection is not watched.
        std::optional<MessageAssembler::Message> held;
    };

    Impl(std::string n, std::string path, runloop::FdWatcher& l, ReplyingHandler h, PortOptions o)
        : name(std::move(n)),
          socketPath(std::move(path)),
          loop(l),
          handler(std::move(h)),
          options(o) {}

    // Stops the listener and connection callbacks, which call into this Impl through raw pointers
    // and captured this, before the members go.
    ~Impl() { stopAccepting(); }

    // Runs only once: later calls, including the destructor's, find shuttingDown set and return.
    void stopAccepting() {
        std::map<int, std::unique_ptr<Connection>> closing;
        {
            // Waits for a handler in progress; later wake-ups see shuttingDown.
            std::lock_guard lock(mutex);
            if (shuttingDown) {
                return;
            }
            shuttingDown = true;
            // The connections are moved out and destroyed after the mutex is released. Callbacks
            // that get the mutex later return early on shuttingDown.
            closing.swap(connections);
        }
        // Ends the accept callbacks, which capture a raw Impl pointer.
        listenWatch.reset();
        closing.clear();
        if (listener.fd() >= 0) {
            // Unlinked while the lock is still held, so never a successor's socket.
            ::unlink(socketPath.c_str());
            // Replacing the listener closes the listening socket. open() refuses from now on
            // because shuttingDown is set.
            listener = PacketSocket();
        }
    }

    // Accepts at most kAcceptsPerWake connections per call. EAGAIN, EWOULDBLOCK or EINTR end the
    // batch quietly; any other error is logged at a limited rate and also ends it.
    void acceptReady() {
        std::lock_guard lock(mutex);
        if (shuttingDown) {
            return;
        }
        for (int i = 0; i < kAcceptsPerWake; ++i) {
            // Non-blocking, so reads on the connection never stall the loop thread.
            UniqueFd fd(accept4(listener.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    VNL_LOG_LIMITED(LOG_ERR, "Port %s cannot accept: %s", name.c_str(),
                                    std::strerror(errno));
                }
                return;
            }
            admit(PacketSocket(std::move(fd)));
        }
    }

    void admit(PacketSocket socket) {
        const auto peer = socket.peer();
        // A peer whose credentials cannot be read counts as another user. Either way the socket is
        // dropped without a word sent.
        if (!peer || peer->uid != geteuid()) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "Port %s dropped a connection from uid %d (pid %d): not this user",
                            name.c_str(), peer ? static_cast<int>(peer->uid) : -1,
                            peer ? static_cast<int>(peer->pid) : -1);
            return;
        }
        socket.setSendBuffer();
        const int fd = socket.fd();
        auto connection = std::make_unique<Connection>(std::move(socket), name, options.maxPayload);
        // The callback captures the fd, not the Connection, so each call looks the fd up again and
        // does nothing once the connection has been erased.
        watch(fd, *connection);
        connections[fd] = std::move(connection);
    }

    void connectionReady(int fd) {
        std::lock_guard lock(mutex);
        if (shuttingDown) {
            return;
        }
        auto it = connections.find(fd);
        // serve() returns false on a closed peer, a receive failure or a rejected frame. Erasing
        // destroys the connection's socket and its watch.
        if (it != connections.end() && !serve(*it->second)) {
            // Ends the watch whose callback this is; nothing here touches it after.
            connections.erase(it);
        }
        // A handler that called retryHeld() during serve() only set this flag. The retry runs
        // here, after the handler has returned, still under the mutex.
        if (retryWanted) {
            retryLocked();
        }
    }

    void watch(int fd, Connection& connection) {
        connection.watch = loop.watchReadable(fd, [this, fd] { connectionReady(fd); });
    }

    // Calls the handler, noting the thread, so that a retryHeld() from inside
    // it waits until it has returned instead of taking the lock again.
    void handle(Connection& connection, const MessageAssembler::Message& message) {
        handlingThread = std::this_thread::get_id();
        // The Reply is passed by value. If the handler neither sends it nor keeps it, its
        // destructor answers a request with "no reply".
        handler(message.code, message.payload, replyTo(connection, message));
        handlingThread = std::thread::id();
    }

    // Carries the message's sequence and flags, so the answer matches its request and is only sent
    // for requests.
    static Reply replyTo(Connection& connection, const MessageAssembler::Message& message) {
        return Reply(connection.route, message.code, message.flags, message.sequence);
    }

    // The mutex is not recursive, so a call from the thread running the handler would deadlock if
    // it took the lock. Instead it sets retryWanted, which connectionReady() or retryLocked() acts
    // on afterwards. Other threads wait for the mutex.
    void retryHeld() {
        if (handlingThread.load() == std::this_thread::get_id()) {
            retryWanted = true;
            return;
        }
        std::lock_guard lock(mutex);
        if (!shuttingDown) {
            retryLocked();
        }
    }

    // Repeats until no handler run during the pass asked for another retry. Each held message is
    // offered to the gate again; once taken, it is handled, dropped and its connection watched
    // again.
    void retryLocked() {
        do {
            retryWanted = false;
            for (auto& [fd, connection] : connections) {
                if (!connection->held || !gate(connection->held->code, connection->held->payload)) {
                    continue;
                }
                handle(*connection, *connection->held);
                connection->held.reset();
                // Frames that arrived while the connection was held are read on the new watch's
                // next readable callback.
                watch(fd, *connection);
            }
        } while (retryWanted);
    }

    // False when the connection is finished.
    bool serve(Connection& connection) {
        // Reads at most kFramesPerWake frames. The rest wait for the next wake, so one busy client
        // cannot hold the loop.
        FrameHeader header;
        Bytes fragment;
        for (int i = 0; i < kFramesPerWake; ++i) {
            switch (connection.socket().receiveFrame(header, fragment)) {
                case PacketSocket::Received::Nothing:
                    return true;
                case PacketSocket::Received::PeerGone:
                case PacketSocket::Received::Failed:
                    return false;
                case PacketSocket::Received::Frame:
                    if (!take(connection, header, fragment)) {
                        return false;
                    }
                    // Unwatching leaves later frames in the socket buffer, so nothing overtakes
                    // the held message.
                    if (connection.held) {
                        // Ends the watch whose callback this is; retryLocked() makes another.
                        connection.watch.reset();
                        return true;
                    }
                    break;
            }
        }
        return true;
    }

    bool take(Connection& connection, const FrameHeader& header,
              std::span<const std::uint8_t> fragment) {
        // Such a frame is dropped, but the connection stays open.
        if (header.flags & frame_flags::kReply) {
            return true;  // clients send requests, never replies
        }
        // A new large message may start only while fewer than kMaxUnfinishedMessages other
        // connections hold an unfinished one; this connection's own unfinished message is not
        // counted.
        const auto outcome =
            connection.assembler.add(header, fragment, unfinishedElsewhere(connection) <
                                                           LocalPort::kMaxUnfinishedMessages);
        // The NoRoom and TooLarge branches use its code, flags and sequence to answer the dropped
        // message.
        auto& message = connection.assembler.message();
        switch (outcome) {
            case MessageAssembler::Outcome::Partial:
                return true;
            case MessageAssembler::Outcome::NoRoom:
                VNL_LOG_LIMITED(LOG_ERR,
                                "Port %s dropped a message of code 0x%08x: %zu unfinished large "
                                "messages of other connections are held already",
                                name.c_str(), message.code, LocalPort::kMaxUnfinishedMessages);
                // Only a request gets the "no reply" answer; a dropped one-way message goes
                // unanswered.
                replyTo(connection, message).send(std::nullopt);
                return true;
            case MessageAssembler::Outcome::TooLarge:
                VNL_LOG_LIMITED(LOG_ERR,
                                "Port %s dropped a message of code 0x%08x larger than %zu bytes",
                                name.c_str(), message.code, options.maxPayload);
                replyTo(connection, message).send(std::nullopt);
                return true;
            case MessageAssembler::Outcome::Complete:
                break;
        }
        // Only one-way messages go through the gate; requests are always handled at once. The held
        // message is moved out of the assembler.
        if (gate && !(message.flags & frame_flags::kRequest) &&
            !gate(message.code, message.payload)) {
            connection.held = std::move(message);
            return true;
        }
        // Runs with the mutex held by connectionReady().
        handle(connection, message);
        return true;
    }

    // Connections other than this one that hold a message still arriving.
    std::size_t unfinishedElsewhere(const Connection& connection) const {
        std::size_t count = 0;
        for (const auto& [fd, other] : connections) {
            // The comparison adds 1 for each other connection with an unfinished message.
            count += other.get() != &connection && other->assembler.holdsUnfinished();
        }
        return count;
    }

    const std::string name;
    const std::string socketPath;
    runloop::FdWatcher& loop;
    const ReplyingHandler handler;
    const PortOptions options;
    UniqueFd lock;  // flock held for the port's life: the name is ours
    PacketSocket listener;
    std::unique_ptr<runloop::FdWatcher::Watch> listenWatch;

    std::mutex mutex;  // connections; held while a message is handled
    bool shuttingDown = false;
    std::map<int, std::unique_ptr<Connection>> connections;
    Gate gate;
    // Atomic because retryHeld() reads it without the mutex.
    std::atomic<std::thread::id> handlingThread{};
    bool retryWanted = false;  // asked for from inside the handler
};

namespace {

// The socket is bound only after the name's flock is held (claim() before open()). That is why any
// file already at the path is unlinked: the file left behind by a crashed owner.
Status bindListener(const std::string& path, PacketSocket& listener) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        log::error("The port path %s is too long for a socket", path.c_str());
        return Status::Failed;
    }
    address.sun_family = AF_UNIX;
    // Copies the terminating NUL too; the length check above leaves room for it.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // ENOENT from unlink() only means that no file is left at the path.
    if (!fd || (::unlink(path.c_str()) != 0 && errno != ENOENT) ||
        bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd.get(), SOMAXCONN) != 0) {
        log::error("Cannot open the port %s: %s", path.c_str(), std::strerror(errno));
        return Status::Failed;
    }
    listener = PacketSocket(std::move(fd));
    return Status::Ok;
}

// The lock file makes the name exclusive: whoever holds its flock owns the
// name, and a socket found without a lock holder is a crashed owner's leftover.
Status lockName(const std::string& path, UniqueFd& lock) {
    // O_NOFOLLOW refuses a symbolic link at the lock path. The file is created readable and
    // writable by its owner alone.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        log::error("Cannot open the port lock %s: %s", path.c_str(), std::strerror(errno));
        return Status::Failed;
    }
    // LOCK_NB makes a name already held report InUse at once instead of waiting.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Status::InUse;
        }
        log::error("Cannot lock %s: %s", path.c_str(), std::strerror(errno));
        return Status::Failed;
    }
    lock = std::move(fd);
    return Status::Ok;
}

}  // namespace

// Wraps the plain handler so that its return value is sent at once as the reply; std::nullopt
// becomes "no reply".
LocalPort::Created LocalPort::create(std::string_view name, runloop::FdWatcher& loop,
                                     Handler handler, PortOptions options) {
    return create(
        name, loop,
        [handler = std::move(handler)](std::uint32_t code, std::span<const std::uint8_t> payload,
                                       Reply reply) { reply.send(handler(code, payload)); },
        options);
}

// On any failure the port is dropped. Destroying its Impl runs stopAccepting() and closes the lock
// fd, which releases the flock.
LocalPort::Created LocalPort::create(std::string_view name, runloop::FdWatcher& loop,
                                     ReplyingHandler handler, PortOptions options) {
    auto claimed = claim(name, loop, std::move(handler), options);
    if (claimed.status == Status::Ok) {
        claimed.status = claimed.port->open();
    }
    if (claimed.status != Status::Ok) {
        claimed.port.reset();
    }
    return claimed;
}

// Only claims the name; nothing listens until open().
LocalPort::Created LocalPort::claim(std::string_view name, runloop::FdWatcher& loop,
                                    ReplyingHandler handler, PortOptions options) {
    if (!isValidPortName(name)) {
        log::error("Refused the port name \"%.*s\"", static_cast<int>(name.size()), name.data());
        return {Status::Refused, nullptr};
    }
    const PortDirectory directory = PortDirectory::locate(true);
    if (directory.status != Status::Ok) {
        return {directory.status, nullptr};
    }
    const std::string path = directory.path + "/" + std::string(name);
    // Made before locking so that lockName() stores the lock fd straight into the Impl.
    auto impl = std::make_unique<Impl>(std::string(name), path, loop, std::move(handler), options);
    const Status status = lockName(path + ".lock", impl->lock);
    if (status != Status::Ok) {
        return {status, nullptr};
    }
    return {Status::Ok, std::unique_ptr<LocalPort>(new LocalPort(std::move(impl)))};
}

// Safe to call again: once listening it returns Ok. After stopAccepting() it returns Refused.
Status LocalPort::open() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->shuttingDown) {
        return Status::Refused;
    }
    if (impl_->listener.fd() >= 0) {
        return Status::Ok;
    }
    const Status status = bindListener(impl_->socketPath, impl_->listener);
    if (status == Status::Ok) {
        Impl* self = impl_.get();
        // The raw pointer stays valid because listenWatch, which holds the callback, is a member
        // of that Impl and is reset before it goes.
        impl_->listenWatch =
            impl_->loop.watchReadable(self->listener.fd(), [self] { self->acceptReady(); });
    }
    return status;
}

// The owner holds the lock file's exclusive lock; a shared one, taken and
// given back at once, is refused while it does.
bool LocalPort::claimed(std::string_view name) {
    const PortDirectory directory = PortDirectory::locate(false);
    if (!isValidPortName(name) || directory.status != Status::Ok) {
        return false;
    }
    const std::string path = directory.path + "/" + std::string(name) + ".lock";
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) {
        return false;
    }
    if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK;
    }
    // The shared lock was granted, so nobody owns the name; it is released at once.
    flock(fd.get(), LOCK_UN);
    return false;
}

LocalPort::LocalPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LocalPort::~LocalPort() = default;

const std::string& LocalPort::name() const {
    return impl_->name;
}

// Taken under the mutex, so the gate never changes during a handler, take() or a retry.
void LocalPort::setGate(Gate gate) {
    std::lock_guard lock(impl_->mutex);
    impl_->gate = std::move(gate);
}

void LocalPort::stopAccepting() {
    impl_->stopAccepting();
}

void LocalPort::retryHeld() {
    impl_->retryHeld();
}

LocalPort::Reply::Reply(std::weak_ptr<Route> route, std::uint32_t code, std::uint32_t flags,
                        std::uint32_t sequence)
    : route_(std::move(route)), code_(code), flags_(flags), sequence_(sequence) {}

// The moved-from Reply is marked sent, so its destructor sends nothing.
LocalPort::Reply::Reply(Reply&& other) noexcept
    : route_(std::move(other.route_)),
      code_(other.code_),
      flags_(other.flags_),
      sequence_(other.sequence_),
      sent_(std::exchange(other.sent_, true)) {}

// A reply already held and not yet sent is answered with "no reply" before it is overwritten.
LocalPort::Reply& LocalPort::Reply::operator=(Reply&& other) noexcept {
    if (this != &other) {
        if (!sent_)
            send(std::nullopt);
        route_ = std::move(other.route_);
        code_ = other.code_;
        flags_ = other.flags_;
        sequence_ = other.sequence_;
        sent_ = std::exchange(other.sent_, true);
    }
    return *this;
}

// Guarantees an answer to a request whose handler dropped its Reply unsent.
LocalPort::Reply::~Reply() {
    if (!sent_)
        send(std::nullopt);
}

void LocalPort::Reply::send(std::optional<Bytes> bytes) {
    // Only a request's sender waits for an answer.
    if (std::exchange(sent_, true) || (flags_ & frame_flags::kRequest) == 0)
        return;
    // Fails once the connection has been erased; the answer is then dropped.
    const auto route = route_.lock();
    if (!route)
        return;
    // For example, with maxPayload 1000 a 1200-byte answer is logged and goes out as kReply |
    // kNoReply with no payload.
    if (bytes && bytes->size() > route->maxPayload) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "Port %s did not send a reply of %zu bytes to code 0x%08x: too large",
                        route->portName.c_str(), bytes->size(), code_);
        bytes.reset();
    }
    std::uint32_t flags = frame_flags::kReply;
    if (!bytes) {
        flags |= frame_flags::kNoReply;
    }
    // Blocks the calling thread for at most 500 ms waiting for room in the client's socket.
    const auto deadline = std::chrono::steady_clock::now() + kReplySendTimeout;
    const auto sent = route->socket.sendMessage(
        {code_, flags, sequence_},
        bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>(), deadline);
    // Only a timeout is logged; other send results are ignored.
    if (sent == PacketSocket::Sent::TimedOut) {
        VNL_LOG_LIMITED(LOG_INFO, "Port %s could not answer code 0x%08x: the client does not read",
                        route->portName.c_str(), code_);
    }
}

}  // namespace vnl::ports
