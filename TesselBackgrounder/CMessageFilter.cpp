/*
 * Splits each input into whole MIDI messages with splitter_, which keeps a message that is not
 * finished for the next call, and asks the subclass's Judge about each one. Passing messages are
 * either appended to a vector or gathered in run_ into runs of at most maxRun bytes that go to a
 * sink. Passes and SentOf keep the counts: a held-back message adds the bytes the stream held of
 * it, and a passed running-status message adds one repeated status byte. KeptBytes reports these
 * counts next to the splitter's drop counts.
 */
#include "TesselBackgrounder/CMessageFilter.h"

#include <string>

namespace {

using Dropped = vnl::midi::MessageSplitter::Dropped;

// "a system-exclusive message longer than 4096 bytes", made once.
const char* TooLongReason() {
    // A function-local static is built once, so the pointer returned stays valid for the program's
    // life, as the raw const char* in Kept requires.
    static const std::string reason = "a system-exclusive message longer than " +
                                      std::to_string(CMessageFilter::kMaxMessageSize) + " bytes";
    return reason.c_str();
}

}  // namespace

void CMessageFilter::Filter(std::span<const std::uint8_t> input,
                            std::vector<std::uint8_t>& output) {
    splitter_.feed(input, [&](std::span<const std::uint8_t> message) {
        if (Passes(message, SentOf(message)))
            output.insert(output.end(), message.begin(), message.end());
    });
}

void CMessageFilter::Filter(std::span<const std::uint8_t> input, std::size_t maxRun,
                            const RunSink& onRun) {
    // run_ is a member so its capacity is reused; the previous call leaves its last run in it,
    // hence the clear on entry.
    run_.clear();
    std::size_t runSent = 0;
    splitter_.feed(input, [&](std::span<const std::uint8_t> message) {
        const std::size_t sent = SentOf(message);
        if (!Passes(message, sent))
            return;
        // Flushes before adding when the message would overflow. Testing empty first lets a
        // message longer than maxRun start a run of its own. Example: maxRun 6, run holds 4, a
        // 3-byte message gives 4+3=7>6, so the 4 go and the run then holds 3.
        if (!run_.empty() && run_.size() + message.size() > maxRun) {
            onRun(run_, runSent);
            run_.clear();
            runSent = 0;
        }
        run_.insert(run_.end(), message.begin(), message.end());
        runSent += sent;
    });
    // The last run goes out here, so between calls only the splitter holds bytes.
    if (!run_.empty())
        onRun(run_, runSent);
}

std::size_t CMessageFilter::SentOf(std::span<const std::uint8_t> message) const {
    // A status byte put back for running status never was in the stream: a 3-byte message sent as
    // 2 data bytes counts 2.
    return message.size() - (splitter_.handingOutRepeatedStatus() ? 1 : 0);
}

bool CMessageFilter::Passes(std::span<const std::uint8_t> message, std::size_t sent) {
    const Verdict verdict = Judge(message);
    if (verdict == Verdict::Passes) {
        repeatedPassed_ += message.size() - sent;
        return true;
    }
    // Repeat maps to index 0 and Unheard to 1; this relies on Passes being first in Verdict.
    heldBack_[static_cast<std::size_t>(verdict) - 1] += sent;
    return false;
}

std::uint64_t CMessageFilter::HeldBackBytes(Verdict why) const {
    // Passes is never held back, so it answers 0 rather than indexing at -1.
    return why == Verdict::Passes ? 0 : heldBack_[static_cast<std::size_t>(why) - 1];
}

std::array<CMessageFilter::Kept, CMessageFilter::kKeptReasons> CMessageFilter::KeptBytes() const {
    return {{
        {HeldBackBytes(Verdict::Repeat), "they repeat a state the unit already shows"},
        {HeldBackBytes(Verdict::Unheard),
         "they are for switches of the unit that do not answer MIDI"},
        {splitter_.droppedBytes(Dropped::StrayData), "not MIDI: a data byte without a status"},
        {splitter_.droppedBytes(Dropped::StrayEnd),
         "not MIDI: an end of system-exclusive without its start"},
        {splitter_.droppedBytes(Dropped::CutShort), "a message cut short by the next status byte"},
        {splitter_.droppedBytes(Dropped::TooLong), TooLongReason()},
    }};
}
