/*
 * Tests the pool of MIDI messages through its free list. A fresh zone hands out 128 messages with
 * PoolIndex 0 to 127 in order, then nullptr. Free puts a message back emptied, and the last one
 * freed is the first handed out again. Freeing nullptr, or freeing the same message twice, must
 * still leave exactly 128 distinct messages to take.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"

namespace {

// Drains the zone by calling UseNextFree until it returns nullptr, keeping the messages in the
// order they were handed out so the tests can compare positions with PoolIndex.
std::vector<VNL_MIDIMessage*> TakeAll(VNL_MIDIMessageZone& zone) {
    std::vector<VNL_MIDIMessage*> taken;
    while (VNL_MIDIMessage* m = zone.UseNextFree()) {
        taken.push_back(m);
    }
    return taken;
}

TEST(VNL_MIDIMessageZone, HandsOutEachOf128MessagesOnce) {
    VNL_MIDIMessageZone zone;
    const auto taken = TakeAll(zone);
    ASSERT_EQ(taken.size(), 128u);
    std::set<VNL_MIDIMessage*> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), 128u);
    for (std::uint32_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i]->PoolIndex(), i);
        EXPECT_TRUE(taken[i]->InUse());
    }
    EXPECT_EQ(zone.UseNextFree(), nullptr);

    // With every message taken, freeing index 40 makes it the only free one, so the next take
    // returns it and the one after is nullptr again.
    zone.Free(taken[40]);
    EXPECT_FALSE(taken[40]->InUse());
    EXPECT_EQ(zone.UseNextFree(), taken[40]);
    EXPECT_EQ(zone.UseNextFree(), nullptr);
}

TEST(VNL_MIDIMessageZone, TheLastReturnedIsTheNextHandedOut) {
    VNL_MIDIMessageZone zone;
    VNL_MIDIMessage* a = zone.UseNextFree();
    VNL_MIDIMessage* b = zone.UseNextFree();
    VNL_MIDIMessage* c = zone.UseNextFree();
    zone.Free(a);
    zone.Free(c);
    // a then c were freed, so c, the last freed, comes back first and a second; only after both
    // are reused does the pool move on to untouched index 3.
    EXPECT_EQ(zone.UseNextFree(), c);
    EXPECT_EQ(zone.UseNextFree(), a);
    EXPECT_EQ(zone.UseNextFree()->PoolIndex(), 3u);
    zone.Free(b);
    EXPECT_EQ(zone.UseNextFree(), b);
}

TEST(VNL_MIDIMessageZone, AReturnedMessageIsEmpty) {
    VNL_MIDIMessageZone zone;
    VNL_MIDIMessage* m = zone.UseNextFree();
    const std::uint8_t bytes[] = {0x90, 0x3C, 0x7F};
    m->SetMessage(bytes, 3);
    zone.Free(m);
    VNL_MIDIMessage* again = zone.UseNextFree();
    ASSERT_EQ(again, m);
    std::uint8_t out[8];
    // length goes in as the capacity, 8, and comes back as the bytes copied, so 0 shows that the
    // three bytes set before Free were cleared.
    std::uint32_t length = sizeof out;
    again->GetMessage(out, length);
    EXPECT_EQ(length, 0u);
}

TEST(VNL_MIDIMessageZone, ReturningNoneOrTwiceKeepsTheFreeListIntact) {
    VNL_MIDIMessageZone zone;
    zone.Free(nullptr);
    VNL_MIDIMessage* m = zone.UseNextFree();
    zone.Free(m);
    // A second Free of the same message must not put it on the list twice, or TakeAll would see a
    // duplicate or more than 128.
    zone.Free(m);
    const auto taken = TakeAll(zone);
    EXPECT_EQ(taken.size(), 128u);
    EXPECT_EQ(std::set<VNL_MIDIMessage*>(taken.begin(), taken.end()).size(), 128u);
}

}  // namespace
