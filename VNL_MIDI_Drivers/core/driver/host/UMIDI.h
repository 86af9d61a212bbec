#pragma once
// The flagged MIDI stream used inside the driver and towards applications: every
// MIDI message, and every three-byte piece of a system-exclusive message, follows
// one flag byte whose low four bits are the USB-MIDI code index. The code index
// alone tells how many MIDI bytes follow, so a reader never parses MIDI; code 0 or
// 1 ends the stream.

#include <cstdint>

class UMIDI {
  public:
    // Bytes after a flag (only its low four bits count); 0 ends the stream.
    static std::uint32_t GetLengthForFlag(std::uint8_t flag);

    // Code index and message length of a status byte; false for F4, F5 and data
    // bytes. F0 is open-ended (32767: up to the end of the message).
    static bool GetPacketFlagAndLength(std::uint8_t status, std::uint8_t& codeIndex,
                                       std::uint32_t& length);
    // The code index alone; 4 for what is no status byte.
    static std::uint8_t GetPacketFlag(std::uint8_t status);

    // Writes the message at the start of source as one unit (with its flag when
    // asked) when it is complete and fits the capacity. `written` is what was
    // written, 0 when nothing fitted; the result is the room the unit needs, 0
    // when the first byte is no status byte.
    static std::uint32_t Packetize(const std::uint8_t* source, std::uint32_t sourceLength,
                                   std::uint8_t* destination, std::uint32_t& written,
                                   std::uint32_t capacity, bool withFlag);

    static constexpr std::uint32_t kOpenSysexLength = 32767;
};
