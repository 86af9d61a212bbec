#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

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

// Shared with the pending Asio operations so that a completion arriving after
// the connection object is gone finds `closed` set and calls nothing.
struct State {
    explicit State(asio::io_context& io, TcpConnection::Handlers h)
        : socket(io), handlers(std::move(h)) {}
    asio::ip::tcp::socket socket;
    TcpConnection::Handlers handlers;
    std::array<std::uint8_t, kReadBufferSize> readBuffer{};
    std::size_t maxRead = kReadBufferSize;
    bool closed = false;
    bool closeReported = false;
    // Reading starts once connected (or adopted); a resume before that
    // leaves the start to the connect.
    bool started = false;
    bool paused = false;
    bool reading = false;
    bool waitingForWritable = false;
};

void reportClosed(const std::shared_ptr<State>& state, std::error_code error) {
    if (state->closed || state->closeReported)
        return;
    state->closeReported = true;
    if (state->handlers.onClosed)
        state->handlers.onClosed(detail::standardError(error));
}

void readMore(const std::shared_ptr<State>& state) {
    if (state->paused || state->reading)
        return;
    state->reading = true;
    state->socket.async_read_some(asio::buffer(state->readBuffer.data(), state->maxRead),
                                  [state](const std::error_code& error, std::size_t n) {
                                      state->reading = false;
                                      if (state->closed)
                                          return;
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
