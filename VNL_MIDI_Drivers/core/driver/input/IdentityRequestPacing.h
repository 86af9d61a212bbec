#pragma once
// How often the unit on one connection is asked who it is. A request goes
// out once and is not repeated while the unit may still be answering it: a
// real unit takes milliseconds, and every request it gets it answers, so
// asking on every run of the timer work would have it identify itself (and
// the driver send the host-mode command) several times over. A request of
// another kind (the driver learns from its preferences that a stand-alone
// unit is connected, which answers only its own request) goes at once. A
// request left unanswered for kAnswerWait is asked again, for as long as the
// connection lasts.
//
// A unit that never answers (its firmware hangs with its network alive, or
// another service listens on the unit's port) must not fill the log: the
// first unanswered request is told once, then at most every
// kSilenceReportInterval how many went unanswered, and a closing line with
// the total when the unit answers or the connection ends.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/runloop/Clock.h"

class IdentityRequestPacing {
  public:
    static constexpr vnl::runloop::Clock::Duration kAnswerWait = std::chrono::seconds(1);
    static constexpr vnl::runloop::Clock::Duration kSilenceReportInterval = std::chrono::seconds(30);

    // A request's kind: the byte naming the unit it asks.
    static std::uint8_t KindOf(std::span<const std::uint8_t> request) {
        return request.size() > kKindOffset ? request[kKindOffset] : 0;
    }

    explicit IdentityRequestPacing(const vnl::runloop::Clock& clock) : clock_(clock) {}

    // A new connection: nothing was asked on it yet.
    void ConnectionUp();
    // The connection ended: a silence of the unit is told whole.
    void ConnectionEnded();
    // Whether a request of this kind (its command byte) may go now; counts a
    // request that went unanswered.
    bool Due(std::uint8_t kind);
    void Sent(std::uint8_t kind);
    // The unit answered: nothing is outstanding.
    void Answered();
    // Requests of the connection that went unanswered so far.
    std::uint32_t UnansweredOnConnection() const { return silence_ ? silence_->unanswered : 0; }

  private:
    static constexpr std::size_t kKindOffset = 2;

    struct Outstanding {
        std::uint8_t kind;
        vnl::runloop::Clock::TimePoint sentAt;
    };
    // The unit has left requests of this connection unanswered.
    struct Silence {
        vnl::runloop::Clock::TimePoint since;
        vnl::runloop::Clock::TimePoint lastLine;
        std::uint32_t unanswered = 0;
    };

    void NoteUnanswered();
    // Tells the silence's total, how it ended, and forgets it.
    void EndSilence(const char* how);
    double SilentSeconds() const;

    const vnl::runloop::Clock& clock_;
    std::optional<Outstanding> outstanding_;
    std::optional<Silence> silence_;
};
