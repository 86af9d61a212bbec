#include "VNL_MIDI_Drivers/core/driver/transport/CSocketDevice.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <utility>

#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/Types.h"
#include "platform/runloop/TcpConnection.h"

namespace {

bool IsIPv4Address(const std::string& address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1;
}

// A system message as a clause of a log line: "connection refused".
std::string Clause(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// Beyond this much taken by the socket, the kernel is asked how much of it the
// unit has not acknowledged yet, and the rest is forgotten.
constexpr std::size_t kHandedCheck = 32 * 1024;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How often a stop asks the kernel what the unit has acknowledged.
constexpr auto kStopAcknowledgementPoll = std::chrono::milliseconds(5);

}  // namespace

CSocketDevice::CSocketDevice(VNL_EtherMidiDriverBase* driver)
    : driver_(driver),
      notKnownToHaveArrived_(std::make_unique<vnl::log::DropReport>(
          LOG_WARNING, "the connection to the unit", "byte(s) written",
          vnl::log::DropReport::Timing{},
          vnl::log::DropReport::Outcome{"not known to have arrived", "these"})) {
    writeRing_.SetDebugID(kWriteRingDebugID);
    if (driver_) {
        MakeSocket();
    }
}

CSocketDevice::~CSocketDevice() {
    AwaitAcknowledgements();
    EndConnection(false);
    while (!closing_.empty()) {
        GiveUpOldestClosing("the driver stopped before they were sent");
    }
}

// Blocks the executor briefly, once, as the driver stops: a receiver
// acknowledges late, and bytes it already has must not be told as lost. The
// live connection's input is read and counted meanwhile, so a unit that
// sends as it reads is not held up by a full window.
void CSocketDevice::AwaitAcknowledgements() {
    const auto onTheirWay = [this] {
        const bool live = socket_ && connected_ && socket_->unacknowledgedBytes() > 0;
        return live ||
               std::any_of(closing_.begin(), closing_.end(), [](const Closing& closing) {
                   return closing.connection->unacknowledgedBytes() >
                          closing.connection->unsentBytes();
               });
    };
    const auto until = std::chrono::steady_clock::now() + kStopAcknowledgementWait;
    while (onTheirWay() && std::chrono::steady_clock::now() < until) {
        if (socket_) {
            CountUnread(socket_->discardUnread());
        }
        std::this_thread::sleep_for(kStopAcknowledgementPoll);
    }
}

// At a stop the live connection closes the ordinary way: what the unit sent
// is read first (a close with unread input would reset the connection and
// throw away what the kernel still holds for the unit), and the kernel then
// delivers what is left. Whether it arrives, nobody learns: a unit that
// sends again after the close gets a reset, which throws the rest away.
void CSocketDevice::CloseLiveConnection() {
    CountUnread(socket_->discardUnread());
    handed_.CountLost(socket_->unacknowledgedBytes(), 0, "the driver stopped before they were sent",
                      *notKnownToHaveArrived_,
                      "the driver stopped before the unit acknowledged them");
    socket_.reset();
}

std::uint64_t CSocketDevice::NotKnownToHaveArrived() const {
    return notKnownToHaveArrived_->total();
}

void CSocketDevice::CountUnread(std::size_t bytes) {
    if (bytes > 0 && driver_) {
        driver_->UnitInputLost(bytes);
    }
}

void CSocketDevice::MakeSocket() {
    ConnectTimerCallback();
}

void CSocketDevice::ConnectTimerCallback() {
    if (!driver_ || connected_) {
        return;
    }
    std::string address;
    std::uint32_t port = 0;
    driver_->GetAddressAndPort(address, port);

    vnl::runloop::TcpConnection::Handlers handlers;
    handlers.onConnect = [this](std::error_code error) { HandleConnect(error); };
    handlers.onData = [this](const std::uint8_t* bytes, std::size_t n) { ReadData(bytes, n); };
    handlers.onClosed = [this](std::error_code error) { HandleClosed(error); };
    handlers.onWritable = [this] { PrivateWriteData(); };

    // A port that does not fit 16 bits would reach some other port.
    socket_.reset();
    if (port >= 1 && port <= 65535) {
        socket_ = vnl::runloop::TcpConnection::connect(
            driver_->IOExecutor(), address, static_cast<std::uint16_t>(port), std::move(handlers));
    }
    if (!socket_) {
        vnl::log::error("  cfaddress == NULL!!!");
        if (!IsIPv4Address(address)) {
            vnl::log::error("'%s' in VNLIPAdr is not an IPv4 address: the driver will not connect",
                            address.c_str());
        } else {
            vnl::log::error("VNLEnetPrt %u is not a port (1\u201365535): the driver will not connect",
                            port);
        }
        return;
    }
    peer_ = address + ":" + std::to_string(port);
    identified_ = false;
    vnl::log::info("CFSocketConnectToAddress %s port %u succeeded!", address.c_str(), port);
}

void CSocketDevice::HandleConnect(std::error_code error) {
    if (error) {
        vnl::log::error("HandleConnect-  error %.8x", static_cast<unsigned>(error.value()));
        connected_ = false;
        socket_.reset();
        ScheduleRetry("cannot connect to " + peer_ + ": " + Clause(error.message()));
        return;
    }
    vnl::log::info("connected to the unit at %s", peer_.c_str());
    socket_->setSendBufferSize(kSendBufferSize);
    socket_->limitReading(kReceiveBufferSize, kInputSliceSize);
    connected_ = true;
    driver_->Connected(true);
    PrivateWriteData();
}

void CSocketDevice::UnitIdentified() {
    identified_ = true;
    retryDelay_ = kFirstRetryDelay;
}

void CSocketDevice::ScheduleRetry(const std::string& why) {
    const auto delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
    vnl::log::info("%s, retrying in %.0f s", why.c_str(),
                   std::chrono::duration<double>(delay).count());
    connectTimer_ = driver_->IOExecutor().startOneShot(delay, [this] { ConnectTimerCallback(); });
}

void CSocketDevice::ReadData(const std::uint8_t* bytes, std::size_t n) {
    if (driver_->IOProcessor() == nullptr) {
        heldInput_.insert(heldInput_.end(), bytes, bytes + n);
        socket_->pauseReading();
        return;
    }
    driver_->DoHandleInput(vnl::midi::now(), bytes, n);
}

void CSocketDevice::HandHeldInput() {
    if (heldInput_.empty() || driver_->IOProcessor() == nullptr) {
        return;
    }
    const std::vector<std::uint8_t> held = std::exchange(heldInput_, {});
    driver_->DoHandleInput(vnl::midi::now(), held.data(), held.size());
    if (socket_) {
        socket_->resumeReading();
    }
}

void CSocketDevice::HandleClosed(std::error_code error) {
    vnl::log::info("%.3f - ReadData err = %.8x", secondsNow(),
                   static_cast<unsigned>(error.value()));
    const std::string how = error ? Clause(error.message()) : std::string("closed");
    if (identified_) {
        vnl::log::info("the connection to the unit at %s ended (%s); connecting again",
                       peer_.c_str(), how.c_str());
        Reset();
        return;
    }
    // A unit that accepts and closes before it is identified is restarting
    // or is not a unit: it is not hammered with connections.
    const std::string peer = peer_;
    DestroySocket();
    ScheduleRetry("the connection to " + peer + " ended before the unit was identified (" + how +
                  ")");
}

std::int64_t CSocketDevice::Write(const std::uint8_t* bytes, std::size_t n,
                                  vnl::log::DropReport& drops) {
    if (n == 0) {
        return -1;
    }
    if (!connected_) {
        drops.add(n, "the unit is not connected");
        return -1;
    }
    if (n > writeRing_.Room() || !writeRing_.AddBytes(bytes, n)) {
        drops.add(n, "the unit reads slower than the driver writes: its write ring is full");
        // What is queued still goes.
        PrivateWriteData();
        return -1;
    }
    queued_.Append(&drops, n);
    PrivateWriteData();
    return 0;
}

void CSocketDevice::Sent(std::size_t w) {
    queued_.MoveFront(w, handed_);
    if (handed_.bytes > kHandedCheck) {
        handed_.KeepLast(socket_->unacknowledgedBytes());
    }
    driver_->OutputRoom();
}

std::int64_t CSocketDevice::PrivateWriteData() {
    if (!socket_ || writeRing_.IsBusy() || writeRing_.IsEmpty() || !connected_) {
        return -1;
    }
    const auto savedIn = writeRing_.GetBufferIn();
    const auto savedOut = writeRing_.GetBufferOut();
    std::uint8_t buffer[vnl::common::CCircularBuffer::kCapacity];
    const std::size_t held = writeRing_.BytesRemaining();
    const std::size_t count = writeRing_.GetBytes(buffer, held);
    if (count < held) {
        return 0;
    }
    const auto result = socket_->writeSome(buffer, count);
    if (result.error) {
        vnl::log::error("PrivateWriteData- Disconnected???");
        Reset();
        return -1;
    }
    if (result.wouldBlock) {
        // Every byte waits for the socket's write event.
        writeRing_.Reset(savedIn, savedOut);
        return -1;
    }
    if (result.written < count) {
        // The rest goes first when the socket takes data again.
        writeRing_.Reset(savedIn, savedOut + result.written);
    }
    if (result.written > 0) {
        Sent(result.written);
    }
    return 0;
}

void CSocketDevice::Reset() {
    vnl::log::info("CSocketDevice::Reset ()");
    retryDelay_ = kFirstRetryDelay;
    DestroySocket();
    MakeSocket();
}

void CSocketDevice::DestroySocket() {
    EndConnection(true);
}

void CSocketDevice::EndConnection(bool finishing) {
    connectTimer_.cancel();
    const bool wasUp = connected_;
    connected_ = false;
    // Bytes queued for a connection go with it: the rest of a message cut
    // short must not open the next connection's stream.
    writeRing_.Reset(writeRing_.GetBufferIn(), writeRing_.GetBufferIn());
    queued_.CountLast(queued_.bytes, "the connection to the unit ended before they were sent");
    // A finishing connection reads no more: what the unit sent is counted as
    // it closes.
    if (socket_ && wasUp && finishing && handed_.bytes > 0) {
        Finish(std::move(socket_));
    }
    if (socket_ && !finishing) {
        CloseLiveConnection();
    }
    if (socket_) {
        CountUnread(socket_->unreadBytes());
    }
    socket_.reset();
    handed_ = {};
    // Input of a connection that ended before the driver could hear it is
    // counted there as such.
    if (!heldInput_.empty() && driver_) {
        const std::vector<std::uint8_t> held = std::exchange(heldInput_, {});
        driver_->DoHandleInput(vnl::midi::now(), held.data(), held.size());
    }
    vnl::log::info("DestroySocket- disconnected");
    if (driver_) {
        driver_->Connected(false);
    }
}

void CSocketDevice::Finish(std::unique_ptr<vnl::runloop::TcpConnection> connection) {
    const std::uint64_t id = nextClosingID_++;
    closing_.push_back({id, std::move(connection), std::move(handed_)});
    closing_.back().connection->finish(
        kClosingWait, [this, id](vnl::runloop::TcpConnection::Finished how) { Finished(id, how); });
    if (closing_.size() > kMaxClosing) {
        GiveUpOldestClosing("the unit reconnected too often to wait for them");
    }
}

void CSocketDevice::Finished(std::uint64_t id, vnl::runloop::TcpConnection::Finished how) {
    const auto found = std::find_if(closing_.begin(), closing_.end(),
                                    [id](const Closing& closing) { return closing.id == id; });
    if (found == closing_.end()) {
        return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(kClosingWait).count();
    if (how.reset) {
        found->handed.CountLost(how.lost, how.unsent,
                                "the unit reset the connection before they were sent",
                                *notKnownToHaveArrived_,
                                "the unit reset the connection before it acknowledged them");
    } else {
        const std::string why = "the unit did not take them within " + std::to_string(wait) +
                                " s of the connection's end";
        found->handed.CountLast(how.lost, why.c_str());
    }
    CountUnread(how.unread);
    // Its connection is done with this call.
    closing_.erase(found);
}

void CSocketDevice::GiveUpOldestClosing(const char* why) {
    Closing& oldest = closing_.front();
    oldest.handed.CountLost(oldest.connection->unacknowledgedBytes(),
                            oldest.connection->unsentBytes(), why, *notKnownToHaveArrived_,
                            "the driver gave the connection up before the unit acknowledged them");
    CountUnread(oldest.connection->unreadBytes());
    closing_.pop_front();
}

void CSocketDevice::Runs::Append(vnl::log::DropReport* drops, std::size_t n) {
    if (n == 0) {
        return;
    }
    if (!runs.empty() && runs.back().drops == drops) {
        runs.back().bytes += n;
    } else {
        runs.push_back({drops, n});
    }
    bytes += n;
}

void CSocketDevice::Runs::MoveFront(std::size_t n, Runs& to) {
    while (n > 0 && !runs.empty()) {
        Queued& front = runs.front();
        const std::size_t taken = std::min(n, front.bytes);
        to.Append(front.drops, taken);
        front.bytes -= taken;
        bytes -= taken;
        n -= taken;
        if (front.bytes == 0) {
            runs.pop_front();
        }
    }
}

void CSocketDevice::Runs::KeepLast(std::size_t n) {
    while (bytes > n && !runs.empty()) {
        Queued& front = runs.front();
        const std::size_t forgotten = std::min(bytes - n, front.bytes);
        front.bytes -= forgotten;
        bytes -= forgotten;
        if (front.bytes == 0) {
            runs.pop_front();
        }
    }
}

void CSocketDevice::Runs::CountLost(std::size_t lost, std::size_t unsent, const char* why,
                                    vnl::log::DropReport& uncertain, const char* uncertainWhy) {
    KeepLast(lost);
    Runs onTheirWay;
    MoveFront(bytes - std::min(unsent, bytes), onTheirWay);
    uncertain.add(onTheirWay.bytes, uncertainWhy);
    CountLast(bytes, why);
}

void CSocketDevice::Runs::CountLast(std::size_t n, const char* why) {
    KeepLast(n);
    for (const Queued& run : runs) {
        run.drops->add(run.bytes, why);
    }
    runs.clear();
    bytes = 0;
}
