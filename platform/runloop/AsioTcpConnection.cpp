#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/runloop/AsioErrors.h"
#include "platform/runloop/ExecutorAccess.h"
#include "platform/runloop/TcpConnection.h"

namespace vnl::runloop {
namespace {

// The most one read hands to onData, unless limitReading asks for less.
constexpr std::size_t kReadBufferSize = 65536;
// How often a finishing connection asks the kernel what the peer has taken.
constexpr auto kFinishPoll = std::chrono::milliseconds(10);

// Shared with the pending Asio operations so that a completion arriving after
// the connection object is gone finds `closed` set and calls nothing.
struct State {
    explicit State(asio::io_context& io, TcpConnection::Handlers h)
        : socket(io), handlers(std::move(h)) {}
    asio::ip::tcp::socket socket;
    TcpConnection::Handlers handlers;
    std::array<std::uint8_t, kReadBufferSize> readBuffer{};
    std::size_t maxRead = kReadBufferSize;
    // Closed, or handed to finish(): no handler is called any more. (The
    // handlers stay: finish() may be called from inside one of them.)
    bool closed = false;
    bool closeReported = false;
    // Reading starts once connected (or adopted); a resume before that
    // leaves the start to the connect.
    bool started = false;
    bool paused = false;
    bool reading = false;
    bool waitingForWritable = false;
    // Between finish() and its done call.
    std::function<void(TcpConnection::Finished)> onFinished;
    std::chrono::steady_clock::time_point finishBy;
    std::unique_ptr<asio::steady_timer> finishTimer;
};

// What one of the kernel's queues of the socket holds (SIOCOUTQ, SIOCINQ).
std::size_t queuedBytes(State& state, unsigned long queue) {
    int queued = 0;
    if (!state.socket.is_open() || ::ioctl(state.socket.native_handle(), queue, &queued) != 0 ||
        queued < 0)
        return 0;
    return static_cast<std::size_t>(queued);
}

std::size_t unacknowledged(State& state) {
    return queuedBytes(state, SIOCOUTQ);
}

std::size_t unsent(State& state) {
    return std::min(queuedBytes(state, SIOCOUTQNSD), unacknowledged(state));
}

// A connection the peer reset (or that timed out) is closed in the kernel,
// its unacknowledged bytes dropped.
bool broken(State& state) {
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(state.socket.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_state == TCP_CLOSE;
}

// Closing with a zero linger time resets the connection: nothing still
// queued is sent after it.
void abortConnection(State& state) {
    std::error_code ignored;
    state.socket.set_option(asio::socket_base::linger(true, 0), ignored);
    state.socket.close(ignored);
}

void checkFinished(const std::shared_ptr<State>& state) {
    const std::size_t queued = unacknowledged(*state);
    const bool reset = queued > 0 && broken(*state);
    const bool late = std::chrono::steady_clock::now() >= state->finishBy;
    if (queued > 0 && !reset && !late) {
        state->finishTimer->expires_after(kFinishPoll);
        state->finishTimer->async_wait([state](const std::error_code& error) {
            if (!error && state->onFinished)
                checkFinished(state);
        });
        return;
    }
    const std::size_t neverSent = queued > 0 ? std::min(unsent(*state), queued) : 0;
    const std::size_t unread = queuedBytes(*state, SIOCINQ);
    if (queued > 0)
        abortConnection(*state);
    std::error_code ignored;
    state->socket.close(ignored);
    // Last: done may destroy the connection object.
    auto done = std::move(state->onFinished);
    state->onFinished = nullptr;
    done({queued, neverSent, reset, unread});
}

void reportClosed(const std::shared_ptr<State>& state, std::error_code error) {
    if (state->closed || state->closeReported)
        return;
    state->closeReported = true;
    if (state->handlers.onClosed)
        state->handlers.onClosed(detail::standardError(error));
}

// Waits until the socket has something to read and reads it only then, in
// the handler: Asio's own read would take the bytes off the socket at once
// and only queue their handler, so a connection ended in between would lose
// them without a trace. Here they stay in the kernel until the handler runs,
// where unreadBytes() still sees them.
void readMore(const std::shared_ptr<State>& state) {
    if (state->paused || state->reading)
        return;
    state->reading = true;
    state->socket.async_wait(
        asio::ip::tcp::socket::wait_read, [state](const std::error_code& waitError) {
            state->reading = false;
            if (state->closed)
                return;
            if (waitError) {
                reportClosed(state, waitError);
                return;
            }
            // Paused meanwhile: the bytes wait in the kernel for the resume.
            if (state->paused)
                return;
            std::error_code error;
            const std::size_t n =
                state->socket.read_some(asio::buffer(state->readBuffer.data(), state->maxRead), error);
            if (error == asio::error::would_block || error == asio::error::try_again) {
                readMore(state);
                return;
            }
            if (error) {
                reportClosed(state, error);
                return;
            }
            if (n > 0 && state->handlers.onData)
                state->handlers.onData(state->readBuffer.data(), n);
            if (!state->closed)
                readMore(state);
        });
}

class AsioTcpConnection final : public TcpConnection {
  public:
    AsioTcpConnection(asio::io_context& io, Handlers handlers)
        : state_(std::make_shared<State>(io, std::move(handlers))) {}

    ~AsioTcpConnection() override {
        state_->closed = true;
        if (state_->finishTimer)
            state_->finishTimer->cancel();
        if (state_->onFinished) {
            state_->onFinished = nullptr;
            abortConnection(*state_);
        }
        std::error_code ignored;
        state_->socket.close(ignored);
    }

    void start(const asio::ip::tcp::endpoint& endpoint) {
        state_->socket.async_connect(endpoint, [state = state_](const std::error_code& error) {
            if (state->closed)
                return;
            if (!error) {
                std::error_code ignored;
                state->socket.non_blocking(true, ignored);
            }
            if (state->handlers.onConnect)
                state->handlers.onConnect(detail::standardError(error));
            if (!error && !state->closed) {
                state->started = true;
                readMore(state);
            }
        });
    }

    std::error_code adopt(int fd) {
        std::error_code error;
        state_->socket.assign(asio::ip::tcp::v4(), fd, error);
        if (error) {
            ::close(fd);
            return detail::standardError(error);
        }
        state_->socket.non_blocking(true, error);
        if (!error)
            state_->socket.set_option(asio::ip::tcp::no_delay(true), error);
        if (!error) {
            state_->started = true;
            readMore(state_);
        }
        return detail::standardError(error);
    }

    WriteResult writeSome(const std::uint8_t* bytes, std::size_t n) override {
        WriteResult result;
        if (n == 0)
            return result;
        std::error_code error;
        result.written = state_->socket.write_some(asio::buffer(bytes, n), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            result.wouldBlock = true;
            result.written = 0;
        } else if (error) {
            result.error = detail::standardError(error);
            return result;
        }
        if (result.written < n)
            armWritable();
        return result;
    }

    void setSendBufferSize(int bytes) override {
        std::error_code ignored;
        state_->socket.set_option(asio::socket_base::send_buffer_size(bytes), ignored);
    }

    void limitReading(int receiveBufferBytes, std::size_t maxRead) override {
        if (receiveBufferBytes > 0) {
            std::error_code ignored;
            state_->socket.set_option(asio::socket_base::receive_buffer_size(receiveBufferBytes),
                                      ignored);
        }
        state_->maxRead = std::clamp<std::size_t>(maxRead, 1, kReadBufferSize);
    }

    void pauseReading() override { state_->paused = true; }

    void resumeReading() override {
        if (!state_->paused)
            return;
        state_->paused = false;
        if (!state_->closed && state_->started)
            readMore(state_);
    }

    std::size_t unacknowledgedBytes() const override { return unacknowledged(*state_); }
    std::size_t unsentBytes() const override { return unsent(*state_); }
    std::size_t unreadBytes() const override { return queuedBytes(*state_, SIOCINQ); }

    std::size_t discardUnread() override {
        // Only what waits now: a peer that goes on sending cannot keep this
        // end reading.
        std::size_t left = unreadBytes();
        std::size_t discarded = 0;
        while (left > 0) {
            std::error_code error;
            const std::size_t n = state_->socket.read_some(
                asio::buffer(state_->readBuffer.data(), std::min(left, state_->readBuffer.size())),
                error);
            if (error || n == 0)
                break;
            discarded += n;
            left -= std::min(left, n);
        }
        return discarded;
    }

    void shutdownSending() override {
        std::error_code ignored;
        state_->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    }

    void finish(std::chrono::steady_clock::duration limit,
                std::function<void(Finished)> done) override {
        state_->closed = true;
        state_->paused = true;
        state_->onFinished = std::move(done);
        state_->finishBy = std::chrono::steady_clock::now() + limit;
        state_->finishTimer = std::make_unique<asio::steady_timer>(state_->socket.get_executor());
        // Never from inside the caller's own call.
        state_->finishTimer->expires_after(std::chrono::steady_clock::duration::zero());
        state_->finishTimer->async_wait([state = state_](const std::error_code& error) {
            if (!error && state->onFinished)
                checkFinished(state);
        });
    }

  private:
    void armWritable() {
        if (state_->waitingForWritable)
            return;
        state_->waitingForWritable = true;
        state_->socket.async_wait(asio::ip::tcp::socket::wait_write,
                                  [state = state_](const std::error_code& error) {
                                      state->waitingForWritable = false;
                                      if (state->closed || error)
                                          return;
                                      if (state->handlers.onWritable)
                                          state->handlers.onWritable();
                                  });
    }

    std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<TcpConnection> TcpConnection::adopt(Executor& executor, AcceptedSocket socket,
                                                    Handlers handlers, std::error_code& error) {
    auto connection = std::make_unique<AsioTcpConnection>(detail::ExecutorAccess::io(executor),
                                                          std::move(handlers));
    error = connection->adopt(socket.release());
    if (error)
        return nullptr;
    return connection;
}

std::unique_ptr<TcpConnection> TcpConnection::connect(Executor& executor, std::string_view ipv4,
                                                      std::uint16_t port, Handlers handlers) {
    std::error_code error;
    auto address = asio::ip::make_address_v4(std::string(ipv4), error);
    if (error)
        return nullptr;
    auto connection = std::make_unique<AsioTcpConnection>(detail::ExecutorAccess::io(executor),
                                                          std::move(handlers));
    connection->start(asio::ip::tcp::endpoint(address, port));
    return connection;
}

}  // namespace vnl::runloop
