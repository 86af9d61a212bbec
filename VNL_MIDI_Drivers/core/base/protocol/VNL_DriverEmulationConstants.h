#pragma once
// What the emulated control surfaces share: the note numbers of emulated
// buttons and the handshake messages of the three emulation modes.
//
// Modes A and B speak the control-surface protocol of the Mackie Control
// family (mode A presents the surface as a Mackie Control, device byte 0x14;
// mode B as a Logic Control, device byte 0x10). Its handshake is published in
// the "Logic Control MIDI Implementation" appendix of the Logic Pro 7 and
// Logic Express 7 user manuals, and Ardour's Mackie support speaks it from the
// host's side. Every message is system exclusive: F0 00 00 66, the device
// byte, a command byte, the command's data, F7.
//
//   host    -> surface  00                      device query
//   surface -> host     01 serial(7) challenge(4) host connection query
//   host    -> surface  02 serial(7) response(4)  host connection reply
//   surface -> host     03 serial(7)             connection confirmation
//   surface -> host     04 serial(7)             connection error (wrong response)
//   host    -> surface  13 [00]                  version request
//   surface -> host     14 version(5)            version reply
//   host    -> surface  0F 7F                    go offline
//   host    -> surface  10 characters(1-10)      timecode display, rightmost first
//   host    -> surface  12 offset characters     LCD, 2 lines of 56 (offset 56: line 2)
//
// The host answers the query within 300 ms with a response it computes from
// the challenge (l1..l4 the challenge bytes, the published formula):
//   r1 = 0x7F & (l1 + (l2 ^ 0x0A) - l4)
//   r2 = 0x7F & ((l3 >> 4) ^ (l1 + l4))
//   r3 = 0x7F & ((l4 - (l3 << 2)) ^ (l1 | l2))
//   r4 = 0x7F & (l2 - l3 + (0xF0 ^ (l4 << 4)))
// and the surface goes on line when the response is right. Our challenge is
// fixed, so that a reply to an earlier query (the announcement at activation
// and the answer to a device query can cross) is still right; its third byte
// is below 16 and its fourth at least 4, so that hosts that shift l3 by l4
// instead of by 4 (older Ardour) compute the same response. The serial
// numbers are our own, seven ASCII characters, one per mode; the version text
// is five ASCII bytes as the manual asks ("V1.02", the last Logic Control
// firmware). The device response that
// precedes the query carries one data byte, 0.
//
// Mode C speaks HUI: the host pings with the note-on 90 00 00 about once a
// second and the surface answers 90 00 7F; a host that hears no answer takes
// the surface off line.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class VNL_DriverEmulationConstants {
  public:
    static constexpr std::uint32_t kNoEmulation = 0;
    static constexpr std::uint32_t kEmulationModeA = 1;
    static constexpr std::uint32_t kEmulationModeB = 2;
    static constexpr std::uint32_t kEmulationModeC = 3;

    // ---- Modes A and B ----------------------------------------------------
    static constexpr std::array<std::uint8_t, 4> kEmulationModeABSysexHeader{0xF0, 0x00, 0x00,
                                                                             0x66};
    static constexpr std::uint8_t kModeADeviceByte = 0x14;
    static constexpr std::uint8_t kModeBDeviceByte = 0x10;
    // Positions in a message.
    static constexpr std::size_t kDeviceBytePosition = 4;
    static constexpr std::size_t kCommandPosition = 5;
    static constexpr std::size_t kDataPosition = 6;
    // The shortest message that carries a command: header, device, command, F7.
    static constexpr std::size_t kShortestCommand = 7;

    enum Command : std::uint8_t {
        kDeviceQuery = 0x00,
        kHostConnectionQuery = 0x01,
        kHostConnectionReply = 0x02,
        kHostConnectionConfirmation = 0x03,
        kHostConnectionError = 0x04,
        kGoOffline = 0x0F,
        kTimecodeDisplay = 0x10,
        kLCDDisplay = 0x12,
        kVersionRequest = 0x13,
        kVersionReply = 0x14,
    };

    static constexpr std::size_t kSerialLength = 7;
    static constexpr std::size_t kChallengeLength = 4;
    static constexpr std::size_t kVersionLength = 5;
    using Serial = std::array<std::uint8_t, kSerialLength>;
    using Challenge = std::array<std::uint8_t, kChallengeLength>;

    static constexpr Serial kModeASerial{'T', 'S', 'L', 'M', 'C', '0', '1'};
    static constexpr Serial kModeBSerial{'T', 'S', 'L', 'L', 'C', '0', '1'};
    static constexpr Challenge kChallenge{0x21, 0x43, 0x0A, 0x15};
    static constexpr std::array<std::uint8_t, kVersionLength> kVersionText{'V', '1', '.', '0', '2'};
    static constexpr std::uint8_t kDeviceResponseData = 0x00;

    // The whole messages of one mode.
    static constexpr std::size_t kDeviceResponseLength = 8;
    static constexpr std::size_t kHostConnectionQueryLength = 18;
    static constexpr std::size_t kHostConnectionReplyLength = 18;
    static constexpr std::size_t kConfirmationLength = 14;
    static constexpr std::size_t kVersionReplyLength = 12;
    struct HandshakeTables {
        std::uint8_t deviceByte;
        Serial serial;
        std::array<std::uint8_t, kDeviceResponseLength> deviceQuery;
        std::array<std::uint8_t, kHostConnectionQueryLength> hostConnectionQuery;
        std::array<std::uint8_t, kConfirmationLength> hostConnectionConfirmation;
        std::array<std::uint8_t, kConfirmationLength> hostConnectionError;
        std::array<std::uint8_t, kVersionReplyLength> versionReply;
    };
    static const HandshakeTables kModeATables;
    static const HandshakeTables kModeBTables;

    // The response a host computes for a challenge (the formula above).
    static Challenge ChallengeResponse(const Challenge& challenge);

    // ---- Mode C (HUI) -----------------------------------------------------
    static constexpr std::array<std::uint8_t, 3> kModeCHandshakeRequest{0x90, 0x00, 0x00};
    // The ping reply behind its flag (a note-on).
    static constexpr std::array<std::uint8_t, 4> kModeCHandshakeReplyWithFlag{0x09, 0x90, 0x00,
                                                                              0x7F};

    // ---- Emulated buttons -------------------------------------------------
    static constexpr std::size_t kButtonGroupCount = 22;
    // The note number of the first button of each emulated group (modes A, B).
    static constexpr std::array<std::uint8_t, kButtonGroupCount> kEmulationButtonGroupToBaseID{
        91, 54, 96, 46, 40, 80, 79, 53, 50, 51, 52, 70, 74, 102, 84, 0, 8, 16, 24, 32, 104, 0};
    static std::uint8_t EmulationModeABButtonIdByte(std::int32_t group, std::int32_t index);
    // The HUI port byte of an emulated button (mode C).
    static std::uint8_t EmulationModeCButtonIdByte(std::int32_t group, std::int32_t index);

    // The device byte of modes A and B; none in the other modes.
    static std::optional<std::uint8_t> DeviceByteOfMode(std::uint32_t mode);
    // Whether a message is a mode A or B command of the device byte: header,
    // device byte and command all present.
    static bool IsCommand(std::span<const std::uint8_t> message, std::uint8_t deviceByte,
                          std::uint8_t command);

    static bool ByteStreamsMatch(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);
    // A whole MIDI message in the driver's flagged form (a system-exclusive
    // message in three-byte pieces); its length, 0 when out is too small.
    static std::uint32_t WithFlags(std::span<const std::uint8_t> message,
                                   std::span<std::uint8_t> out);
};
