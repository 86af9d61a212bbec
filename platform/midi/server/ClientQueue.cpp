#include "platform/midi/server/ClientQueue.h"

#include <algorithm>
#include <utility>

namespace vnl::midi {

void ClientQueue::push(std::uint32_t code, ports::Bytes payload, TimePoint now, Ages ages) {
    bytes_ += payload.size();
    messages_.push_back({code, std::move(payload), now, ages});
    while (messages_.size() > kMaxMessages || (bytes_ > kMaxBytes && messages_.size() > 1))
        dropOldest();
}

bool ClientQueue::flush(ports::RemotePort& port, TimePoint now) {
    dropAged(now);
    while (!messages_.empty()) {
        const Message& next = messages_.front();
        if (next.ages == Ages::Yes && port.unreadBytes() >= kMaxUnreadBytes)
            return false;
        const ports::Status status = port.send(next.code, next.payload, ports::Timeout::zero());
        if (status == ports::Status::TimedOut)
            return false;
        // Sent, or refused for good (a port that went away, which the
        // registry then forgets): either way the message leaves the queue.
        bytes_ -= next.payload.size();
        messages_.pop_front();
    }
    return true;
}

void ClientQueue::dropAged(TimePoint now) {
    // MIDI joins in the order it came: every MIDI message before the first
    // recent one has aged. Notices among them stay.
    const auto recent = std::find_if(messages_.begin(), messages_.end(), [&](const Message& m) {
        return m.ages == Ages::Yes && now - m.queued <= kMaxAge;
    });
    const auto kept = std::remove_if(messages_.begin(), recent, [&](const Message& m) {
        if (m.ages == Ages::No)
            return false;
        bytes_ -= m.payload.size();
        ++dropped_;
        return true;
    });
    messages_.erase(kept, recent);
}

void ClientQueue::dropOldest() {
    bytes_ -= messages_.front().payload.size();
    messages_.pop_front();
    ++dropped_;
}

}  // namespace vnl::midi
