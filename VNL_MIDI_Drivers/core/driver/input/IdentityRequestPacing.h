#pragma once
// How often the unit on one connection is asked who it is. A request goes
// out once and is not repeated while the unit may still be answering it: a
// real unit takes milliseconds, and every request it gets it answers, so
// asking on every run of the timer work would have it identify itself (and
// the driver send the host-mode command) several times over. A request of
// another kind (the driver learns from its preferences that a stand-alone
// unit is connected, which answers only its own request) goes at once. A
// request left unanswered for kAnswerWait is logged and asked again.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/runloop/Clock.h"

class IdentityRequestPacing {
  public:
    static constexpr vnl::runloop::Clock::Duration kAnswerWait = std::chrono::seconds(1);

    // A request's kind: the byte naming the unit it asks.
    static std::uint8_t KindOf(std::span<const std::uint8_t> request) {
        return request.size() > kKindOffset ? request[kKindOffset] : 0;
    }

    explicit IdentityRequestPacing(const vnl::runloop::Clock& clock) : clock_(clock) {}

    // A new connection: nothing was asked on it yet.
    void ConnectionUp();
    // Whether a request of this kind (its command byte) may go now; logs a
    // request that went unanswered.
    bool Due(std::uint8_t kind);
    void Sent(std::uint8_t kind);
    // The unit answered: nothing is outstanding.
    void Answered();
    // Requests sent on the connection so far.
    std::uint32_t SentOnConnection() const { return sentOnConnection_; }

  private:
    static constexpr std::size_t kKindOffset = 2;

    struct Outstanding {
        std::uint8_t kind;
        vnl::runloop::Clock::TimePoint sentAt;
    };

    const vnl::runloop::Clock& clock_;
    std::optional<Outstanding> outstanding_;
    std::uint32_t sentOnConnection_ = 0;
};
