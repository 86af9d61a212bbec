/*
 * Builds the fixed handshake messages of emulation modes A and B and computes the host's answer to
 * a challenge. It maps emulated button groups to note numbers (modes A and B) or port bytes (mode
 * C) and recognises incoming commands. Tables assembles each mode's messages with Message, so the
 * two modes differ only in device byte and serial. WithFlags turns a finished message into the
 * driver's flagged form through VNL_MIDIMessage.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"

namespace {

using C = VNL_DriverEmulationConstants;

// Keeps each response byte a 7-bit data byte.
constexpr std::uint8_t kDataMask = 0x7F;

// Emulated groups whose buttons do not run on from the group's base.
constexpr std::int32_t kSplitFirstButtonGroup = 9;  // its first button stands apart
constexpr std::uint8_t kSplitFirstButtonID = 51;
constexpr std::uint8_t kSplitGroupRestBase = 61;
constexpr std::int32_t kTwoRowGroup = 14;  // a second row from index 7 on
constexpr std::int32_t kTwoRowFirstRowLength = 7;
constexpr std::uint8_t kTwoRowFirstBase = 84;
constexpr std::uint8_t kTwoRowSecondBase = 93;
// Mode C: the two buttons of this emulated group have HUI ports.
constexpr std::int32_t kHUIPortGroup = 21;
constexpr std::int32_t kHUIPortCount = 2;
constexpr std::uint8_t kHUIFirstPort = 5;

// header, device byte, command, data..., F7
template <std::size_t N>
constexpr std::array<std::uint8_t, N> Message(std::uint8_t device, std::uint8_t command,
                                              std::span<const std::uint8_t> data1,
                                              std::span<const std::uint8_t> data2 = {}) {
    // N must be the whole length, counting header 4, device 1, command 1, the data and F7 1: the
    // host connection query is 4 + 1 + 1 + 7 + 4 + 1 = 18, a confirmation 14 and the version reply
    // 12.
    std::array<std::uint8_t, N> message{};
    std::size_t at = 0;
    for (std::uint8_t byte : C::kEmulationModeABSysexHeader) {
        message[at++] = byte;
    }
    message[at++] = device;
    message[at++] = command;
    for (std::uint8_t byte : data1) {
        message[at++] = byte;
    }
    for (std::uint8_t byte : data2) {
        message[at++] = byte;
    }
    message[at] = kSysExEnd;
    return message;
}

constexpr C::HandshakeTables Tables(std::uint8_t device, const C::Serial& serial) {
    constexpr std::array<std::uint8_t, 1> kDeviceData{C::kDeviceResponseData};
    // The fields follow HandshakeTables' member order; the deviceQuery field holds the surface's
    // response to a device query, command 00 with one data byte.
    return {
        device,
        serial,
        Message<C::kDeviceResponseLength>(device, C::kDeviceQuery, kDeviceData),
        Message<C::kHostConnectionQueryLength>(device, C::kHostConnectionQuery, serial,
                                               C::kChallenge),
        Message<C::kConfirmationLength>(device, C::kHostConnectionConfirmation, serial),
        Message<C::kConfirmationLength>(device, C::kHostConnectionError, serial),
        Message<C::kVersionReplyLength>(device, C::kVersionReply, C::kVersionText),
    };
}

}  // namespace

const C::HandshakeTables C::kModeATables = Tables(C::kModeADeviceByte, C::kModeASerial);
const C::HandshakeTables C::kModeBTables = Tables(C::kModeBDeviceByte, C::kModeBSerial);

C::Challenge C::ChallengeResponse(const Challenge& challenge) {
    // Working in int lets subtractions go negative before the mask: for kChallenge 21 43 0A 15 hex
    // the response is 55 36 0E 59, with r3 coming from -19 ^ 63 = ...8E, masked to 0E.
    const int l1 = challenge[0];
    const int l2 = challenge[1];
    const int l3 = challenge[2];
    const int l4 = challenge[3];
    return {
        static_cast<std::uint8_t>(kDataMask & (l1 + (l2 ^ 0x0A) - l4)),
        static_cast<std::uint8_t>(kDataMask & ((l3 >> 4) ^ (l1 + l4))),
        static_cast<std::uint8_t>(kDataMask & ((l4 - (l3 << 2)) ^ (l1 | l2))),
        static_cast<std::uint8_t>(kDataMask & (l2 - l3 + (0xF0 ^ (l4 << 4)))),
    };
}

std::uint8_t C::EmulationModeABButtonIdByte(std::int32_t group, std::int32_t index) {
    // Groups outside 0 to 21 have no note number and give 0.
    if (group < 0 || group >= static_cast<std::int32_t>(kButtonGroupCount)) {
        return 0;
    }
    // A stored index of any size is taken as a byte: the sum wraps, unsigned.
    const auto byteIndex = static_cast<std::uint32_t>(index);
    const auto sum = [byteIndex](std::uint8_t base) {
        return static_cast<std::uint8_t>(base + byteIndex);
    };
    // Group 9 index 0 gives 51 and index 1 gives 62; group 14 index 3 gives 87 and index 7 gives
    // 93 + 7 = 100; group 0 index 2 gives 93.
    if (group == kSplitFirstButtonGroup) {
        return index == 0 ? kSplitFirstButtonID : sum(kSplitGroupRestBase);
    }
    if (group == kTwoRowGroup) {
        return sum(index < kTwoRowFirstRowLength ? kTwoRowFirstBase : kTwoRowSecondBase);
    }
    return sum(kEmulationButtonGroupToBaseID[group]);
}

std::uint8_t C::EmulationModeCButtonIdByte(std::int32_t group, std::int32_t index) {
    // Only group 21's indexes 0 and 1 have ports, 5 and 6; every other button gives 0.
    if (group == kHUIPortGroup && index >= 0 && index < kHUIPortCount) {
        return static_cast<std::uint8_t>(kHUIFirstPort + index);
    }
    return 0;
}

std::optional<std::uint8_t> C::DeviceByteOfMode(std::uint32_t mode) {
    switch (mode) {
        case kEmulationModeA:
            return kModeADeviceByte;
        case kEmulationModeB:
            return kModeBDeviceByte;
        default:
            return std::nullopt;
    }
}

bool C::IsCommand(std::span<const std::uint8_t> message, std::uint8_t deviceByte,
                  std::uint8_t command) {
    // The size check comes first, so indexes 4 and 5 exist and the four header bytes compared next
    // are inside the message.
    return message.size() > kCommandPosition &&
           ByteStreamsMatch(message.data(), kEmulationModeABSysexHeader.data(),
                            kEmulationModeABSysexHeader.size()) &&
           message[kDeviceBytePosition] == deviceByte && message[kCommandPosition] == command;
}

bool C::ByteStreamsMatch(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    return std::equal(a, a + count, b);
}

std::uint32_t C::WithFlags(std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    VNL_MIDIMessage holder;
    holder.SetMessage(message.data(), static_cast<std::uint32_t>(message.size()));
    // `length` goes in as out's capacity and comes back from GetMessageWithFlag as the written
    // length.
    auto length = static_cast<std::uint32_t>(out.size());
    holder.GetMessageWithFlag(out.data(), length);
    return length;
}
