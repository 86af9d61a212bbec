// Splitting MIDI byte streams into the single messages that JACK events carry.

#include <gtest/gtest.h>

#include "platform/midi/MessageSplitter.h"

namespace vnl::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> split(MessageSplitter& splitter, const std::vector<Bytes>& chunks) {
    std::vector<Bytes> out;
    for (const auto& chunk : chunks) {
        splitter.feed(
            chunk, [&](std::span<const std::uint8_t> m) { out.emplace_back(m.begin(), m.end()); });
    }
    return out;
}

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
        MessageSplitter splitter;
        EXPECT_EQ(split(splitter, c.chunks), c.expected) << c.what;
    }
}

TEST(MessageSplitterTest, DropsOverlongSystemExclusiveAndRecovers) {
    MessageSplitter splitter(8);
    Bytes longSysEx{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7};
    EXPECT_EQ(split(splitter, {longSysEx, {0x80, 0x3C, 0x00}}),
              (std::vector<Bytes>{{0x80, 0x3C, 0x00}}));
    EXPECT_EQ(splitter.oversizeDropped(), 1u);
}

}  // namespace
}  // namespace vnl::midi
