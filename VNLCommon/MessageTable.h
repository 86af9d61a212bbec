#pragma once
// Every message the three programs exchange: who sends it to whom, what its
// payload is, how long the sender waits to hand it over and for a reply.
// Senders take their time-outs from here and receivers their payload limits,
// so the three programs cannot drift apart.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vnl::common {

enum class Program : std::uint8_t { Application, Agent, Driver };

enum class PayloadKind : std::uint8_t {
    None,
    Record,        // a record of VNL_RemoteMessaging
    PropertyList,  // an XML property list of one dictionary
    RawBytes,      // bytes the receiver passes on unparsed
    BareInteger,   // one 32-bit number, little-endian
    Text,          // a C string with its zero
    Flag,          // one 32-bit number, 1 or 0
    StatusValues,  // seven 32-bit numbers, big-endian (the agent's status reply)
};

struct MessageInfo {
    std::uint32_t code;
    Program from;
    Program to;
    PayloadKind payload;
    // Least and most payload bytes; a most of 0 leaves only the port's cap.
    std::uint32_t minSize;
    std::uint32_t maxSize;
    std::chrono::milliseconds sendTimeout;
    // Zero for a one-way message.
    std::chrono::milliseconds replyTimeout;
    PayloadKind reply;
    std::uint32_t replySize;

    bool IsRequest() const { return replyTimeout.count() > 0; }
};

// The application's and the agent's time-outs hold for all their messages;
// the driver's differ per message.
inline constexpr std::chrono::milliseconds kApplicationSendTimeout{50};
inline constexpr std::chrono::milliseconds kApplicationReplyTimeout{1000};
inline constexpr std::chrono::milliseconds kAgentTimeout{10};

// Most bytes of a property-list message to the driver: one keyset's
// dictionary ('VAdK', 'VUpK') already runs past a megabyte, the ports'
// default cap, so the application sends and the driver's port takes up to
// this much.
inline constexpr std::size_t kMaxPropertyListPayload = 16 * 1024 * 1024;

// Most bytes of the agent's texts, zero included.
inline constexpr std::uint32_t kMaxClipNameSize = 1024;
inline constexpr std::uint32_t kMaxTimecodeSize = 64;
inline constexpr std::uint32_t kMaxLanguageCodeSize = 32;
// The agent's status reply: number of units, number of channels, five more.
inline constexpr std::uint32_t kStatusValueCount = 7;

std::span<const MessageInfo> MessageTable();

// The entry for a code sent by `from` ('VCtl' and 'VDat' travel both ways,
// with different payloads and time-outs); null when that program never sends
// it.
const MessageInfo* FindMessage(std::uint32_t code, Program from);

}  // namespace vnl::common
