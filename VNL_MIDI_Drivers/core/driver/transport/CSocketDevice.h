#pragma once
// The TCP transport: the driver's end of the one TCP connection to the unit,
// which carries plain MIDI bytes both ways with no framing of its own. (The
// class keeps its historical name; it is no MIDI device and no socket wrapper
// of general use.) It connects without
// blocking to the address the driver holds, hands every block it reads to the
// driver runtime, and keeps outgoing bytes in a write ring until the socket
// takes them.
//
// Bytes that cannot go are counted once, here, under the report the writer
// names (the driver keeps one for its own messages, one for applications'
// MIDI and one per relay): bytes written while the connection is not up,
// bytes the write ring has no room for, and bytes still in the ring when the
// connection ends (they must not open the next connection's stream). What the
// socket took is followed until the unit acknowledges it: a connection that
// ends (the unit hung up, reset it, or the driver moves to another address)
// is kept, without reading, until the unit has taken all it was sent, the
// connection breaks or kClosingWait has passed; what the kernel then says the
// unit never acknowledged is counted under the writers of the last bytes, so
// a unit that resets the connection mid-burst loses nothing uncounted. Only
// what was never sent counts as dropped: bytes on their way when the unit
// reset the connection, or when the driver stopped (it waits
// kStopAcknowledgementWait for them first), may have been read by the unit
// before it acknowledged them, and are counted apart as "not known to have
// arrived"; so are the live connection's unacknowledged bytes at a stop,
// which the kernel still delivers after the close unless the unit resets.
//
// What the unit sent and the driver never read when a connection ends is
// counted as the unit's input lost, kept slice and socket together.
//
// Input before the driver can hear it: the unit's first bytes (its answer to
// the identity request sent as the connection comes up) can arrive while the
// driver is still reading its preferences and has no I/O processor yet. The
// transport then keeps what it read (one slice at most) and reads nothing
// more, so the rest waits in the kernel and then in the unit's sending; the
// driver hands the kept bytes on once its processor is there
// (HandHeldInput), and reading resumes. Nothing the unit says is lost to the
// driver's start-up.
//
// Reconnection: a connection that the unit closes after identifying itself is
// opened again at once; an attempt that fails, and a connection that ends
// before the unit was identified (a unit in a restart loop accepts and closes
// at once), is repeated after 1 s, then after twice the previous wait, up to
// 30 s; an identified unit starts the waits over. Reset() starts over at once
// with the driver's current address. Everything runs on the driver I/O
// executor. Each step is logged in plain words (what it connects to, what
// failed, when it tries again).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "VNLCommon/CCircularBuffer.h"
#include "platform/runloop/TcpConnection.h"
#include "platform/runloop/Timer.h"

namespace vnl::log {
class DropReport;
}

class VNL_EtherMidiDriverBase;

class CSocketDevice {
  public:
    using Delay = std::chrono::steady_clock::duration;
    static constexpr Delay kFirstRetryDelay = std::chrono::seconds(1);
    static constexpr Delay kLongestRetryDelay = std::chrono::seconds(30);
    // Keeps the kernel's queue short; the backlog waits in the write ring.
    static constexpr int kSendBufferSize = 512;
    // What the kernel holds of the unit's input is bounded (a unit that sends
    // faster than the driver handles waits; the system's own buffer grows to
    // megabytes, seconds of a flood), and the executor turns between slices
    // of the input, so the driver's port and timers are served during a
    // flood.
    static constexpr int kReceiveBufferSize = 64 * 1024;
    static constexpr std::size_t kInputSliceSize = 512;
    static constexpr std::uint32_t kWriteRingDebugID = 1234;
    // How long an ended connection may take to deliver what the kernel
    // still holds for the unit (a few kilobytes); what the unit has not
    // acknowledged by then is counted as dropped.
    static constexpr Delay kClosingWait = std::chrono::seconds(5);
    // Ended connections delivering at once; beyond, the oldest is given up.
    static constexpr std::size_t kMaxClosing = 4;
    // How long a stop waits for the unit to acknowledge bytes already on
    // their way: longer than a receiver delays its acknowledgements.
    static constexpr Delay kStopAcknowledgementWait = std::chrono::milliseconds(100);

    // Starts the first connection attempt.
    explicit CSocketDevice(VNL_EtherMidiDriverBase* driver);
    // Waits up to kStopAcknowledgementWait for the unit to acknowledge what
    // it was sent, then closes the live connection the ordinary way (its
    // unread input read and counted first, so the close is no reset: the
    // kernel delivers what it holds; what the unit has not acknowledged by
    // then is named not known to have arrived); ended ones still
    // delivering are given up and counted.
    virtual ~CSocketDevice();
    CSocketDevice(const CSocketDevice&) = delete;
    CSocketDevice& operator=(const CSocketDevice&) = delete;

    // 0 when all n bytes are queued: they leave as fast as the socket takes
    // them, and a socket that is busy loses nothing. -1 when n is 0, and when
    // the bytes are dropped, counted under drops: the connection is not up,
    // or the write ring has no room for all of them (a writer that must not
    // lose bytes asks Room() first).
    std::int64_t Write(const std::uint8_t* bytes, std::size_t n, vnl::log::DropReport& drops);
    // Closes the connection and connects again to the driver's address.
    void Reset();
    // Closes the connection and reports it down; what the socket took goes on
    // to the unit, or is counted when it cannot.
    void DestroySocket();

    // The unit answered the identity request on this connection: a good
    // session, which starts the waits between attempts over.
    void UnitIdentified();
    // The driver can hear the unit now: what was kept goes to it, and
    // reading resumes.
    void HandHeldInput();
    bool IsConnected() const { return connected_; }
    // What the write ring takes now.
    std::size_t Room() const { return writeRing_.Room(); }
    // The wait that will follow the next failed attempt.
    Delay RetryDelay() const { return retryDelay_; }
    // Bytes that were on their way when their connection ended, which the
    // unit may or may not have read (tests).
    std::uint64_t NotKnownToHaveArrived() const;
    // What the unit sent that waits unread in the live connection, and what
    // the unit's window keeps in the socket (tests).
    std::size_t UnreadInput() const { return socket_ ? socket_->unreadBytes() : 0; }
    std::size_t UnsentOutput() const { return socket_ ? socket_->unsentBytes() : 0; }

  private:
    void MakeSocket();
    void ConnectTimerCallback();
    void HandleConnect(std::error_code error);
    void ReadData(const std::uint8_t* bytes, std::size_t n);
    void HandleClosed(std::error_code error);
    std::int64_t PrivateWriteData();
    // The queued bytes leave the ring: w more of them went to the socket.
    void Sent(std::size_t w);
    // Logs why, with the wait, and tries again after it.
    void ScheduleRetry(const std::string& why);
    // Closes the connection; with finishing, what its socket took is
    // followed until the unit has it (or counted when it never does).
    void EndConnection(bool finishing);
    void Finish(std::unique_ptr<vnl::runloop::TcpConnection> connection);
    void Finished(std::uint64_t id, vnl::runloop::TcpConnection::Finished how);
    // Counts what the oldest ended connection still holds and closes it.
    void GiveUpOldestClosing(const char* why);
    // At a stop: a short wait for what is on its way to be acknowledged.
    void AwaitAcknowledgements();
    // At a stop: reads what the unit sent, counts what it has not
    // acknowledged, and closes the live connection the ordinary way.
    void CloseLiveConnection();
    // What the unit sent that a connection ending now leaves unread.
    void CountUnread(std::size_t bytes);

    // A run of queued bytes and where their loss is counted.
    struct Queued {
        vnl::log::DropReport* drops;
        std::size_t bytes;
    };
    // Runs in order, and their bytes.
    struct Runs {
        std::deque<Queued> runs;
        std::size_t bytes = 0;
        void Append(vnl::log::DropReport* drops, std::size_t n);
        // The oldest n bytes move to the end of `to`.
        void MoveFront(std::size_t n, Runs& to);
        // Forgets the oldest bytes, keeping the last n.
        void KeepLast(std::size_t n);
        // Counts the last n bytes as dropped, each under its writer's
        // report, and forgets them all.
        void CountLast(std::size_t n, const char* why);
        // The same for the last `lost` bytes, of which only the last
        // `unsent` count as dropped; the ones before them were on their way
        // and go to uncertain.
        void CountLost(std::size_t lost, std::size_t unsent, const char* why,
                       vnl::log::DropReport& uncertain, const char* uncertainWhy);
    };
    // An ended connection delivering what its socket took.
    struct Closing {
        std::uint64_t id;
        std::unique_ptr<vnl::runloop::TcpConnection> connection;
        Runs handed;
    };

    VNL_EtherMidiDriverBase* driver_;
    std::unique_ptr<vnl::runloop::TcpConnection> socket_;
    bool connected_ = false;
    bool identified_ = false;
    // "address:port" of the connection being made or held, for the log.
    std::string peer_;
    vnl::common::CCircularBuffer writeRing_;
    // The ring's content in order, by writer.
    Runs queued_;
    // What the socket took and the unit may not have acknowledged yet;
    // trimmed to what the kernel holds now and then.
    Runs handed_;
    std::list<Closing> closing_;
    std::uint64_t nextClosingID_ = 0;
    // Read before the driver could hear it, with reading paused meanwhile.
    std::vector<std::uint8_t> heldInput_;
    vnl::runloop::Timer connectTimer_;
    Delay retryDelay_ = kFirstRetryDelay;
    std::unique_ptr<vnl::log::DropReport> notKnownToHaveArrived_;
};
