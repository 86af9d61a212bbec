#pragma once
// The one application connected to a relay server: its connection, the
// filter over what it sends (fresh for every connection), and the bytes
// waiting to be written to it.
//
// Writes never block: what the socket does not take waits in a queue of at
// most kMaxPendingBuffers buffers and goes out when the socket has room
// again; beyond that, bytes for this client are dropped, counted and
// reported. The client ends when the peer closes, on a read or write error,
// or when its owner destroys it; everything it holds goes with it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "TesselBackgrounder/CTesselMessageFilter.h"
#include "platform/log/RateLimiter.h"
#include "platform/runloop/AcceptedSocket.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/TcpConnection.h"

class CClientState {
  public:
    static constexpr std::size_t kMaxPendingBuffers = 100;

    struct Events {
        // Filtered messages, in order, in runs of whole messages that one
        // 'VDat' record carries to the unit; never empty.
        std::function<void(std::span<const std::uint8_t>)> onData;
        // The client is over (peer closed, read or write error). The owner
        // destroys it from inside this call; nothing of it is touched after.
        std::function<void()> onEnded;
    };

    enum class Queued { Sent, Full, Failed };

    // Serves an accepted connection; nullptr (with the reason) when it cannot.
    static std::unique_ptr<CClientState> Create(vnl::runloop::Executor& executor,
                                                vnl::runloop::AcceptedSocket socket,
                                                std::string name, Events events,
                                                std::error_code& error);
    ~CClientState();
    CClientState(const CClientState&) = delete;
    CClientState& operator=(const CClientState&) = delete;

    // Queues a copy of the bytes and writes what the socket takes now.
    // Failed: writing raised an error and the client must go.
    Queued Send(std::span<const std::uint8_t> bytes);

    std::size_t PendingCount() const { return pending_.size(); }
    const std::string& Peer() const { return peer_; }

    // Only Create makes clients.
    class Token {
        friend class CClientState;
        Token() = default;
    };
    CClientState(Token, std::string name, std::string peer, Events events);

  private:

    void ClientGotData(const std::uint8_t* bytes, std::size_t length);
    void ClientGotSpace();
    std::error_code ClientSendPending();
    void ReportOversize();

    std::string name_;  // the relay's name in log lines
    std::string peer_;
    Events events_;
    CTesselMessageFilter filter_;
    std::uint64_t oversizeReported_ = 0;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::size_t sent_ = 0;  // bytes of the first pending buffer already written
    std::uint64_t dropped_ = 0;
    vnl::log::RateLimiter droppedLog_;
    vnl::log::RateLimiter oversizeLog_;
    std::unique_ptr<vnl::runloop::TcpConnection> connection_;
};
