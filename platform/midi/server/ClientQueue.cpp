#include "platform/midi/server/ClientQueue.h"

#include <utility>

namespace vnl::midi {

void ClientQueue::push(std::uint32_t code, ports::Bytes payload) {
    bytes_ += payload.size();
    messages_.push_back({code, std::move(payload)});
    while (messages_.size() > kMaxMessages || (bytes_ > kMaxBytes && messages_.size() > 1))
        dropOldest();
}

bool ClientQueue::flush(ports::RemotePort& port) {
    while (!messages_.empty()) {
        const Message& next = messages_.front();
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

void ClientQueue::dropOldest() {
    bytes_ -= messages_.front().payload.size();
    messages_.pop_front();
    ++dropped_;
}

}  // namespace vnl::midi
