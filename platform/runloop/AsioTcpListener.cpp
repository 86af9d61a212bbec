/*
 * Opens a listening TCP socket and accepts connections on the executor's loop. listen() parses the
 * address, binds a non-blocking acceptor, reads back its port and starts acceptNext before handing
 * the shared State to an AsioTcpListener. acceptNext waits for readability and accepts one
 * connection in the handler, passes it to onAccept, then waits again. Failed accepts go through
 * retryLater, which logs under a rate limit and waits 100 ms. Pausing stops the next wait from
 * being armed, resuming arms it again, and the destructor marks the State closed so handlers still
 * pending do nothing.
 */
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "platform/log/Log.h"
#include "platform/log/RateLimiter.h"
#include "platform/runloop/AsioErrors.h"
#include "platform/runloop/ExecutorAccess.h"
#include "platform/runloop/TcpListener.h"

namespace vnl::runloop {
namespace {

// After a failed accept (out of descriptors, say) the next attempt waits this
// long, so the loop does not spin on a condition that persists.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);

// Shared with the pending Asio operations so that a completion arriving after
// the listener is gone finds `closed` set and calls nothing.
struct State {
    State(asio::io_context& io, TcpListener::AcceptHandler handler)
        : acceptor(io), retry(io), onAccept(std::move(handler)) {}
    asio::ip::tcp::acceptor acceptor;
    asio::steady_timer retry;
    TcpListener::AcceptHandler onAccept;
    // The port read back from the acceptor after binding, so a request for port 0 reports the port
    // the kernel chose.
    std::uint16_t port = 0;
    // Gates the warning in retryLater: when admit() yields a value, that value is printed as the
    // number of similar lines suppressed.
    log::RateLimiter failures;
    bool closed = false;
    bool paused = false;
    // A wait for the next connection is under way (or a retry after a failure).
    bool waiting = false;
};

// A remote endpoint that cannot be read gives the fixed text instead of an error.
std::string peerOf(const asio::ip::tcp::socket& socket) {
    std::error_code error;
    auto remote = socket.remote_endpoint(error);
    if (error)
        return "an unknown peer";
    return remote.address().to_string() + ":" + std::to_string(remote.port());
}

// Declared ahead because retryLater's timer handler calls it, and it calls retryLater.
void acceptNext(const std::shared_ptr<State>& state);

void retryLater(const std::shared_ptr<State>& state, const std::error_code& error) {
    if (auto held = state->failures.admit()) {
        log::warning("accepting a connection on port %u failed: %s (%llu similar lines suppressed)",
                     state->port, error.message().c_str(), *held);
    }
    // waiting stays true through the delay, so a resumeAccepting meanwhile does not start a second
    // wait beside the timer.
    state->waiting = true;
    state->retry.expires_after(kAcceptRetryDelay);
    state->retry.async_wait([state](const std::error_code& cancelled) {
        // The destructor cancels the timer, so an error here means the listener is gone and
        // nothing is re-armed.
        state->waiting = false;
        if (!cancelled && !state->closed)
            acceptNext(state);
    });
}

// One connection from the kernel's queue; nothing (and no error) when none waits.
std::optional<AcceptedSocket> acceptOne(State& state, std::error_code& error) {
    // The acceptor is non-blocking, so with an empty queue this reports would_block instead of
    // blocking.
    asio::ip::tcp::socket socket(state.acceptor.get_executor());
    state.acceptor.accept(socket, error);
    if (error)
        return std::nullopt;
    std::string peer = peerOf(socket);
    std::error_code ignored;
    // release detaches the descriptor, so the local socket going out of scope does not close it.
    return AcceptedSocket(socket.release(ignored), std::move(peer));
}

bool nothingWaits(const std::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

// Waits until a connection is there and accepts it only then, in the
// handler's turn: while the owner has paused, connections stay in the
// kernel's queue.
void acceptNext(const std::shared_ptr<State>& state) {
    // Keeps at most one wait or retry outstanding; while paused, connections stay in the kernel's
    // queue.
    if (state->paused || state->waiting || state->closed)
        return;
    state->waiting = true;
    state->acceptor.async_wait(
        asio::ip::tcp::acceptor::wait_read, [state](const std::error_code& waitError) {
            state->waiting = false;
            // Paused since the wait began: nothing is accepted here, and because waiting was just
            // cleared, resumeAccepting can arm a fresh wait.
            if (state->closed || waitError == asio::error::operation_aborted || state->paused)
                return;
            std::error_code error = waitError;
            std::optional<AcceptedSocket> accepted;
            if (!error)
                accepted = acceptOne(*state, error);
            // A readiness wait whose accept finds no connection waits again at once, without the
            // retry delay.
            if (nothingWaits(error)) {
                acceptNext(state);
                return;
            }
            if (error) {
                retryLater(state, error);
                return;
            }
            // onAccept may pause accepting or destroy the listener; the captured state keeps State
            // alive, and acceptNext then sees paused or closed.
            state->onAccept(std::move(*accepted));
            acceptNext(state);
        });
}

class AsioTcpListener final : public TcpListener {
  public:
    explicit AsioTcpListener(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // closed is set first; closing the acceptor and cancelling the retry complete any pending wait
    // with operation_aborted.
    ~AsioTcpListener() override {
        state_->closed = true;
        std::error_code ignored;
        state_->retry.cancel();
        state_->acceptor.close(ignored);
    }

    std::uint16_t port() const override { return state_->port; }

    // Only sets the flag: a wait already armed stays, and its handler returns without accepting.
    void pauseAccepting() override { state_->paused = true; }

    void resumeAccepting() override {
        if (!state_->paused)
            return;
        state_->paused = false;
        acceptNext(state_);
    }

    // Drains the queue synchronously, ignoring paused; any error, would_block included, ends the
    // loop and is not reported.
    std::vector<AcceptedSocket> takeWaiting() override {
        std::vector<AcceptedSocket> waiting;
        for (;;) {
            std::error_code error;
            auto accepted = acceptOne(*state_, error);
            if (!accepted)
                return waiting;
            waiting.push_back(std::move(*accepted));
        }
    }

  private:
    std::shared_ptr<State> state_;
};

// Stops at the first failing step; reuse_address is set before bind, and non_blocking last, for
// acceptOne.
std::error_code openAndBind(asio::ip::tcp::acceptor& acceptor,
                            const asio::ip::tcp::endpoint& endpoint) {
    std::error_code error;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (!error)
        acceptor.non_blocking(true, error);
    return error;
}

}  // namespace

// On any failure the result carries the error and no listener; a malformed address fails before
// any socket is opened.
TcpListener::Listening TcpListener::listen(Executor& executor, std::string_view ipv4,
                                           std::uint16_t port, AcceptHandler onAccept) {
    Listening result;
    auto address = asio::ip::make_address_v4(std::string(ipv4), result.error);
    if (result.error)
        return result;
    auto state = std::make_shared<State>(detail::ExecutorAccess::io(executor), std::move(onAccept));
    result.error =
        detail::standardError(openAndBind(state->acceptor, asio::ip::tcp::endpoint(address, port)));
    if (result.error)
        return result;
    std::error_code error;
    // With port 0 requested, this reads the port the kernel assigned.
    state->port = state->acceptor.local_endpoint(error).port();
    result.error = detail::standardError(error);
    if (result.error)
        return result;
    acceptNext(state);
    result.listener = std::make_unique<AsioTcpListener>(std::move(state));
    return result;
}

}  // namespace vnl::runloop
