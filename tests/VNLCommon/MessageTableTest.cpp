/*
 * Checks invariants of the table returned by MessageTable() and of the lookup FindMessage(code,
 * sender). Each code appears at most once per sender, every entry runs between two different
 * programs with the driver at one end, and request entries alone carry a reply kind and a reply
 * size.
 */
#include "VNLCommon/MessageTable.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"

namespace vnl::common {
namespace {

TEST(MessageTable, OneEntryPerCodeAndSenderBetweenTwoPrograms) {
    // The key pairs the code with its sender, because one code may be used in both directions.
    std::set<std::pair<std::uint32_t, Program>> seen;
    for (const MessageInfo& info : MessageTable()) {
        EXPECT_TRUE(seen.insert({info.code, info.from}).second) << std::hex << info.code;
        EXPECT_NE(info.from, info.to) << std::hex << info.code;
        // The driver is at one end of every exchange.
        EXPECT_TRUE(info.from == Program::Driver || info.to == Program::Driver);
    }
}

TEST(MessageTable, RequestsAndOnlyRequestsNameTheirReply) {
    for (const MessageInfo& info : MessageTable()) {
        EXPECT_EQ(info.IsRequest(), info.reply != PayloadKind::None) << std::hex << info.code;
        EXPECT_EQ(info.IsRequest(), info.replySize > 0) << std::hex << info.code;
        EXPECT_GT(info.sendTimeout.count(), 0);
        // A maxSize of 0 is exempt from the ordering check.
        EXPECT_TRUE(info.maxSize == 0 || info.minSize <= info.maxSize) << std::hex << info.code;
    }
}

TEST(MessageTable, TellsTheTwoDirectionsOfAControlApart) {
    // FindMessage is keyed by sender, so the same code yields the entry for each direction
    // separately.
    const MessageInfo* fromEditor = FindMessage(message::kControlState, Program::Application);
    const MessageInfo* toEditor = FindMessage(message::kControlState, Program::Driver);
    ASSERT_NE(fromEditor, nullptr);
    ASSERT_NE(toEditor, nullptr);
    EXPECT_EQ(fromEditor->to, Program::Driver);
    EXPECT_EQ(toEditor->to, Program::Application);
    EXPECT_EQ(toEditor->minSize, SControlSpec::kWireSize);
    EXPECT_EQ(FindMessage(message::kConnectState, Program::Application), nullptr);
    EXPECT_EQ(FindMessage(message::kStatusRequest, Program::Agent)->replySize, 28u);
}

}  // namespace
}  // namespace vnl::common
