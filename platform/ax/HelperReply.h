#pragma once
// A reply of the accessibility helper as the agent's side reads it (internal
// to this layer): the call's sequence, how it went and the answer, and the
// element handles an answer to a listing call holds.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ax/HelperFrame.h"

namespace vnl::ax {

class HelperReply {
  public:
    // Nothing when the frame is no reply or is cut short.
    static std::optional<HelperReply> read(std::span<const std::uint8_t> frame);

    std::uint32_t sequence() const { return sequence_; }
    // An outcome this side does not know reads as Failed.
    HelperOutcome outcome() const { return outcome_; }
    // What follows the header; empty unless the call succeeded.
    std::span<const std::uint8_t> answer() const { return answer_; }
    // The handles a listing answer holds ([count][handle]...), as far as
    // the frame holds them.
    std::vector<std::uint32_t> listed() const;

  private:
    HelperReply(std::uint32_t sequence, HelperOutcome outcome,
                std::span<const std::uint8_t> answer)
        : sequence_(sequence), outcome_(outcome), answer_(answer) {}

    std::uint32_t sequence_;
    HelperOutcome outcome_;
    std::span<const std::uint8_t> answer_;
};

}  // namespace vnl::ax
