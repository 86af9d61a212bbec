/*
 * Inbox records what a client's read and notification handlers receive, with both lists behind one
 * mutex, because the handlers run on the client's executor thread while the test thread polls
 * messages() and heard(). The lambdas from reader() and notices() capture this, so an Inbox must
 * outlive every client it is wired into. packetsOf wraps a byte list as a single packet at
 * timestamp 0.
 */
#pragma once
// Small helpers shared by the MIDI tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/Client.h"
#include "tests/fixtures/Eventually.h"

namespace vnl::midi::test {

using ::vnl::test::eventually;

// Collects what a client's handlers get, from the client's executor thread.
class Inbox {
  public:
    Client::ReadHandler reader() {
        // Each packet in the list becomes its own Message tagged with the source, so a list of two
        // packets adds two entries.
        return [this](const PacketList& packets, EndpointRef source) {
            std::lock_guard lock(mutex_);
            for (const auto& p : packets) {
                messages_.push_back({source, {p.bytes.begin(), p.bytes.end()}});
            }
        };
    }
    Client::NotificationHandler notices() {
        return [this](const Notification& n) {
            std::lock_guard lock(mutex_);
            notifications_.push_back(n);
        };
    }
    struct Message {
        EndpointRef source;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Message&) const = default;
    };
    // Returns a copy taken under the lock, so the caller can index it while the executor keeps
    // appending.
    std::vector<Message> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    bool heard(const Notification& n) const {
        std::lock_guard lock(mutex_);
        for (const auto& seen : notifications_) {
            if (seen == n)
                return true;
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<Notification> notifications_;
};

inline PacketList packetsOf(std::initializer_list<std::uint8_t> bytes) {
    PacketList packets;
    packets.add(0, bytes);
    return packets;
}

}  // namespace vnl::midi::test
