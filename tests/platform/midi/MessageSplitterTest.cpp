// Splitting MIDI byte streams into the single messages that JACK events carry.

#include <gtest/gtest.h>

#include "platform/midi/MessageSplitter.h"

namespace vnl::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds every chunk in order to the same splitter, so running status and a message left unfinished
// carry over from one chunk into the next. Each message the callback receives is copied into the
// result in the order it was handed out.
std::vector<Bytes> split(MessageSplitter& splitter, const std::vector<Bytes>& chunks) {
    std::vector<Bytes> out;
    for (const auto& chunk : chunks) {
        splitter.feed(
            chunk, [&](std::span<const std::uint8_t> m) { out.emplace_back(m.begin(), m.end()); });
    }
    return out;
}

// In the running-status case, 3E 00 has no status byte of its own, so it comes out with 90 put
// back in front. A real-time F8 is handed out at once, and the note it interrupts still completes
// around it. A stray data byte and a stray F7 produce nothing, while F6 is a whole one-byte
// message. A status byte that arrives mid system-exclusive drops the unfinished part.
TEST(MessageSplitterTest, CutsStreamsIntoWholeMessages) {
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        std::vector<Bytes> expected;
    };
    const std::vector<Case> cases = {
        {"two messages in one packet",
         {{0x90, 0x3C, 0x64, 0xB0, 0x07, 0x7F}},
         {{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x7F}}},
        {"running status",
         {{0x90, 0x3C, 0x64, 0x3E, 0x00}},
         {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x00}}},
        {"two-byte messages", {{0xC5, 0x01, 0xD0, 0x40}}, {{0xC5, 0x01}, {0xD0, 0x40}}},
        {"message across packets", {{0xE0, 0x00}, {0x40}}, {{0xE0, 0x00, 0x40}}},
        {"system exclusive across packets",
         {{0xF0, 0x7D, 0x01}, {0x02, 0xF7}},
         {{0xF0, 0x7D, 0x01, 0x02, 0xF7}}},
        {"real-time byte inside a message",
         {{0x90, 0x3C, 0xF8, 0x64}},
         {{0xF8}, {0x90, 0x3C, 0x64}}},
        {"stray data and stray end", {{0x3C, 0x64, 0xF7, 0xF6}}, {{0xF6}}},
        {"system message ends running status",
         {{0x90, 0x3C, 0x64, 0xF6, 0x3C, 0x64}},
         {{0x90, 0x3C, 0x64}, {0xF6}}},
        {"unfinished system exclusive cut by a status",
         {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}},
         {{0x90, 0x3C, 0x64}}},
    };
    for (const auto& c : cases) {
        // A fresh splitter for each case, so no running status or partial message leaks from one
        // case into the next.
        MessageSplitter splitter;
        EXPECT_EQ(split(splitter, c.chunks), c.expected) << c.what;
    }
}

// With 8 given to the constructor, the 11-byte system-exclusive message is handed out as nothing
// and all 11 of its bytes are counted as TooLong. The note-off after it still comes out whole, so
// the splitter is back in its normal state after the F7.
TEST(MessageSplitterTest, DropsOverlongSystemExclusiveAndRecovers) {
    MessageSplitter splitter(8);
    Bytes longSysEx{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7};
    EXPECT_EQ(split(splitter, {longSysEx, {0x80, 0x3C, 0x00}}),
              (std::vector<Bytes>{{0x80, 0x3C, 0x00}}));
    EXPECT_EQ(splitter.droppedBytes(MessageSplitter::Dropped::TooLong), longSysEx.size());
}

// Every byte fed is in a message handed out (less the status bytes put back
// for running status), counted as dropped for its reason, or in the message
// still unfinished.
TEST(MessageSplitterTest, CountsEveryByteItDropsByWhy) {
    using Dropped = MessageSplitter::Dropped;
    // The field why picks which drop counter is checked, dropped is that counter's expected value,
    // and unfinished is the number of bytes still held at the end.
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        Dropped why;
        std::uint64_t dropped;
        std::size_t unfinished;
    };
    // 4104 bytes framed by F0 and F7. A default splitter drops all of them as TooLong, even though
    // they are split across reads of 10, 4090 and 4 bytes.
    Bytes tooLong(4104, 0x01);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    // In the case of a message cut short, B0 cuts off 90 3C, which is 2 bytes counted CutShort. B0
    // 07 is then left unfinished, which is 2 bytes. In the still-under-way case, F8 is handed out
    // while F0 7D 01 stays held, which is 3 bytes.
    const std::vector<Case> cases = {
        {"a data byte without a status", {{0x3C, 0x90, 0x3C, 0x64}}, Dropped::StrayData, 1, 0},
        {"an end of system-exclusive without its start", {{0xF7, 0xF6}}, Dropped::StrayEnd, 1, 0},
        {"a system-exclusive message cut short",
         {{0xF0, 0x7D, 0x01}, {0x02, 0x03, 0x90, 0x3C, 0x64}},
         Dropped::CutShort,
         5,
         0},
        {"a message cut short", {{0x90, 0x3C, 0xB0, 0x07}}, Dropped::CutShort, 2, 2},
        {"a running-status message cut short",
         {{0x90, 0x3C, 0x64, 0x3E, 0xF6}},
         Dropped::CutShort,
         1,
         0},
        {"a system-exclusive message longer than allowed, in three reads",
         {Bytes(tooLong.begin(), tooLong.begin() + 10),
          Bytes(tooLong.begin() + 10, tooLong.begin() + 4100),
          Bytes(tooLong.begin() + 4100, tooLong.end())},
         Dropped::TooLong,
         tooLong.size(),
         0},
        {"one still under way", {{0xF0, 0x7D, 0x01, 0xF8}}, Dropped::TooLong, 0, 3},
    };
    for (const auto& c : cases) {
        MessageSplitter splitter;
        std::size_t fed = 0;
        for (const Bytes& chunk : c.chunks)
            fed += chunk.size();
        std::size_t handedOut = 0;
        for (const Bytes& message : split(splitter, c.chunks))
            handedOut += message.size();
        EXPECT_EQ(splitter.droppedBytes(c.why), c.dropped) << c.what;
        EXPECT_EQ(splitter.unfinishedBytes(), c.unfinished) << c.what;
        // For the stray-data case, 4 bytes are fed: 3 are handed out, 0 are repeated, 1 is dropped
        // and 0 are unfinished. Repeated status bytes are subtracted because running status adds
        // them to the output without their being fed.
        EXPECT_EQ(handedOut - splitter.repeatedStatusBytes() + c.dropped + c.unfinished, fed)
            << c.what;
    }
}

}  // namespace
}  // namespace vnl::midi
