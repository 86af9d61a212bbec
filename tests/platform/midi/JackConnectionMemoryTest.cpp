// What the bridge remembers of its ports' connections across an end of the
// JACK server: made again as they were, never what the user undid, bounded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/midi/server/JackConnectionMemory.h"

namespace vnl::midi {
namespace jack_connection_memory_test {

using Names = std::vector<std::string>;
constexpr EndpointRef kOut = 7;
constexpr EndpointRef kIn = 8;

TEST(JackConnectionMemoryTest, WhatWasConnectedWhenThePortsWentIsPendingUntilMadeAgain) {
    JackConnectionMemory memory;
    memory.setLive(kOut, {"synth:in", "recorder:in"});
    memory.setLive(kIn, {"keyboard:out"});
    memory.setLive(kOut, {"synth:in"});  // the user undid one while the server ran

    memory.portsWent({kOut, kIn});
    EXPECT_EQ(memory.pending(kOut), Names{"synth:in"});
    EXPECT_EQ(memory.pending(kIn), Names{"keyboard:out"});
    EXPECT_TRUE(memory.live(kOut).empty());

    // A second restart before the other ports came back keeps them pending.
    memory.portsWent({kOut, kIn});
    EXPECT_EQ(memory.pendingCount(), 2u);

    memory.made(kOut, "synth:in");
    EXPECT_TRUE(memory.pending(kOut).empty());
    EXPECT_EQ(memory.live(kOut), Names{"synth:in"});
    // JACK showing it connected (by anyone) ends its wait too.
    memory.setLive(kIn, {"keyboard:out", "sequencer:out"});
    EXPECT_EQ(memory.pendingCount(), 0u);
    EXPECT_EQ(memory.live(kIn), (Names{"keyboard:out", "sequencer:out"}));
}

TEST(JackConnectionMemoryTest, OnlyWhatWasPendingIsMadeAndOnlyBridgedEndpointsAreKept) {
    JackConnectionMemory memory;
    memory.made(kOut, "never:in");  // was never pending
    EXPECT_TRUE(memory.live(kOut).empty());

    memory.setLive(kOut, {"synth:in"});
    memory.setLive(kIn, {"keyboard:out"});
    memory.portsWent({kOut, kIn});
    memory.keepOnly({kIn});  // kOut's entity is no longer public
    EXPECT_TRUE(memory.pending(kOut).empty());
    EXPECT_EQ(memory.pending(kIn), Names{"keyboard:out"});
}

TEST(JackConnectionMemoryTest, AnEndpointKeepsAtMostItsLimit) {
    JackConnectionMemory memory;
    Names many;
    for (std::size_t i = 0; i < JackConnectionMemory::kMaxPerEndpoint + 6; ++i)
        many.push_back("client" + std::to_string(i) + ":in");
    EXPECT_EQ(memory.setLive(kOut, many), 6u);
    memory.portsWent({kOut});
    EXPECT_EQ(memory.pending(kOut).size(), JackConnectionMemory::kMaxPerEndpoint);
    // With the limit held by pending ones, what JACK shows anew is counted.
    EXPECT_EQ(memory.setLive(kOut, {"other:in"}), 1u);
}

}  // namespace jack_connection_memory_test
}  // namespace vnl::midi
