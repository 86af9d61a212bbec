#pragma once
// The one application connected to a relay server: its connection, the
// filter over what it sends (fresh for every connection), and the bytes
// waiting to go either way.
//
// Towards the unit the client is slowed, never cut: a run of filtered
// messages the driver cannot take yet waits here with the rest of its read,
// and the connection is not read until the driver has taken them all
// (OfferUnsent), so a client that sends faster than the unit reads waits in
// its own sending, as with any TCP peer. What waits is at most one read.
//
// Towards the client writes never block: what the socket does not take waits
// in a queue of at most kMaxPendingBuffers buffers and goes out when the
// socket has room again; beyond that, bytes for this client are refused. The
// client ends when the peer closes, on a read or write error, or when its
// owner destroys it; everything it holds goes with it.
//
// A client a newer connection replaced is retired: it hands nothing on any
// more, tells its owner what it held and then every byte the peer still
// sends (read at once, never held back), and ends when the peer closes. So
// what the application had sent is told to the last byte, not lost in the
// sockets.

#include <array>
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
#include "platform/runloop/AcceptedSocket.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/TcpConnection.h"

class CClientState {
  public:
    static constexpr std::size_t kMaxPendingBuffers = 100;
    // What the kernel holds of the client's unread bytes (on loopback a
    // smaller buffer than half a segment makes a sender wait for delayed
    // acknowledgements), and one read: the most that waits here for the driver.
    static constexpr int kReceiveBufferSize = 32 * 1024;
    static constexpr std::size_t kMaxRead = 8 * 1024;

    // What became of a run handed towards the driver.
    enum class Delivery {
        Taken,       // on its way
        Later,       // the driver cannot take it yet: offer it again
        Dropped,     // lost (the owner counts it)
        NotInFront,  // the keyset's application is not in front: passed over
    };

    struct Events {
        // Filtered messages, in order, in runs of whole messages that one
        // 'VDat' record carries to the unit; never empty. sent is what the
        // client sent of the run: a message sent with running status has its
        // status byte put back in front in the run.
        std::function<Delivery(std::span<const std::uint8_t> run, std::size_t sent)> onData;
        // The client is over (peer closed, read or write error). The owner
        // destroys it from inside this call; nothing of it is touched after.
        std::function<void()> onEnded;
        // Bytes the filter kept from the driver (whole messages it held
        // back, bytes that were no whole message), and why, in words.
        std::function<void(std::uint64_t bytes, const char* why)> onKeptBack;
    };

    enum class Queued { Sent, Full, Failed };

    // Serves an accepted connection; nullptr (with the reason) when it cannot.
    static std::unique_ptr<CClientState> Create(vnl::runloop::Executor& executor,
                                                vnl::runloop::AcceptedSocket socket,
                                                Events events, std::error_code& error);
    ~CClientState();
    CClientState(const CClientState&) = delete;
    CClientState& operator=(const CClientState&) = delete;

    // Queues a copy of the bytes and writes what the socket takes now.
    // Failed: writing raised an error and the client must go.
    Queued Send(std::span<const std::uint8_t> bytes);
    // The driver may have room again: the runs that wait are offered in
    // order, and reading resumes once all are taken.
    void OfferUnsent();
    // Retires the client: what it held for the driver (waiting runs and an
    // unfinished message) is given up and returned in bytes, bytes waiting
    // for the peer are given up, and from now on whatever the peer sends is
    // read and told to dropped. The peer reads the end of the stream. The
    // client ends as before, now through ended.
    std::size_t Retire(std::function<void(std::size_t bytes)> dropped, std::function<void()> ended);

    std::size_t PendingCount() const { return pending_.size(); }
    // Bytes waiting to be written to the peer.
    std::size_t PendingBytes() const;
    // What the client sent of the filtered messages the driver has not taken
    // yet, and the bytes of an unfinished message.
    std::size_t UnsentBytes() const;
    // What the peer sent that waits unread in the socket; it is lost when
    // the client ends.
    std::size_t UnreadBytes() const { return connection_->unreadBytes(); }
    const std::string& Peer() const { return peer_; }

    // Only Create makes clients.
    class Token {
        friend class CClientState;
        Token() = default;
    };
    CClientState(Token, std::string peer, Events events);

  private:
    // A run that waits for the driver, and what the client sent of it.
    struct Run {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
    };

    void ClientGotData(const std::uint8_t* bytes, std::size_t length);
    void ClientGotSpace();
    std::error_code ClientSendPending();
    // One run towards the driver: false when it has to wait.
    bool Hand(std::span<const std::uint8_t> run, std::size_t sent);
    void ReportKeptBack();

    std::string peer_;
    Events events_;
    CTesselMessageFilter filter_;
    // What of the filter's counts the owner was told.
    std::array<std::uint64_t, CMessageFilter::kKeptReasons> keptReported_{};
    std::deque<Run> unsent_;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::size_t sent_ = 0;  // bytes of the first pending buffer already written
    std::function<void(std::size_t)> retiredDrops_;  // set once retired
    std::unique_ptr<vnl::runloop::TcpConnection> connection_;
};
