/*
 * Links one accepted TCP client to its owner: bytes read pass through the message filter and go
 * out as runs, runs the owner cannot take wait in unsent_ while reading is paused, and bytes for
 * the client wait in pending_ until the socket takes them. Every connection handler holds the raw
 * client pointer, which is why the destructor drops the connection first. After Retire, reads skip
 * the filter and only their lengths are told.
 */
#include "TesselBackgrounder/CClientState.h"

#include "VNLCommon/SServerSpec.h"
#include "platform/log/Log.h"

std::unique_ptr<CClientState> CClientState::Create(vnl::runloop::Executor& executor,
                                                   vnl::runloop::AcceptedSocket socket,
                                                   Events events, std::error_code& error) {
    auto client = std::make_unique<CClientState>(Token{}, socket.peer(), std::move(events));
    vnl::runloop::TcpConnection::Handlers handlers;
    handlers.onData = [self = client.get()](const std::uint8_t* bytes, std::size_t length) {
        self->ClientGotData(bytes, length);
    };
    handlers.onClosed = [self = client.get()](std::error_code) { self->events_.onEnded(); };
    handlers.onWritable = [self = client.get()] { self->ClientGotSpace(); };
    client->connection_ =
        vnl::runloop::TcpConnection::adopt(executor, std::move(socket), std::move(handlers), error);
    if (!client->connection_)
        return nullptr;
    // Limits are set only once adoption succeeded; on failure the new client is destroyed and
    // error holds why.
    client->connection_->limitReading(kReceiveBufferSize, kMaxRead);
    return client;
}

CClientState::CClientState(Token, std::string peer, Events events)
    : peer_(std::move(peer)), events_(std::move(events)) {}

CClientState::~CClientState() {
    // The connection goes first, so none of its handlers can reach a half-gone client.
    connection_.reset();
}

void CClientState::ClientGotData(const std::uint8_t* bytes, std::size_t length) {
    if (retiredDrops_) {
        retiredDrops_(length);
        return;
    }
    filter_.Filter({bytes, length}, vnl::common::SServerSpec::kMaxUnitBytes,
                   [this](std::span<const std::uint8_t> run, std::size_t sent) {
                       // Once one run waits, every later run waits behind it even if the owner
                       // could take it, keeping runs in order.
                       if (!unsent_.empty() || !Hand(run, sent))
                           unsent_.push_back({{run.begin(), run.end()}, sent});
                   });
    if (!unsent_.empty())
        connection_->pauseReading();
    ReportKeptBack();
}

void CClientState::ReportKeptBack() {
    const auto kept = filter_.KeptBytes();
    for (std::size_t reason = 0; reason < kept.size(); ++reason) {
        std::uint64_t& reported = keptReported_[reason];
        // Only the growth since the last report is told: counts of 10 then 25 bytes report 10,
        // then 15.
        if (kept[reason].bytes != reported && events_.onKeptBack)
            events_.onKeptBack(kept[reason].bytes - reported, kept[reason].why);
        reported = kept[reason].bytes;
    }
}

bool CClientState::Hand(std::span<const std::uint8_t> run, std::size_t sent) {
    return events_.onData(run, sent) != Delivery::Later;
}

void CClientState::OfferUnsent() {
    if (unsent_.empty())
        return;
    while (!unsent_.empty()) {
        // The first run still refused stops the offer and leaves reading paused.
        if (!Hand(unsent_.front().bytes, unsent_.front().sent))
            return;
        unsent_.pop_front();
    }
    connection_->resumeReading();
}

std::size_t CClientState::Retire(std::function<void(std::size_t)> dropped,
                                 std::function<void()> ended) {
    // Counted before clearing: the waiting runs' sent bytes plus the filter's unfinished message.
    const std::size_t held = UnsentBytes();
    unsent_.clear();
    pending_.clear();
    sent_ = 0;
    retiredDrops_ = std::move(dropped);
    events_.onEnded = std::move(ended);
    connection_->shutdownSending();
    // Reading resumes even if paused, so the peer's remaining bytes are read and counted, not left
    // in the socket.
    connection_->resumeReading();
    return held;
}

std::size_t CClientState::UnsentBytes() const {
    std::size_t bytes = filter_.UnfinishedBytes();
    for (const Run& run : unsent_)
        bytes += run.sent;
    return bytes;
}

std::size_t CClientState::PendingBytes() const {
    std::size_t bytes = 0;
    for (const auto& buffer : pending_)
        bytes += buffer.size();
    // sent_ counts only the front buffer's written part: buffers of 100 and 50 with 30 written
    // give 120.
    return bytes - sent_;
}

CClientState::Queued CClientState::Send(std::span<const std::uint8_t> bytes) {
    // The limit counts buffers, not bytes; a full queue refuses without copying.
    if (pending_.size() >= kMaxPendingBuffers)
        return Queued::Full;
    pending_.emplace_back(bytes.begin(), bytes.end());
    // A set error code converts to true, so any write error gives Failed.
    return ClientSendPending() ? Queued::Failed : Queued::Sent;
}

void CClientState::ClientGotSpace() {
    if (ClientSendPending())
        events_.onEnded();
}

std::error_code CClientState::ClientSendPending() {
    while (!pending_.empty()) {
        const std::vector<std::uint8_t>& buffer = pending_.front();
        // Writing resumes at sent_ inside the front buffer, so a buffer split across calls goes
        // out once, in order.
        auto result = connection_->writeSome(buffer.data() + sent_, buffer.size() - sent_);
        if (result.error) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "ClientSendPending: Client %p killed because of send error (%d).",
                            static_cast<void*>(this), result.error.value());
            return result.error;
        }
        sent_ += result.written;
        if (sent_ < buffer.size())
            return {};  // the connection calls back when the socket has room
        pending_.pop_front();
        sent_ = 0;
    }
    return {};
}
