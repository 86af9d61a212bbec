/*
 * Paces identity requests on one connection. It remembers the single outstanding request (its kind
 * and send time) and, once a request goes unanswered, a silence record that counts unanswered
 * requests and limits how often that count is logged. Callers ask Due before sending and call Sent
 * after. Answered and ConnectionEnded (and ConnectionUp, through it) close any silence with a
 * summary line and forget the outstanding request.
 */
#include "VNL_MIDI_Drivers/core/driver/input/IdentityRequestPacing.h"

#include "platform/log/Log.h"

namespace {

long long Milliseconds(vnl::runloop::Clock::Duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

}  // namespace

void IdentityRequestPacing::ConnectionUp() {
    // The connection before, should its end have gone unreported.
    ConnectionEnded();
}

void IdentityRequestPacing::ConnectionEnded() {
    EndSilence("the connection to the unit ended");
    outstanding_.reset();
}

bool IdentityRequestPacing::Due(std::uint8_t kind) {
    // With nothing outstanding, or with a request of another kind outstanding, the new request
    // goes at once without waiting.
    if (!outstanding_ || outstanding_->kind != kind) {
        return true;
    }
    if (clock_.now() - outstanding_->sentAt < kAnswerWait) {
        return false;
    }
    // Reached only with an outstanding request older than kAnswerWait, whose send time
    // NoteUnanswered reads.
    NoteUnanswered();
    return true;
}

void IdentityRequestPacing::NoteUnanswered() {
    const auto now = clock_.now();
    if (!silence_) {
        silence_ = Silence{outstanding_->sentAt, now, 1};
        vnl::log::write(LOG_NOTICE,
                        "the unit has not answered the identity request within %lld ms; asking "
                        "again every %lld ms until it answers",
                        Milliseconds(kAnswerWait), Milliseconds(kAnswerWait));
        return;
    }
    ++silence_->unanswered;
    // lastLine starts at the first unanswered request, so that first notice at 1 s is followed by
    // a count line no sooner than 31 s, even though requests keep being counted each second.
    if (now - silence_->lastLine < kSilenceReportInterval) {
        return;
    }
    silence_->lastLine = now;
    vnl::log::write(LOG_NOTICE,
                    "the unit has still not answered: %u identity requests unanswered over %.0f s; "
                    "asking on",
                    silence_->unanswered, SilentSeconds());
}

void IdentityRequestPacing::Sent(std::uint8_t kind) {
    outstanding_ = Outstanding{kind, clock_.now()};
}

void IdentityRequestPacing::Answered() {
    EndSilence("the unit answered");
    outstanding_.reset();
}

void IdentityRequestPacing::EndSilence(const char* how) {
    if (!silence_) {
        return;
    }
    vnl::log::write(LOG_NOTICE, "%s after %u identity request(s) went unanswered over %.1f s",
                    how, silence_->unanswered, SilentSeconds());
    silence_.reset();
}

// Needs a silence in progress; both callers run it only while silence_ is set.
double IdentityRequestPacing::SilentSeconds() const {
    return std::chrono::duration<double>(clock_.now() - silence_->since).count();
}
