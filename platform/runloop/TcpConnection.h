#pragma once
// A client TCP connection driven by an Executor: connecting, reading and
// write-readiness all arrive as handler calls on the executor's thread.
// Create, use and destroy a connection on that thread; no handler runs after
// the object is destroyed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/runloop/AcceptedSocket.h"
#include "platform/runloop/Executor.h"

namespace vnl::runloop {

class TcpConnection {
  public:
    struct Handlers {
        std::function<void(std::error_code)> onConnect;  // once; empty code = connected
        std::function<void(const std::uint8_t*, std::size_t)> onData;  // n > 0
        std::function<void(std::error_code)> onClosed;  // peer closed (eof) or read error; once
        std::function<void()> onWritable;  // armed by a short or would-block write; fires once
    };

    struct WriteResult {
        std::size_t written = 0;
        bool wouldBlock = false;
        std::error_code error;
    };

    // How a connection handed to finish() ended.
    struct Finished {
        // Written and never acknowledged by the peer: lost, they never go.
        std::size_t lost = 0;
        // Of those, the last ones never sent at all. The others were on
        // their way: a peer that reset the connection may have read them
        // and not acknowledged them yet.
        std::size_t unsent = 0;
        // The connection broke (the peer reset it) before the peer took them;
        // otherwise the wait ran out.
        bool reset = false;
        // What the peer had sent that was never read (nothing is read once
        // finish() is called).
        std::size_t unread = 0;
    };

    // Starts a non-blocking connect to a dotted IPv4 address. nullptr when the
    // text is not one.
    static std::unique_ptr<TcpConnection> connect(Executor& executor, std::string_view ipv4,
                                                  std::uint16_t port, Handlers handlers);
    // Serves a connection a TcpListener accepted: reading starts at once,
    // onConnect is never called, and small writes go out without delay
    // (TCP_NODELAY). nullptr, with the reason in error, when the descriptor
    // cannot be served; it is closed then.
    static std::unique_ptr<TcpConnection> adopt(Executor& executor, AcceptedSocket socket,
                                                Handlers handlers, std::error_code& error);

    virtual ~TcpConnection() = default;  // closes the socket

    // Writes what the kernel takes now; never blocks. A short or refused write
    // arms onWritable. A peer that has gone makes an error (EPIPE), never a
    // SIGPIPE.
    virtual WriteResult writeSome(const std::uint8_t* bytes, std::size_t n) = 0;
    virtual void setSendBufferSize(int bytes) = 0;
    // Bounds what the kernel holds for this end to read, and what one onData
    // call hands over (from the next read on): a peer that sends faster than
    // the handler keeps up then waits in its own sending, and the loop turns
    // between reads of at most maxRead bytes.
    virtual void limitReading(int receiveBufferBytes, std::size_t maxRead) = 0;
    // While paused nothing is read: what the peer sends waits in the kernel,
    // and once that is full the peer waits in its own sending, as any TCP
    // peer does (flow control). The end of the stream, too, is seen only
    // after resuming. Both may be called from inside onData.
    virtual void pauseReading() = 0;
    virtual void resumeReading() = 0;

    // What the kernel holds of the bytes written that the peer has not
    // acknowledged: still on their way, or lost once the connection broke.
    virtual std::size_t unacknowledgedBytes() const = 0;
    // The last of those that were never sent at all (the peer's window was
    // shut, or the kernel had not got to them).
    virtual std::size_t unsentBytes() const = 0;
    // What the kernel holds that the peer sent and this end has not read:
    // gone without a trace once the connection closes. Nothing is read
    // ahead of onData (a read happens in the handler's own turn), so this is
    // everything the peer sent that was not handed on, whenever the owner
    // asks.
    virtual std::size_t unreadBytes() const = 0;
    // Reads and throws away what waits unread now, and says how much that
    // was. A socket closed with unread input resets the connection, which
    // throws away what this end had not sent yet; one closed right after
    // this closes the ordinary way, and the kernel still delivers.
    virtual std::size_t discardUnread() = 0;
    // Tells the peer that nothing more comes (its reads see the end of the
    // stream); reading goes on.
    virtual void shutdownSending() = 0;
    // Ends the connection once the peer has acknowledged everything written,
    // once the connection breaks, or once `limit` has passed, whichever comes
    // first, and then calls done on the executor with what the peer never
    // acknowledged; a connection given up at the limit is aborted, so those
    // bytes never go. From this call on nothing is read and no other handler
    // runs. Keep the object until done has run: destroying it earlier aborts
    // the connection (what unacknowledgedBytes() says then is lost).
    virtual void finish(std::chrono::steady_clock::duration limit,
                        std::function<void(Finished)> done) = 0;
};

}  // namespace vnl::runloop
