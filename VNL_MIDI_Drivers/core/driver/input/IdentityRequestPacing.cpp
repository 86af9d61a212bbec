#include "VNL_MIDI_Drivers/core/driver/input/IdentityRequestPacing.h"

#include "platform/log/Log.h"

void IdentityRequestPacing::ConnectionUp() {
    outstanding_.reset();
    sentOnConnection_ = 0;
}

bool IdentityRequestPacing::Due(std::uint8_t kind) {
    if (!outstanding_ || outstanding_->kind != kind) {
        return true;
    }
    if (clock_.now() - outstanding_->sentAt < kAnswerWait) {
        return false;
    }
    VNL_LOG_LIMITED(LOG_NOTICE,
                    "the unit has not answered the identity request within %lld ms (%u sent on "
                    "this connection); asking again",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerWait).count()),
                    sentOnConnection_);
    return true;
}

void IdentityRequestPacing::Sent(std::uint8_t kind) {
    outstanding_ = Outstanding{kind, clock_.now()};
    ++sentOnConnection_;
}

void IdentityRequestPacing::Answered() {
    outstanding_.reset();
}
