#pragma once
// Cuts what a relay client sends into whole MIDI messages and keeps those the
// product's filter lets pass, in order.
//
// The byte stream is read the MIDI way: running status, real-time bytes on
// their own wherever they occur, a message split across reads kept until it
// is whole. What is no whole MIDI message (stray data bytes, a message cut
// short, a system-exclusive message longer than kMaxMessageSize) is dropped,
// and so is every whole message the product's filter holds back; the bytes
// the client sent of both are counted by why, in words, so the relay can
// name them (a message sent with running status counts without the status
// byte put back in front of it). The stream's bytes are the bytes passed,
// less the status bytes put back in front of running-status messages that
// passed, plus the bytes kept back and those of a message not finished yet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/midi/MessageSplitter.h"

class CMessageFilter {
  public:
    static constexpr std::size_t kMaxMessageSize = 4096;

    // What the product's filter says of one whole message.
    enum class Verdict {
        Passes,
        // It sets a state the unit already has.
        Repeat,
        // It is for a switch that does not answer MIDI.
        Unheard,
    };
    static constexpr std::size_t kHeldBackReasons = 2;
    // Every reason bytes are kept from the driver: the product's filter's,
    // then the splitter's.
    static constexpr std::size_t kKeptReasons =
        kHeldBackReasons + vnl::midi::MessageSplitter::kDropReasons;

    // Bytes kept from the driver for one reason, and the reason in words.
    struct Kept {
        std::uint64_t bytes;
        const char* why;
    };

    CMessageFilter() = default;
    virtual ~CMessageFilter() = default;
    CMessageFilter(const CMessageFilter&) = delete;
    CMessageFilter& operator=(const CMessageFilter&) = delete;

    // Forgets every remembered state, so the next message of each kind passes.
    virtual void Initialize() = 0;

    // Appends to output the messages completed by input that pass; an
    // unfinished message at the end waits for the bytes that complete it.
    void Filter(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output);

    // A run and the bytes of the stream it stands for: one fewer than the
    // run holds for each of its messages sent with running status.
    using RunSink = std::function<void(std::span<const std::uint8_t> run, std::size_t sent)>;
    // The same messages handed to onRun in runs of whole messages, each run
    // as long as possible within maxRun bytes, in order (a message longer
    // than maxRun would be a run of its own). The driver writes one record
    // of at most its buffer's size to the unit, so a long read becomes
    // several records and nothing past the buffer is lost.
    void Filter(std::span<const std::uint8_t> input, std::size_t maxRun, const RunSink& onRun);

    // Bytes of a message that waits for the bytes that complete it.
    std::size_t UnfinishedBytes() const { return splitter_.unfinishedBytes(); }
    // Bytes of whole messages held back so far for this reason (not Passes).
    std::uint64_t HeldBackBytes(Verdict why) const;
    // Everything kept from the driver so far, by reason, always in the same
    // order.
    std::array<Kept, kKeptReasons> KeptBytes() const;
    // Status bytes put in front of running-status messages that passed: what
    // passes holds that many bytes more than was sent.
    std::uint64_t RepeatedStatusBytes() const { return repeatedPassed_; }

  protected:
    // Whether one whole message goes on to the driver, and why not.
    virtual Verdict Judge(std::span<const std::uint8_t> message) = 0;

  private:
    // Judges the message and counts it when it is held back; sent is what
    // the stream held of it.
    bool Passes(std::span<const std::uint8_t> message, std::size_t sent);
    // What the stream held of the message the splitter hands out.
    std::size_t SentOf(std::span<const std::uint8_t> message) const;

    std::array<std::uint64_t, kHeldBackReasons> heldBack_{};
    std::uint64_t repeatedPassed_ = 0;
    vnl::midi::MessageSplitter splitter_{kMaxMessageSize};
    std::vector<std::uint8_t> run_;
};
