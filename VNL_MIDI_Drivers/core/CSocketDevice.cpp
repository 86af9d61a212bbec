/*
 * Keeps one TCP connection to the address and port the driver supplies, running on the driver's
 * I/O executor. A failed connect is retried after a delay that doubles up to a cap. Outgoing bytes
 * queue in a ring buffer that drains on each Write and whenever the socket reports it can take
 * data. HandleConnect marks the link up, tells the driver and flushes the queue. A close or a
 * write error goes through Reset, which tears the socket down, empties the queue and tries again
 * at once. Incoming bytes go straight to the driver's input handler, stamped with the MIDI clock.
 */
#include "VNL_MIDI_Drivers/core/CSocketDevice.h"

#include <algorithm>
#include <string>

#include "VNL_MIDI_Drivers/core/VNL_EtherMidiDriverBase.h"
#include "platform/log/Log.h"
#include "platform/midi/Types.h"
#include "platform/runloop/TcpConnection.h"

namespace {

// Gives wall-clock seconds since the epoch, used only to timestamp the close log line.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CSocketDevice::CSocketDevice(VNL_EtherMidiDriverBase* driver) : driver_(driver) {
    writeRing_.SetDebugID(kWriteRingDebugID);
    // Without a driver no connection is attempted, and later connect attempts return at once.
    if (driver_) {
        MakeSocket();
    }
}

CSocketDevice::~CSocketDevice() {
    DestroySocket();
}

void CSocketDevice::MakeSocket() {
    ConnectTimerCallback();
}

void CSocketDevice::ConnectTimerCallback() {
    // The connected_ check stops a retry timer that fires after a successful connect from opening
    // a second connection.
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
    // Neither a rejected port nor a failed connect call schedules a retry from here.
    if (!socket_) {
        vnl::log::error("  cfaddress == NULL!!!");
        return;
    }
    vnl::log::info("CFSocketConnectToAddress %s port %u succeeded!", address.c_str(), port);
}

void CSocketDevice::HandleConnect(std::error_code error) {
    if (error) {
        vnl::log::error("HandleConnect-  error %.8x", static_cast<unsigned>(error.value()));
        connected_ = false;
        socket_.reset();
        // A failed connect drops the socket and waits the current delay before trying again.
        ScheduleRetry();
        return;
    }
    socket_->setSendBufferSize(kSendBufferSize);
    connected_ = true;
    // After a success the backoff starts over, so the next failure waits only the first delay.
    retryDelay_ = kFirstRetryDelay;
    driver_->Connected(true);
    PrivateWriteData();
}

void CSocketDevice::ScheduleRetry() {
    const auto delay = retryDelay_;
    // The delay used now is the one before doubling. With a first delay d the waits run d, 2d, 4d
    // and so on, up to kLongestRetryDelay.
    retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
    vnl::log::info("CSocketDevice: next connection attempt in %.0f s",
                   std::chrono::duration<double>(delay).count());
    // Assigning the handle replaces any earlier timer, and DestroySocket cancels the current one.
    connectTimer_ = driver_->IOExecutor().startOneShot(delay, [this] { ConnectTimerCallback(); });
}

void CSocketDevice::ReadData(const std::uint8_t* bytes, std::size_t n) {
    driver_->DoHandleInput(vnl::midi::now(), bytes, n);
}

void CSocketDevice::HandleClosed(std::error_code error) {
    vnl::log::info("%.3f - ReadData err = %.8x", secondsNow(),
                   static_cast<unsigned>(error.value()));
    Reset();
}

std::int64_t CSocketDevice::Write(const std::uint8_t* bytes, std::size_t n) {
    // With nothing to send or no connection, the bytes are not queued at all.
    if (n == 0 || !connected_) {
        return -1;
    }
    if (!writeRing_.AddBytes(bytes, n)) {
        // Refused whole (and logged by the ring): what is queued still goes.
        PrivateWriteData();
        return -1;
    }
    return PrivateWriteData();
}

std::int64_t CSocketDevice::PrivateWriteData() {
    if (!socket_ || writeRing_.IsBusy() || writeRing_.IsEmpty() || !connected_) {
        return -1;
    }
    // GetBytes advances the ring's read position. Saving both positions lets a blocked or partial
    // send put the unsent bytes back in the queue.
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
    // For example, 10 bytes taken and 6 written leaves the read position 6 past its saved value,
    // so the last 4 stay queued.
    if (result.written < count) {
        // The rest goes first when the socket takes data again.
        writeRing_.Reset(savedIn, savedOut + result.written);
    }
    return 0;
}

void CSocketDevice::Reset() {
    vnl::log::info("CSocketDevice::Reset ()");
    // The first delay is restored before reconnecting, so a failure right after a drop waits only
    // the shortest time.
    retryDelay_ = kFirstRetryDelay;
    DestroySocket();
    MakeSocket();
}

void CSocketDevice::DestroySocket() {
    // Cancelling the timer keeps a pending retry from firing against the socket being torn down.
    connectTimer_.cancel();
    socket_.reset();
    connected_ = false;
    // Bytes queued for a connection go with it: the rest of a message cut
    // short must not open the next connection's stream.
    writeRing_.Reset(writeRing_.GetBufferIn(), writeRing_.GetBufferIn());
    vnl::log::info("DestroySocket- disconnected");
    if (driver_) {
        // The driver hears of the loss on every teardown, including the one in the destructor.
        driver_->Connected(false);
    }
}
