#include "TesselBackgrounder/CMessageFilter.h"

void CMessageFilter::Filter(std::span<const std::uint8_t> input,
                            std::vector<std::uint8_t>& output) {
    splitter_.feed(input, [&](std::span<const std::uint8_t> message) {
        if (Passes(message))
            output.insert(output.end(), message.begin(), message.end());
    });
}

void CMessageFilter::Filter(std::span<const std::uint8_t> input, std::size_t maxRun,
                            const RunSink& onRun) {
    run_.clear();
    splitter_.feed(input, [&](std::span<const std::uint8_t> message) {
        if (!Passes(message))
            return;
        if (!run_.empty() && run_.size() + message.size() > maxRun) {
            onRun(run_);
            run_.clear();
        }
        run_.insert(run_.end(), message.begin(), message.end());
    });
    if (!run_.empty())
        onRun(run_);
}

bool CMessageFilter::Passes(std::span<const std::uint8_t> message) {
    const Verdict verdict = Judge(message);
    if (verdict == Verdict::Passes)
        return true;
    heldBack_[static_cast<std::size_t>(verdict) - 1] += message.size();
    return false;
}

std::uint64_t CMessageFilter::HeldBackBytes(Verdict why) const {
    return why == Verdict::Passes ? 0 : heldBack_[static_cast<std::size_t>(why) - 1];
}
